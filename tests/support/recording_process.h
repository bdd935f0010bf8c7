#pragma once
// The process of the hand-over's tests: it notes each call it gets in `calls` (which the
// test may share with the steps it gives the hand-over), and instead of replacing or
// ending the process it throws what would have happened. Whether a file may be executed
// is asked of the system, so that permissions stay real.

#include <string>
#include <vector>

#include "system/process_control.h"

namespace zolt::testing {

// Thrown where the process would have become the program `path`.
struct ProcessReplaced {
  std::string path;
  std::vector<std::string> arguments;
};

// Thrown where the process would have ended.
struct ProcessEnded {
  std::string last_words;
  int status = 0;
};

class RecordingProcess : public ProcessControl {
 public:
  explicit RecordingProcess(std::vector<std::string>& calls) : calls_(calls) {}

  // The errno with which replacing the process fails; 0: it succeeds.
  int exec_failure = 0;

  int may_execute(const std::string& path) override;
  void reset_signals() override;
  int replace_process(const std::string& path, const std::vector<std::string>& arguments) override;
  [[noreturn]] void end_process(std::string_view last_words, int status) override;

 private:
  std::vector<std::string>& calls_;
};

}  // namespace zolt::testing
