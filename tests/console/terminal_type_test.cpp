/*
 * Checks which terminal description is chosen for a value of TERM, whether it can place the
 * cursor, and what notice the user gets. One table holds the values with their results, and one
 * loop runs them all. A name that is kept has no notice; a replaced one has a notice naming both
 * the value and the fallback.
 */
#include "console/terminal_type.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zolt {
namespace {

// The entries ncurses ships with this system (ncurses-base) are the ones looked up.
TEST(TerminalType, KnownNamesAreKeptAndUnknownOnesFallBackToTheClosestShippedEntry) {
  struct Case {
    std::optional<std::string> term;  // nullopt: TERM unset
    std::string name;
    bool places_cursor;
    std::string notice;
  };
  const std::string none;
  const std::string unknown = "zolt: this system has no description of the terminal ";
  // In these cases wezterm, foot-extra and a path ending in xterm fall back to xterm-256color, and
  // the other unknown names to ansi. The escape and bell bytes each appear as a question mark in
  // the notice.
  const std::vector<Case> cases = {
      {"xterm-256color", "xterm-256color", true, none},
      {"screen", "screen", true, none},
      {"vt100", "vt100", true, none},
      {"linux", "linux", true, none},
      {"dumb", "dumb", false, none},
      {"xterm-ghostty", "xterm-256color", true,
       unknown + "\"xterm-ghostty\"; the screen was drawn as for xterm-256color."},
      {"wezterm", "xterm-256color", true,
       unknown + "\"wezterm\"; the screen was drawn as for xterm-256color."},
      {"foot-extra", "xterm-256color", true,
       unknown + "\"foot-extra\"; the screen was drawn as for xterm-256color."},
      {"no-such-terminal", "ansi", true,
       unknown + "\"no-such-terminal\"; the screen was drawn as for ansi."},
      // A name with a path or control characters is no entry's, and is shown harmlessly.
      {"../x/xterm", "xterm-256color", true,
       unknown + "\"../x/xterm\"; the screen was drawn as for xterm-256color."},
      {"bad\x1b]0;x\x07", "ansi", true,
       unknown + "\"bad?]0;x?\"; the screen was drawn as for ansi."},
      {"", "ansi", true, "zolt: TERM is empty; the screen was drawn as for ansi."},
      {std::nullopt, "ansi", true, "zolt: TERM is not set; the screen was drawn as for ansi."},
  };
  for (const Case& c : cases) {
    // An unset TERM is passed as a null pointer, which keeps it apart from an empty one: the two
    // have different notices.
    const TerminalType type = choose_terminal_type(c.term ? c.term->c_str() : nullptr);
    const std::string label = c.term.value_or("(unset)");
    EXPECT_EQ(type.name, c.name) << label;
    EXPECT_EQ(type.places_cursor, c.places_cursor) << label;
    EXPECT_EQ(type.notice, c.notice) << label;
  }
}

}  // namespace
}  // namespace zolt
