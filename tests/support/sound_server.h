#pragma once
// A private sound server for tests that need a real sound path: a null sink at 48000 Hz
// in a fresh folder of its own, ALSA's default device pointed at it, and the sink's
// sound recorded into WAV files. PulseServer and PipeWireServer are the two kinds; the
// end-to-end tests run over both by name.
//
// Typical use:
//   auto server = start_sound_server("PipeWire");  // started and ready, or throws
//   server->apply_environment();          // this process's ALSA now plays into it
//   server->start_recording(dir + "/a.wav");
//   ... play ...
//   server->stop_recording();             // the WAV file is complete
// A child program gets the same sound path from environment() (or shell_assignments()).

#include <memory>
#include <string>
#include <vector>

#include "support/helper_process.h"

namespace zolt::testing {

class SoundServer {
 public:
  virtual ~SoundServer() = default;

  // "PulseAudio" or "PipeWire".
  virtual std::string name() const = 0;
  // The folder holding the server's socket, its ALSA configuration and its logs.
  virtual const std::string& folder() const = 0;
  // The null sink that every stream plays into.
  virtual const std::string& sink_name() const = 0;

  // The variables a client needs: the server's runtime folder and address, and
  // ALSA_CONFIG_PATH naming a configuration whose default device is the server.
  virtual Environment environment() const = 0;
  // The same as "NAME='value' ..." for a shell command line (for example under tmux).
  std::string shell_assignments() const;
  // Sets environment() in this process, before its first use of ALSA.
  void apply_environment() const;

  // Starts recording the sink's sound (mono, 48000 Hz, 32-bit float) into `wav_path`
  // and returns once the recording stream is running. Throws std::runtime_error.
  virtual void start_recording(const std::string& wav_path) = 0;
  // Stops the recording and returns once the WAV file is complete; nothing when none
  // runs (also when the recorder ended with its server).
  virtual void stop_recording() = 0;

  // Starts another program playing silence into the sink, as a desktop's music player or
  // browser does, asking for `latency_ms` of latency, and returns once its stream runs in
  // the sink. It plays until the server ends. Throws std::runtime_error.
  virtual void start_other_client(int latency_ms) = 0;

  // Stops the server's process (SIGSTOP), as a machine too busy to run it: its clients'
  // sound stops being taken, and the recording stops with it.
  virtual void pause() = 0;
  // Lets a paused server go on (SIGCONT).
  virtual void resume() = 0;
  // Kills the server (SIGKILL) and everything of it that ends with it, the recorder
  // among them; its clients lose their connection.
  virtual void kill_server() = 0;
  // Starts a killed server again on the same socket with the same sink, and returns
  // once it is ready. With a `wav_path`, recording into it starts as soon as the sink
  // is there (before a client can reconnect through ALSA, as far as that goes).
  virtual void restart(const std::string& wav_path = "") = 0;

  static constexpr int rate_hz = 48000;
};

// The kinds of server, by name: "PulseAudio" and "PipeWire".
std::vector<std::string> sound_server_names();

// Why the server `name` cannot be started on this machine ("" when it can): a program
// or plugin that is not installed. Tests skip with this notice.
std::string sound_server_missing(const std::string& name);

// Starts the server `name`; throws std::runtime_error with its log when it does not
// start, and std::invalid_argument for an unknown name.
std::unique_ptr<SoundServer> start_sound_server(const std::string& name);

// The text of an ALSA configuration of its own for a test server's clients: ALSA's
// defaults and plugins without the machine's and user's additions (conf.d, asound.conf,
// .asoundrc, whose hooks would send the default device to a desktop's server), and then
// `definitions`.
std::string private_alsa_configuration(const std::string& definitions);

// Waits until the recorder `pid` has put sound data into `wav_path` (the file grows
// past its header). False when it ends first or `timeout_ms` passes.
bool wait_for_sound_data(const std::string& wav_path, pid_t pid, int timeout_ms);

}  // namespace zolt::testing
