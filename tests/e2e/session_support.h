#pragma once
// The session probe under tmux on a test's sound server, for the end-to-end tests that
// put the recording beside the program's own timeline.

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "support/recording_wait.h"
#include "support/session_log.h"
#include "support/sound_server.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"

namespace zolt::testing {

// One entry of a typed list: frequency and seconds.
struct Entry {
  int frequency;
  double seconds;
};

// The keys that start a list run from the menu: manual entry, the entries, 9, the
// minutes and no sweep, each answer ended by Enter (typed ahead in one go).
std::string list_run_keys(const std::vector<Entry>& entries, int minutes);

class ProbeSession {
 public:
  // Starts the probe with `server`'s sound path and `extra` settings ("NAME=value ..."
  // before the command); waits for the menu.
  ProbeSession(const SoundServer& server, const std::string& extra = "")
      : ProbeSession(server.folder(), server.shell_assignments() + " " + extra) {}
  // The same with the settings `assignments` alone, its log in `folder`, `options` for
  // its terminal (the files in its current folder) and the program's own `arguments`
  // (--device, --wav) after the log's name, as shell words.
  ProbeSession(const std::string& folder, const std::string& assignments,
               const TmuxOptions& options = {}, const std::string& arguments = "");
  // The probe's process id, once it has started.
  std::optional<pid_t> pid() { return tmux_.program_pid(); }
  TmuxSession& tmux() { return tmux_; }
  SessionLog log() const { return read_session_log(log_path_); }
  std::string standard_error() const;
  // Waits until the log holds `count` tones; false after `timeout`.
  bool wait_for_tones(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20));
  // Waits until `seconds` after the end of the last logged tone on the model's timeline.
  void wait_after_last_end(double seconds);
  // The probe's CPU time so far (user and system), in seconds.
  double cpu_seconds();
  // Chooses 10 at the menu and waits for the probe to end; its exit status.
  int quit();

 private:
  std::string log_path_, stderr_path_;
  TmuxSession tmux_;
};

// The tones of a WAV recording.
std::vector<MeasuredTone> recorded_tones(const std::string& wav);

}  // namespace zolt::testing
