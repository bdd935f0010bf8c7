#pragma once
// A private PulseAudio server for tests that need a real sound path: a null sink at
// 48000 Hz in a fresh runtime folder of its own (no D-Bus), with ALSA's default device
// pointed at it through the pulse plugin, and the sink's monitor recorded with parecord.
//
// Typical use:
//   PulseServer server;                    // started and ready, or throws
//   server.apply_environment();            // this process's ALSA now plays into it
//   server.start_recording(dir + "/a.wav");
//   ... play ...
//   server.stop_recording();               // the WAV file is complete
// A child program gets the same sound path from environment() (or shell_assignments()).

#include <sys/types.h>
#include <string>
#include <utility>
#include <vector>

namespace zolt::testing {

class PulseServer {
 public:
  // Starts the server and returns once it accepts clients. Throws std::runtime_error
  // (with the server's log in the message) when it cannot be started.
  PulseServer();
  // Stops the recording and the server (only the processes started here) and removes
  // the runtime folder.
  ~PulseServer();
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  // The folder holding the server's socket, its ALSA configuration and its log.
  const std::string& folder() const { return folder_; }
  // The null sink that every stream plays into; its monitor is "<sink>.monitor".
  const std::string& sink_name() const { return sink_name_; }

  // The variables a client needs: XDG_RUNTIME_DIR, PULSE_SERVER and ALSA_CONFIG_PATH.
  std::vector<std::pair<std::string, std::string>> environment() const;
  // The same as "NAME='value' ..." for a shell command line (for example under tmux).
  std::string shell_assignments() const;
  // Sets environment() in this process, before its first use of ALSA.
  void apply_environment() const;

  // Starts recording the sink's monitor (mono, 48000 Hz, 32-bit float) into `wav_path`
  // and returns once parecord's stream is running. Throws std::runtime_error on failure.
  void start_recording(const std::string& wav_path);
  // Stops the recording and returns once the WAV file is complete; nothing when none runs.
  void stop_recording();

  static constexpr int rate_hz = 48000;

 private:
  std::string folder_;
  std::string sink_name_ = "zolt_test_sink";
  pid_t server_pid_ = -1;
  pid_t recorder_pid_ = -1;
};

}  // namespace zolt::testing
