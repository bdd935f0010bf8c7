#pragma once
// The few calls on the process that handing over to another program makes, behind one
// interface so that tests can watch the hand-over without being replaced by it.

#include <string>
#include <string_view>
#include <vector>

namespace zolt {

class ProcessControl {
 public:
  virtual ~ProcessControl() = default;

  // 0 when this process may execute the file `path`; the errno of the refusal otherwise.
  virtual int may_execute(const std::string& path) = 0;
  // Every signal back to its default action and none blocked, as a program expects to
  // find them when it starts (this one ignores SIGPIPE and SIGXFSZ, and catches others).
  virtual void reset_signals() = 0;
  // Replaces this process with the program file `path`; `arguments` are its whole
  // argument list, the environment stays as it is. Returns only when that fails: the
  // errno of the failure.
  virtual int replace_process(const std::string& path,
                              const std::vector<std::string>& arguments) = 0;
  // Writes `last_words` to standard output and ends the process at once with `status`.
  [[noreturn]] virtual void end_process(std::string_view last_words, int status) = 0;
};

}  // namespace zolt
