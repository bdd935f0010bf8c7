#pragma once
// The reasons the screen does not show: a save, a deletion, the listing's scratch file or
// a set that failed on the file system is met on the screen by the program's own message
// ("You have entered an invalid name."), and the system's own text of the failure is
// kept here, for standard error once the terminal has been given back.

#include <string>
#include <string_view>
#include <vector>

#include "system/runtime_error.h"

namespace zolt {

class FailureNotes {
 public:
  // Notes "zolt: could not DOING: REASON", REASON being the system's text of the errno of
  // `failure`; a failure that no system call gave (a name that cannot be a file's) is not
  // noted, as the screen has said all there is. The same line is noted once.
  void note_system_failure(std::string_view doing, const RuntimeError& failure);
  // Notes "zolt: could not DOING: REASON" as it is.
  void note(std::string_view doing, std::string_view reason);

  // The lines noted, in order, joined by line ends; empty when none was.
  std::string closing_notice() const;

 private:
  std::vector<std::string> lines_;
};

}  // namespace zolt
