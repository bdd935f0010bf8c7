#pragma once
// The string capabilities of the terminfo entry in use (ncurses' current terminal), as
// bytes to write straight to the terminal.

#include <string>
#include <string_view>

namespace zolt {

// The capability `name` as terminfo holds it; nullptr when the entry has none.
const char* capability(const char* name);

// `value` without terminfo's padding marks ($<5>), which only tputs understands and
// terminals today do not need.
std::string without_padding(std::string_view value);

// The capability `name` without its padding marks; empty when the entry has none.
std::string capability_text(const char* name);

}  // namespace zolt
