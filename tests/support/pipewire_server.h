#pragma once
// A private PipeWire: its own D-Bus session bus, pipewire and wireplumber with their
// runtime and configuration folders in a fresh folder, a mono null sink at 48000 Hz
// that a silent keeper stream keeps running in real time, ALSA's default device
// pointed at it through PipeWire's ALSA plugin (unpacked into the build folder, not
// installed), and the sink recorded with pw-record. The session manager is kept away
// from the machine's own sound cards, cameras and Bluetooth. See SoundServer for its
// use.

#include <sys/types.h>

#include <string>

#include "support/sound_server.h"

namespace zolt::testing {

class PipeWireServer : public SoundServer {
 public:
  // Starts the bus, the server, the session manager and the keeper stream, and returns
  // once the keeper plays into the sink. Throws std::runtime_error (with the logs in
  // the message) when it cannot be started.
  PipeWireServer();
  // Stops every process started here, by its id, and removes the folder.
  ~PipeWireServer() override;
  PipeWireServer(const PipeWireServer&) = delete;
  PipeWireServer& operator=(const PipeWireServer&) = delete;

  std::string name() const override { return "PipeWire"; }
  const std::string& folder() const override { return folder_; }
  const std::string& sink_name() const override { return sink_name_; }
  // XDG_RUNTIME_DIR, PIPEWIRE_RUNTIME_DIR, PIPEWIRE_REMOTE, DBUS_SESSION_BUS_ADDRESS and
  // ALSA_CONFIG_PATH.
  Environment environment() const override;

  void start_recording(const std::string& wav_path) override;
  void stop_recording() override;
  void start_other_client(int latency_ms) override;
  void pause() override;
  void resume() override;
  void kill_server() override;
  void restart(const std::string& wav_path = "") override;

  // Where PipeWire's ALSA plugin is looked for: $ZOLT_PIPEWIRE_ALSA_DIR, or else
  // "pipewire-alsa/lib" beside the running test program (the build folder).
  static std::string alsa_plugin_folder();
  static constexpr const char* alsa_plugin_file = "libasound_module_pcm_pipewire.so";

 private:
  void write_configuration() const;
  void start_bus();
  void start_server();
  void start_keeper();
  void stop_server_processes(int signal_number);
  [[noreturn]] void fail(const std::string& what);
  Environment server_environment() const;

  std::string folder_;
  std::string sink_name_ = "zolt_test_sink";
  pid_t bus_pid_ = -1;
  pid_t server_pid_ = -1;
  pid_t session_manager_pid_ = -1;
  pid_t keeper_pid_ = -1;
  pid_t recorder_pid_ = -1;
  pid_t other_client_pid_ = -1;
  bool paused_ = false;
};

}  // namespace zolt::testing
