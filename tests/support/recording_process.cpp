/*
 * Each replaced step adds its phrase to the caller's list before it returns or throws, so the list
 * shows the order of the steps, including the one that ended the run. may_execute() adds no entry.
 */
#include "support/recording_process.h"

#include "system/posix_process_control.h"

namespace zolt::testing {

int RecordingProcess::may_execute(const std::string& path) {
  return PosixProcessControl().may_execute(path);
}

void RecordingProcess::reset_signals() {
  calls_.push_back("reset signals");
}

int RecordingProcess::replace_process(const std::string& path,
                                      const std::vector<std::string>& arguments) {
  calls_.push_back("replace process");
  // A nonzero exec_failure is handed back as the result, so the caller's path after a failed
  // replacement runs.
  if (exec_failure == 0) throw ProcessReplaced{path, arguments};
  return exec_failure;
}

void RecordingProcess::end_process(std::string_view last_words, int status) {
  calls_.push_back("end process");
  throw ProcessEnded{std::string(last_words), status};
}

}  // namespace zolt::testing
