/*
 * Reads string capabilities through tigetstr, which needs a terminal already set up, and turns its
 * two failure values, null and -1, into one nullptr.
 */
#include "console/terminfo_text.h"

#include <curses.h>
#include <term.h>

namespace zolt {

const char* capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

std::string without_padding(std::string_view value) {
  std::string text;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // "a$<5>b" becomes "ab"; a "$<" with no ">" after it is kept as text.
    if (value.compare(i, 2, "$<") == 0) {
      const std::size_t close = value.find('>', i);
      if (close != std::string_view::npos) {
        i = close;
        continue;
      }
    }
    text.push_back(value[i]);
  }
  return text;
}

std::string capability_text(const char* name) {
  const char* value = capability(name);
  return value != nullptr ? without_padding(value) : "";
}

}  // namespace zolt
