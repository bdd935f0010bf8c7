#pragma once
// The sets' file operations whose failure the screen meets with a message of its own
// ("You have entered an invalid name.", "You have not created any audio files"): the
// failure's reason is noted for the end (FailureNotes), and the failure goes on as it was
// raised, so that the screens stay as they are.

#include <functional>
#include <string>
#include <string_view>

#include "program/program.h"

namespace zolt {

// Runs `step`; when it raises a run-time error that a system call gave, "could not
// DOING: REASON" is noted, and the error is raised on.
void noting_failure(Program& p, const std::string& doing, const std::function<void()>& step);

// The words for set `name` (its file name, upper case, in the system's characters).
std::string set_words(Program& p, std::string_view name);

}  // namespace zolt
