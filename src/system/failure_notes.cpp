/*
 * Collects failure lines without repeats and joins them for the closing notice.
 */
#include "system/failure_notes.h"

#include <algorithm>
#include <cstring>

namespace zolt {

void FailureNotes::note_system_failure(std::string_view doing, const RuntimeError& failure) {
  if (failure.system_error() != 0) note(doing, std::strerror(failure.system_error()));
}

void FailureNotes::note(std::string_view doing, std::string_view reason) {
  std::string line = "zolt: could not ";
  line += doing;
  line += ": ";
  line += reason;
  // Whole lines are compared, so the same action failing for two reasons gives two lines, kept in
  // the order they first came.
  if (std::find(lines_.begin(), lines_.end(), line) == lines_.end()) lines_.push_back(line);
}

std::string FailureNotes::closing_notice() const {
  std::string text;
  for (const std::string& line : lines_) {
    if (!text.empty()) text += '\n';
    text += line;
  }
  return text;
}

}  // namespace zolt
