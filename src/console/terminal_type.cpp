/*
 * Picks the terminfo entry by trying candidates in order. TERM's own name is looked up first; if
 * it has no entry, xterm-256color is tried for names that speak xterm, then ansi. entry_of does
 * each lookup and leaves ncurses' current terminal as it found it, so choosing has no effect on a
 * later start of the screen.
 */
#include "console/terminal_type.h"

#include <curses.h>
#include <term.h>

#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace zolt {

namespace {

// Terminals that speak xterm's language but whose names do not say so.
constexpr std::array<std::string_view, 5> xterm_like = {"ghostty", "kitty", "alacritty", "foot",
                                                        "wezterm"};

// no_cursor is kept apart from missing because an entry without cursor movement is still the
// terminal's own: it is reported as such and no fallback replaces it.
enum class Entry { missing, no_cursor, usable };

// Looks the entry up without touching the terminal: setupterm only reads it.
Entry entry_of(const std::string& name) {
  if (name.empty()) return Entry::missing;
  TERMINAL* const previous = cur_term;
  int status = 0;
  // With a status to fill, setupterm returns an error for an unknown name; with a null pointer
  // there it would print a message and end the program.
  if (setupterm(name.c_str(), -1, &status) != OK) {
    set_curterm(previous);
    return Entry::missing;
  }
  const char* cup = tigetstr("cup");
  const bool usable = cup != nullptr && cup != reinterpret_cast<const char*>(-1);
  TERMINAL* const looked_up = cur_term;
  // The previous terminal becomes current again before the looked-up one is freed, so cur_term is
  // not left pointing at freed memory.
  set_curterm(previous);
  del_curterm(looked_up);
  return usable ? Entry::usable : Entry::no_cursor;
}

bool speaks_xterm(std::string_view term) {
  if (term.find("xterm") != std::string_view::npos) return true;
  for (std::string_view name : xterm_like) {
    if (term.find(name) != std::string_view::npos) return true;
  }
  return false;
}

// TERM as it may be shown: a value from outside the program, so only printable ASCII.
std::string shown(std::string_view term) {
  std::string text;
  for (char c : term.substr(0, 64)) text.push_back(c >= ' ' && c <= '~' ? c : '?');
  return text;
}

}  // namespace

TerminalType choose_terminal_type(const char* term) {
  const std::string name = term != nullptr ? term : "";
  const Entry own = entry_of(name);
  if (own != Entry::missing) return {name, "", own == Entry::usable};
  std::vector<std::string> fallbacks;
  if (speaks_xterm(name)) fallbacks.emplace_back("xterm-256color");
  fallbacks.emplace_back("ansi");
  for (const std::string& fallback : fallbacks) {
    const Entry entry = entry_of(fallback);
    if (entry == Entry::missing) continue;
    const std::string why =
        term == nullptr ? "TERM is not set"
        : name.empty()  ? "TERM is empty"
                        : "this system has no description of the terminal \"" + shown(name) + "\"";
    return {fallback, "zolt: " + why + "; the screen was drawn as for " + fallback + ".",
            entry == Entry::usable};
  }
  // Neither TERM nor a fallback has an entry: the empty name tells the caller so, and
  // places_cursor stays false.
  return {};
}

}  // namespace zolt
