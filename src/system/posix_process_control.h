#pragma once
// The process calls of the hand-over on POSIX: access, sigaction and sigprocmask, execv,
// and _exit, which ends the process without running anything of the program again.

#include "system/process_control.h"

namespace zolt {

class PosixProcessControl : public ProcessControl {
 public:
  int may_execute(const std::string& path) override;
  void reset_signals() override;
  int replace_process(const std::string& path, const std::vector<std::string>& arguments) override;
  [[noreturn]] void end_process(std::string_view last_words, int status) override;
};

}  // namespace zolt
