/*
 * Checks that a terminal's terminfo entry is copied without its alternate screen and with a
 * reduced keypad mode, while other capabilities survive. The copies are loaded through ncurses
 * itself, steered to them by the process-wide TERMINFO variable.
 */
#include "console/plain_screen_terminfo.h"

#include <curses.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <term.h>

#include <string>

namespace zolt {
namespace {

// Loads `term` through ncurses with TERMINFO pointing at the copy; the value of string
// capability `name` there, or "absent".
std::string capability_in_copy(const PlainScreenTerminfo& copy, const std::string& term,
                               const char* name) {
  setenv("TERMINFO", copy.directory().c_str(), 1);
  int error = 0;
  TERMINAL* loaded = nullptr;
  std::string value = "not loaded";
  // With an error pointer given, setupterm returns ERR for an entry it cannot load; with a null
  // one it would print a message and exit the test program.
  if (setupterm(term.c_str(), -1, &error) == OK) {
    loaded = cur_term;
    const char* found = tigetstr(name);
    // tigetstr gives null for a capability the entry lacks and -1 for a name that is no string
    // capability. The text is copied before del_curterm frees its memory.
    value = found == nullptr || found == reinterpret_cast<char*>(-1) ? "absent" : found;
  }
  unsetenv("TERMINFO");
  if (loaded != nullptr) del_curterm(loaded);
  return value;
}

TEST(PlainScreenTerminfo, CopyHasNoAlternateScreenAndKeepsTheRest) {
  // kLFT5 is an extended name, which ncurses keeps only if this is set before the entry is loaded.
  use_extended_names(TRUE);
  for (const std::string term : {"tmux-256color", "xterm-256color", "xterm"}) {
    const PlainScreenTerminfo copy(term);
    ASSERT_TRUE(copy.ready()) << term;
    EXPECT_EQ(capability_in_copy(copy, term, "smcup"), "absent") << term;
    EXPECT_EQ(capability_in_copy(copy, term, "rmcup"), "absent") << term;
    EXPECT_EQ(capability_in_copy(copy, term, "cup"), "\x1b[%i%p1%d;%p2%dH") << term;
    EXPECT_EQ(capability_in_copy(copy, term, "kLFT5"), "\x1b[1;5D") << term;
    // The cursor keys' mode without the keypad's application mode; its undoing kept.
    EXPECT_EQ(capability_in_copy(copy, term, "smkx"), "\x1b[?1h") << term;
    EXPECT_EQ(capability_in_copy(copy, term, "rmkx"), "\x1b[?1l\x1b>") << term;
  }
}

TEST(PlainScreenTerminfo, UnknownTerminalGivesNoCopy) {
  EXPECT_FALSE(PlainScreenTerminfo("no-such-terminal-type").ready());
  EXPECT_FALSE(PlainScreenTerminfo("").ready());
  EXPECT_FALSE(PlainScreenTerminfo("../x/xterm").ready());
}

// The two functions refuse differently: without_alternate_screen returns an empty text,
// with_numeric_keypad its input unchanged.
TEST(PlainScreenTerminfo, NotAnEntryIsRefused) {
  EXPECT_EQ(without_alternate_screen(""), "");
  EXPECT_EQ(without_alternate_screen("plain text, not terminfo"), "");
  EXPECT_EQ(with_numeric_keypad("plain text, not terminfo"), "plain text, not terminfo");
}

}  // namespace
}  // namespace zolt
