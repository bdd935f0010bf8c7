/*
 * Wraps a file operation so that its run-time error is noted yet still reaches the caller, and
 * words set names for such notes.
 */
#include "sets/file_failures.h"

#include "sets/upper_case.h"

namespace zolt {

void noting_failure(Program& p, const std::string& doing, const std::function<void()>& step) {
  try {
    step();
  } catch (const RuntimeError& failure) {
    p.notes.note_system_failure(doing, failure);
    // The bare throw passes on the caught error itself, number included.
    throw;
  }
}

std::string set_words(Program& p, std::string_view name) {
  return p.files.shown_name(upper_case(std::string(name)));
}

}  // namespace zolt
