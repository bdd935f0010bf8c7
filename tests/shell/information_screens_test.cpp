// The explanation and help screens on the screen model: their pages, the page break and
// its ways out.

#include "shell/information_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "shell/information_pages.h"
#include "support/program_fixture.h"
#include "system/restart_or_end.h"

namespace zolt {
namespace {

using testing::ProgramFixture;

constexpr std::string_view page_break_prompt = "Touch any key to continue or / for main menu";

// Runs `screens` with `typed` as the keys: "restart", or "end of input" when it waited
// for a key after the last one (the keyboard then ends the program).
std::string outcome(ProgramFixture& f, const std::function<Point(Program&)>& screens,
                    std::string_view typed) {
  f.keys.type(typed);
  try {
    screens(f.program);
  } catch (const RestartRequest&) {
    return "restart";
  } catch (const ProgramEnd&) {
    return "end of input";
  }
  return "returned";
}

// The page's rows from row 1, then empty rows down to row 23.
void expect_page(const ProgramFixture& f, PageRows rows) {
  int row = 1;
  for (std::string_view text : rows) EXPECT_EQ(f.row(row++), text) << "row " << row - 1;
  for (; row <= 23; ++row) EXPECT_EQ(f.row(row), "") << "row " << row;
}

void expect_page_break(const ProgramFixture& f) {
  EXPECT_EQ(f.row(24), page_break_prompt);
  EXPECT_EQ(f.screen.row(), 24);
  EXPECT_EQ(f.screen.column(), static_cast<int>(page_break_prompt.size()) + 1);
  EXPECT_EQ(f.row(25), "");
}

TEST(InformationScreens, ExplanationPagesEachEndWithThePageBreak) {
  ProgramFixture first;
  EXPECT_EQ(outcome(first, explanation_screens, ""), "end of input");
  expect_page(first, explanation_page_1());
  expect_page_break(first);

  ProgramFixture second;
  EXPECT_EQ(outcome(second, explanation_screens, "x"), "end of input");
  expect_page(second, explanation_page_2());
  expect_page_break(second);
  EXPECT_EQ(second.state.scratch_text, "x");
}

TEST(InformationScreens, HelpPagesThePageBreakThenTheBlinkingPromptOfTheLast) {
  ProgramFixture first;
  EXPECT_EQ(outcome(first, help_screens, ""), "end of input");
  expect_page(first, help_page_1());
  expect_page_break(first);

  ProgramFixture last;
  EXPECT_EQ(outcome(last, help_screens, "x"), "end of input");
  expect_page(last, help_page_2());
  const std::string prompt = "To return to menu touch any key.";
  EXPECT_EQ(last.row(24), std::string(19, ' ') + prompt);
  EXPECT_EQ(last.screen.column(), 20 + static_cast<int>(prompt.size()));
  // The pages in yellow on blue, the prompt in blinking white.
  EXPECT_EQ(last.screen.cell(2, 1).attribute, (Attribute{14, 1, false}));
  EXPECT_EQ(last.screen.cell(24, 20).attribute, (Attribute{7, 1, true}));
  EXPECT_EQ(last.screen.cell(24, 19).attribute, (Attribute{14, 1, false}));
}

TEST(InformationScreens, SlashAtAPageBreakRestartsAndAnyOtherKeyTurnsThePage) {
  const struct {
    const char* name;
    std::function<Point(Program&)> screens;
    PageRows second_page;
    const char* typed;
    bool second_page_shown;
  } cases[] = {
      {"explanation, / on page 1", explanation_screens, explanation_page_2(), "/", false},
      {"explanation, / on page 2", explanation_screens, explanation_page_2(), "x/", true},
      {"explanation, to the end", explanation_screens, explanation_page_2(), " \r", true},
      {"help, / on page 1", help_screens, help_page_2(), "/", false},
      {"help, / on the last page", help_screens, help_page_2(), "\x1b/", true},
      {"help, to the end", help_screens, help_page_2(), "9\r", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramFixture f;
    EXPECT_EQ(outcome(f, c.screens, c.typed), "restart");
    EXPECT_EQ(f.keys.left(), 0u);
    // The second page's first row of text, on its own row.
    int row = 1;
    while (c.second_page[row - 1].empty()) ++row;
    EXPECT_EQ(f.history.showed(row, std::string(c.second_page[row - 1])), c.second_page_shown);
  }
}

}  // namespace
}  // namespace zolt
