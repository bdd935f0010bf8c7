#pragma once
// Which terminfo entry the screen is drawn with. TERM names it; a name this system has no
// entry for (a new terminal's own entry, over ssh or on a freshly installed machine) or no
// TERM at all falls back to the closest entry that ncurses always ships: xterm-256color for
// names that say xterm or name a terminal that speaks xterm's language, else ansi. The user
// is told on standard error at the end which one was used.

#include <string>

namespace zolt {

struct TerminalType {
  std::string name;            // the entry to start ncurses with; empty when none is found
  std::string notice;          // for standard error at the end; empty when TERM's own entry is used
  bool places_cursor = false;  // the entry can move the cursor (TERM=dumb cannot)
};

// The entry for the terminal `term` (TERM's value, nullptr when unset).
TerminalType choose_terminal_type(const char* term);

}  // namespace zolt
