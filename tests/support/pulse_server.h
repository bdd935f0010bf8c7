#pragma once
// A private PulseAudio server: a null sink at 48000 Hz in a fresh runtime folder of its
// own (no D-Bus), with ALSA's default device pointed at it through the pulse plugin, and
// the sink's monitor recorded with parecord. See SoundServer for its use.

#include <sys/types.h>

#include <string>

#include "support/sound_server.h"

namespace zolt::testing {

class PulseServer : public SoundServer {
 public:
  // Starts the server and returns once it accepts clients. Throws std::runtime_error
  // (with the server's log in the message) when it cannot be started.
  PulseServer();
  // Stops the recording and the server (only the processes started here) and removes
  // the runtime folder.
  ~PulseServer() override;
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  std::string name() const override { return "PulseAudio"; }
  const std::string& folder() const override { return folder_; }
  // The sink's monitor, which the recording takes, is "<sink>.monitor".
  const std::string& sink_name() const override { return sink_name_; }
  // XDG_RUNTIME_DIR, PULSE_SERVER and ALSA_CONFIG_PATH.
  Environment environment() const override;

  void start_recording(const std::string& wav_path) override;
  void stop_recording() override;
  void start_other_client(int latency_ms) override;
  void pause() override;
  void resume() override;
  void kill_server() override;
  void restart(const std::string& wav_path = "") override;

 private:
  void start_server();

  std::string folder_;
  std::string sink_name_ = "zolt_test_sink";
  pid_t server_pid_ = -1;
  pid_t recorder_pid_ = -1;
  pid_t other_client_pid_ = -1;
  bool paused_ = false;
};

}  // namespace zolt::testing
