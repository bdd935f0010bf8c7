/*
 * Types answers at the main menu and checks where each one leads. Keys are queued before anything
 * runs, because the menu reads them within the call. Most tests then run top_of_program, which
 * yields the menu's point, and call menu_display themselves. An answer shows up as a returned
 * Point, a RestartRequest or ProgramEnd that is thrown, or a ProcessReplaced when another program
 * takes over. The fixture keeps the screen, the program state and the recorded process calls for
 * checking afterwards.
 */
#include "shell/main_menu.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/program_fixture.h"
#include "system/restart_or_end.h"

namespace zolt {
namespace {

using testing::FixtureSetup;
using testing::ProgramFixture;

// Folds a returned Point and the two exceptions into one value, so that a table can compare them
// all alike.
enum class Outcome {
  to_manual_entry,
  to_range_sweep,
  to_set_menu,
  to_set_picker,
  restarted,
  quitted
};

// Adds the closing Enter itself, so an answer holding its own \r makes two entries: "abc\r10" is
// typed as abc, Enter, 10, Enter.
Outcome answer_menu(ProgramFixture& f, std::string_view answer) {
  f.keys.type(answer).type("\r");
  EXPECT_EQ(top_of_program(f.program), Point::menu_display);
  try {
    const Point next = menu_display(f.program);
    if (next == Point::manual_entry) return Outcome::to_manual_entry;
    if (next == Point::range_sweep) return Outcome::to_range_sweep;
    if (next == Point::set_menu) return Outcome::to_set_menu;
    if (next == Point::set_picker) return Outcome::to_set_picker;
    ADD_FAILURE() << "unexpected point";
  } catch (const RestartRequest&) {
    return Outcome::restarted;
  } catch (const ProgramEnd& end) {
    // Quitting from the menu is a plain end and must leave no condition pending.
    EXPECT_FALSE(end.condition_pending);
    return Outcome::quitted;
  }
  // Reached only after the unexpected point has been recorded as a failure, so the value returned
  // here cannot hide it.
  return Outcome::restarted;
}

TEST(MainMenu, DispatchesItsAnswersExactly) {
  // The answer counts as a number, not as text: "1.0" equals 1, and the blank in "1 0" is dropped,
  // which makes 10. Nothing is rounded, so 1.5 and 3.5 match no choice. An empty answer restarts
  // just as an unlisted number does.
  const struct {
    std::string_view answer;
    Outcome expected;
  } cases[] = {
      {"1", Outcome::to_manual_entry}, {"1.0", Outcome::to_manual_entry},
      {"2", Outcome::to_range_sweep},  {"10", Outcome::quitted},
      {"1 0", Outcome::quitted},       {"", Outcome::restarted},
      {"1.5", Outcome::restarted},     {"5", Outcome::restarted},
      {"11", Outcome::restarted},      {"-1", Outcome::restarted},
      {"3", Outcome::to_set_menu},     {"3.0", Outcome::to_set_menu},
      {"4", Outcome::to_set_picker},   {"3.5", Outcome::restarted},
  };
  for (const auto& c : cases) {
    ProgramFixture f(FixtureSetup{.after_top = false});
    EXPECT_EQ(answer_menu(f, c.answer), c.expected) << "answer '" << c.answer << "'";
  }
}

TEST(MainMenu, EightyEightHandsOverToCExeInTheCurrentFolder) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  f.folder.write("c.exe", "#!/bin/sh\necho the program after zolt\n");
  ASSERT_EQ(chmod((f.folder / "c.exe").c_str(), 0755), 0);
  f.keys.type("88\r");
  top_of_program(f.program);
  try {
    menu_display(f.program);
    FAIL() << "the menu returned";
  } catch (const testing::ProcessReplaced& replaced) {
    EXPECT_EQ(replaced.path, f.folder / "c.exe");
  }
  // The sound must be closed before the other program takes over, so it has to be the first call
  // recorded.
  EXPECT_EQ(f.process_calls.front(), "close sound");
}

// No trap is installed at the menu: the error ends the program with its report.
TEST(MainMenu, EightyEightWithoutCExeIsFileNotFoundAtTheMenusPoint) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  f.keys.type("88\r");
  top_of_program(f.program);
  // The file is looked for before anything is shut down: on error 53 no process call has been
  // made, not even the one that closes the sound.
  EXPECT_EQ(f.ending_of(menu_display), "error 53 at 200");
  EXPECT_TRUE(f.process_calls.empty());
}

TEST(MainMenu, AnswersEightAndNineGoToTheInformationScreens) {
  const struct {
    std::string_view answer;
    Point expected;
  } cases[] = {
      {"8", Point::explanation_screens},
      {"8.0", Point::explanation_screens},
      {"9", Point::help_screens},
  };
  for (const auto& c : cases) {
    ProgramFixture f;
    f.keys.type(c.answer).type("\r");
    EXPECT_EQ(menu_display(f.program), c.expected) << "answer '" << c.answer << "'";
  }
}

TEST(MainMenu, DrawsTheMenuInYellowOnBlueAndAsksOnRow21) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  // 5 is no choice, so the menu restarts and leaves its drawing with the echoed answer on the
  // screen.
  answer_menu(f, "5");
  EXPECT_EQ(f.state.pause_seconds, 0.1f);
  EXPECT_EQ(f.row(8), "1 = Enter frequencies manually");
  EXPECT_EQ(f.row(9), "2 = Select a range of frequencies with steps or continuous sweep.");
  EXPECT_EQ(f.row(13), "Touching the / key will abort a session after tone finished.");
  EXPECT_EQ(f.row(16), "8 = The Zolt technology.  A brief explanation.");
  EXPECT_EQ(f.row(18), "10 = Quit");
  EXPECT_EQ(f.row(21), "Make selection and press ENTER ? 5");
  // Column 80 lies beyond the text of these rows, so its colour shows that the blue reaches the
  // right edge.
  for (int row : {1, 8, 21, 25}) {
    EXPECT_EQ(f.screen.cell(row, 80).attribute, (Attribute{14, 1, false})) << "row " << row;
  }
}

TEST(MainMenu, BadNumberIsAskedAgainBelowRedoFromStart) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  EXPECT_EQ(answer_menu(f, "abc\r10"), Outcome::quitted);
  // The second answer, on row 24, scrolled the window by a row when it was entered.
  EXPECT_EQ(f.row(20), "Make selection and press ENTER ? abc");
  EXPECT_EQ(f.row(21), "");
  EXPECT_EQ(f.row(22), "Redo from start");
  EXPECT_EQ(f.row(23), "Make selection and press ENTER ? 10");
  EXPECT_EQ(f.row(24), "");
}

TEST(MainMenu, MenuDisplayDrawsOverTheScreenWithoutClearingIt) {
  // The menu is entered directly, without top_of_program, over a screen and a list already in use.
  // Row 23 must keep its old text and the list its two entries.
  ProgramFixture f(FixtureSetup{.after_top = false});
  f.screen.set_color(14, 1);
  f.screen.clear_screen();
  f.screen.locate(23, 1);
  f.screen.print_text("Enter frequency # 3  9=Finished? 20", Ending::end_line);
  f.state.list.append(440, 1);
  f.state.list.append(880, 1);
  f.keys.type("1\r");
  EXPECT_EQ(menu_display(f.program), Point::manual_entry);
  EXPECT_EQ(f.row(8), "1 = Enter frequencies manually");
  EXPECT_EQ(f.row(23), "Enter frequency # 3  9=Finished? 20");
  EXPECT_EQ(f.state.list.count(), 2);
}

}  // namespace
}  // namespace zolt
