// Stored sets through the whole program: the set menu and the picker from the main menu,
// the viewer's commands, the editor's save, deletion, new sets, and where every failure
// lands, in sessions that end at the menu's 10.

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "sets/new_set.h"
#include "sets/set_editor.h"
#include "sets/set_menu.h"
#include "sets/set_viewer.h"
#include "shell/program_loop.h"
#include "support/child_process.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

constexpr const char* three_entries = "528,5\r\n440,3\r\n660,1\r\n";

void run(testing::ProgramFixture& f) {
  run_program(f.program, f.link);
}

// Whether any row of the screen ever showed `text`.
bool showed(const testing::ProgramFixture& f, const std::string& text) {
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    if (f.history.showed(r, text)) return true;
  }
  return false;
}

// How often the viewer's first line was drawn.
int viewer_draws(const testing::ProgramFixture& f, const std::string& set) {
  int draws = 0;
  for (const std::string& seen : f.history.row(1)) {
    if (seen == "This is your file named " + set) ++draws;
  }
  return draws;
}

TEST(StoredSets, TheViewerShowsTheSetAndItsCommands) {
  testing::ProgramFixture f;
  f.folder.write("TEST.ZLT", three_entries);
  f.keys.type("3\rtest\rM\rM\r10\r");
  run(f);
  EXPECT_EQ(viewer_draws(f, "TEST.ZLT"), 1);
  const std::vector<std::string> expected{
      "This is your file named TEST.ZLT",
      "Number        Freq.   Duration in seconds",
      "",
      " 1             528           5",
      " 2             440           3",
      " 3             660           1",
      "",
      "To execute these audio tones enter 99.",
      "To execute as pulsed output enter 98.",
      "To modify enter the number between 1 and 3",
      "",
      "M = Back to menu",
      "D = delete this file",
      "To add one frequency hit ENTER? M",
  };
  for (std::size_t k = 0; k < expected.size(); ++k) {
    const int row = static_cast<int>(k) + 1;
    EXPECT_TRUE(f.history.showed(row, expected[k])) << row << ": " << expected[k];
  }
  EXPECT_TRUE(f.history.showed(2, "TEST"));  // the set menu's listing after M
  EXPECT_TRUE(showed(f, "These are your audio files."));
}

TEST(StoredSets, EntryNumbersOutsideTheSetAreRefusedWithTheBeepAndAFreshDisplay) {
  for (const char* number : {"4", "3.6", "0.5", "0.3", "-0.4", "-3", "-1E30", "1E30"}) {
    SCOPED_TRACE(number);
    testing::ProgramFixture f;
    f.folder.write("TEST.ZLT", three_entries);
    f.keys.type("3\rtest\r" + std::string(number) + "\rM\rM\r10\r");
    run(f);
    EXPECT_EQ(f.tones.beeps().size(), 1u);
    EXPECT_EQ(viewer_draws(f, "TEST.ZLT"), 2);
    EXPECT_EQ(f.folder.read("TEST.ZLT"), three_entries);
  }
}

TEST(StoredSets, AChangedEntryIsSavedAndTheSetShownAgain) {
  struct Case {
    const char* command;
    const char* saved;
  };
  // 2.6 rounds to entry 3; 12abc is entry 12 of a longer set; 2.5 rounds to even.
  const std::vector<Case> cases{
      {"2.6", "528,5\r\n440,3\r\n500,.5\r\n"},
      {"2.5", "528,5\r\n500,.5\r\n660,1\r\n"},
      {"1", "500,.5\r\n440,3\r\n660,1\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    testing::ProgramFixture f;
    f.folder.write("TEST.ZLT", three_entries);
    f.keys.type("3\rtest\r" + std::string(c.command) + "\r39\r500\r.5\r1\rM\rM\r10\r");
    run(f);
    EXPECT_EQ(f.folder.read("TEST.ZLT"), c.saved);
    EXPECT_EQ(f.tones.beeps().size(), 1u);  // the frequency below 40
    EXPECT_TRUE(showed(f, "You will change #  " + std::string(c.command)));
    EXPECT_TRUE(showed(f, "The new data for # "));
    EXPECT_EQ(viewer_draws(f, "TEST.ZLT"), 2);
  }
}

TEST(StoredSets, TwelveFollowedByLettersChangesEntryTwelve) {
  testing::ProgramFixture f;
  std::string set;
  for (int k = 1; k <= 12; ++k) set += std::to_string(100 + k) + ",1\r\n";
  f.folder.write("LONG.ZLT", set);
  f.keys.type("3\rlong\r12abc\r999\r2\r1\rM\rM\r10\r");
  run(f);
  EXPECT_EQ(f.folder.read("LONG.ZLT"), set.substr(0, set.rfind("112,1")) + "999,2\r\n");
  EXPECT_TRUE(showed(f, "The new data for #  12  will be  999  cps for  2  seconds."));
}

TEST(StoredSets, LettersOrEnterAddAnEntryThatAnUnconfirmedEditKeepsUnsaved) {
  testing::ProgramFixture f;
  f.folder.write("TEST.ZLT", three_entries);
  // Letters add entry 4, not confirmed: the command list counts it; ENTER then adds 5,
  // confirmed, and the save writes both.
  f.keys.type("3\rtest\rxyz\r700\r\r9\r\r800\r2\r1\rM\rM\r10\r");
  run(f);
  EXPECT_TRUE(showed(f, "You will add a frequency to #  4"));
  EXPECT_TRUE(showed(f, "To modify enter the number between 1 and 4"));
  EXPECT_TRUE(showed(f, "You will add a frequency to #  5"));
  EXPECT_EQ(f.folder.read("TEST.ZLT"), std::string(three_entries) + "700,0\r\n800,2\r\n");
}

TEST(StoredSets, DeletingAsksFor9999AndEitherWayReturnsToTheSetMenu) {
  testing::ProgramFixture f;
  f.folder.write("TEST.ZLT", three_entries);
  f.folder.write("KEEP.ZLT", "");
  f.keys.type("3\rtest\rd\r\rtest\rD\r9999\rm\r10\r");
  run(f);
  EXPECT_FALSE(f.folder.exists("TEST.ZLT"));
  EXPECT_TRUE(f.folder.exists("KEEP.ZLT"));
  EXPECT_EQ(f.tones.beeps().size(), 2u);
  EXPECT_TRUE(showed(f, "               WARNING....you are about to delete this file."));
  EXPECT_EQ(f.screen.cell(1, 1).attribute.foreground, 14);  // the menu again
  // After the deletion the listing shows only the set that was kept.
  EXPECT_TRUE(f.history.showed(2, "KEEP          TEST"));
  EXPECT_EQ(f.folder.read("ZLT").find("TEST"), std::string::npos);
}

TEST(StoredSets, NamesAtTheSetMenu) {
  testing::ProgramFixture f;
  // Nine characters are asked again, nothing redrawn; an unknown name is invalid.
  f.keys.type("3\rninechars\rnosuch\r\rm\r10\r");
  run(f);
  EXPECT_TRUE(f.history.showed(10, "You have entered an invalid name."));
  EXPECT_TRUE(showed(f, "To try again hit ENTER ?"));
  int questions = 0;
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    for (const std::string& seen : f.history.row(r)) {
      if (seen == "To create a new file enter NEW  M=Menu? ninechars") ++questions;
    }
  }
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(f.trap.handler(), std::nullopt);
}

TEST(StoredSets, ThePickerAbortsWithAAndSendsAnUnknownNameToNewSetCreation) {
  testing::ProgramFixture f;
  f.folder.write("TEST.ZLT", three_entries);
  // A returns to the menu; a nine-character name is taken, fails to open and leads to
  // new-set creation, which 1 leaves; then the picker opens TEST.
  f.keys.type("4\ra\r4\rninechars\rx\r1\r4\rtest\rM\rM\r10\r");
  run(f);
  EXPECT_TRUE(showed(f, "These are your stored files."));
  EXPECT_TRUE(showed(f, "You have not created any audio files"));
  EXPECT_TRUE(showed(f, "Name of file to create? x"));
  EXPECT_EQ(viewer_draws(f, "TEST.ZLT"), 1);
  EXPECT_TRUE(f.folder.exists("TEST.ZLT"));
  EXPECT_FALSE(f.folder.exists("X.ZLT"));
}

TEST(StoredSets, NinetyNineAndNinetyEightRunTheLoadedList) {
  {
    testing::ProgramFixture f;
    f.folder.write("TEST.ZLT", three_entries);
    f.keys.type("3\rtest\r99\r0\r\r").type_at(86400.0 * 3, "x10\r");
    run(f);
    ASSERT_EQ(f.tones.tones().size(), 3u);
    EXPECT_EQ(f.tones.tones()[1].frequency, 440);
    EXPECT_TRUE(showed(f, "Finished with this run."));
  }
  {
    testing::ProgramFixture f;
    f.folder.write("TEST.ZLT", three_entries);
    f.keys.type("3\rtest\r98\r.01\r\r").type_at(86400.0 * 3, "x10\r");
    run(f);
    ASSERT_GE(f.tones.tones().size(), 3u);
    EXPECT_EQ(f.tones.tones()[2].frequency, 660);
    EXPECT_TRUE(showed(f, "Pulsing "));
  }
  {
    testing::ProgramFixture f;
    f.folder.write("TEST.ZLT", three_entries);
    f.keys.type("3\rtest\r8888\r10\r");
    run(f);
    EXPECT_TRUE(f.tones.tones().empty());
    EXPECT_EQ(f.trap.handler(), std::nullopt);
  }
}

TEST(StoredSets, AnEntryTheToneDeviceRefusesMeetsTheTrapOfItsPath) {
  // The list run keeps the set menu's trap: the invalid-name message, then the set menu.
  {
    testing::ProgramFixture f;
    f.folder.write("LOW.ZLT", "20,1\r\n");
    // Keys typed ahead would be taken by the run's abort check before its first tone.
    f.keys.type("3\rlow\r99\r1\r\r").type_at(f.clock.now() + 1, "\rm\r10\r");
    run(f);
    EXPECT_TRUE(f.history.showed(10, "You have entered an invalid name."));
    EXPECT_TRUE(f.keys.left() == 0);
  }
  // The pulsed run switches trapping off: the report, at the pulsed run's point.
  {
    testing::ProgramFixture f;
    f.folder.write("LOW.ZLT", "20,1\r\n");
    f.keys.type("3\rlow\r98\r1\r\rx");
    run(f);
    EXPECT_TRUE(showed(f, "Illegal function call in line 112 of module ZOLT     at address "));
    EXPECT_TRUE(showed(f, "Hit any key to return to system"));
  }
}

TEST(StoredSets, TheEndOfRedirectedInputAtNewSetCreationEndsTheProgram) {
  struct Case {
    const char* keys;
    const char* report;
  };
  // The no-sets trap would send each failed question back to new-set creation for ever.
  const std::vector<Case> cases{
      {"4\rnosuch\r", "Input past end of file in line 333 of module ZOLT     at address "},
      {"3\rnew\rmine\r440\r", "Input past end of file in line 112 of module ZOLT     at address "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    testing::ProgramFixture f({.console = false});
    f.keys.type(c.keys);
    run(f);
    EXPECT_NE(f.written.find(c.report), std::string::npos) << f.written;
    EXPECT_FALSE(f.folder.exists("MINE.ZLT"));
  }
}

TEST(StoredSets, ASetOfMoreThanFiftyPairsIsShownPlayedAndSavedWhole) {
  testing::ProgramFixture f;
  std::string set;
  for (int k = 1; k <= 60; ++k) set += std::to_string(100 + k) + ",1\r\n";
  f.folder.write("BIG.ZLT", set);
  f.keys.type("3\rbig\r60\r200\r1\r1\r99\r0\r\r").type_at(86400.0 * 3, "x10\r");
  run(f);
  EXPECT_EQ(f.folder.read("BIG.ZLT"), set.substr(0, set.rfind("160,1")) + "200,1\r\n");
  ASSERT_EQ(f.tones.tones().size(), 60u);
  EXPECT_EQ(f.tones.tones()[59].frequency, 200);
}

TEST(StoredSets, TheListsBoundRefusesAnAddAndEndsALongerFileWithOutOfMemory) {
  std::string set;
  for (int k = 0; k < FrequencyList::max_entries; ++k) set += "440,1\r\n";
  testing::ProgramFixture f;
  f.screen.attach(nullptr);  // ten thousand rows shown would only slow the test
  f.folder.write("FULL.ZLT", set);
  f.folder.write("OVER.ZLT", set + "550,1\r\n");
  // The keys end at the invalid-name handler's question, which stays on the screen.
  f.keys.type("3\rfull\r\rM\rover\r");
  run(f);
  EXPECT_EQ(f.tones.beeps().size(), 1u);
  EXPECT_EQ(f.folder.read("FULL.ZLT"), set);
  EXPECT_EQ(f.row(10), "You have entered an invalid name.");

  // Untrapped, the longer file is error 7 at the viewer's numbered point.
  testing::ProgramFixture g;
  g.screen.attach(nullptr);
  g.folder.write("OVER.ZLT", set + "550,1\r\n");
  g.state.set_name = "OVER.ZLT";
  EXPECT_EQ(g.ending_of(set_viewer), "error 7 at 1");
}

TEST(StoredSets, NewSetCreationAsksAgainPastTheListsBound) {
  testing::ProgramFixture f;
  f.screen.attach(nullptr);
  std::string keys = "mine\r";
  for (int k = 0; k < FrequencyList::max_entries; ++k) keys += "440\r1\r";
  keys += "550\r9\r";
  f.keys.type(keys);
  EXPECT_EQ(f.ending_of(new_set), testing::returned(Point::set_menu));
  EXPECT_EQ(f.tones.beeps().size(), 1u);
  std::string set;
  for (int k = 0; k < FrequencyList::max_entries; ++k) set += "440,1\r\n";
  EXPECT_EQ(f.folder.read("MINE.ZLT"), set);
}

TEST(StoredSets, NewSets) {
  testing::ProgramFixture f;
  f.folder.write("OLD.ZLT", "100,1\r\n");
  // A nine-character name is asked again with the four lines; 37 to 39 are asked again
  // silently; an empty duration is 5; 9 writes and lists the set; 9 at once writes an
  // empty set; an existing set is replaced; 1 leaves without writing.
  f.keys.type(
      "3\rnew\rninechars\rmine\r37\r440\r2\r39\r550\r\r9\r"
      "new\rempty\r9\r"
      "new\rold\r700\r1\r9\r"
      "new\rgone\r440\r1\r1\r10\r");
  run(f);
  EXPECT_EQ(f.folder.read("MINE.ZLT"), "440,2\r\n550,5\r\n");
  EXPECT_EQ(f.folder.read("EMPTY.ZLT"), "");
  EXPECT_EQ(f.folder.read("OLD.ZLT"), "700,1\r\n");
  EXPECT_FALSE(f.folder.exists("GONE.ZLT"));
  EXPECT_TRUE(showed(f, "Frequency # 1=ABORT 2 ?"));
  EXPECT_TRUE(showed(f, "Duration in seconds C/R=5?"));
  EXPECT_TRUE(showed(f, "Lowest usable frequency is 37 c.p.s."));
  EXPECT_TRUE(f.history.showed(2, "EMPTY         MINE          OLD"));
  EXPECT_EQ(f.tones.beeps().size(), 0u);
}

TEST(StoredSets, ANewSetWithAnEmptyNameGoesToTheTrapInstalled) {
  testing::ProgramFixture f;
  // From the set menu the listing's trap is still the one installed at NEW.
  f.keys.type("3\rnew\r\r9\rx\r1\r10\r");
  run(f);
  EXPECT_TRUE(showed(f, "You have not created any audio files"));
  EXPECT_FALSE(f.folder.exists(".ZLT"));
}

// A save that fails leaves the old set as it was, and the set menu's trap takes the error.
TEST(StoredSets, ASaveThatFailsLeavesTheOldSetAndGoesToTheTrap) {
  std::string set;
  for (int k = 1; k <= 200; ++k) set += std::to_string(1000 + k) + ",1\r\n";
  struct Case {
    const char* name;
    std::function<int(const std::function<int()>&)> in_child;
  };
  const std::vector<Case> cases{
      {"a full disk",
       [](const std::function<int()>& body) {
         return testing::run_in_child([&] {
           const rlimit limit{1000, 1000};  // the old set alone is larger
           setrlimit(RLIMIT_FSIZE, &limit);
           return body();
         });
       }},
      {"a folder without write permission", testing::run_as_nobody},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramFixture f;
    f.folder.write("BIG.ZLT", set);
    chmod(f.folder.path().c_str(), 0755);
    chmod((f.folder / "BIG.ZLT").c_str(), 0644);
    f.keys.type("3\rbig\r1\r500\r1\r1\r\rM\r10\r");
    const int status = c.in_child([&] {
      run(f);
      if (!f.history.showed(10, "You have entered an invalid name.")) return 1;
      if (!f.history.showed(21, "Make selection and press ENTER")) return 2;
      return f.keys.left() == 0 ? 0 : 3;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(f.folder.read("BIG.ZLT"), set);
    for (const std::string& name : f.folder.names()) {
      EXPECT_TRUE(name == "BIG.ZLT" || name == "ZLT") << name;  // no save left behind
    }
  }
}

// Where each step's failure is reported when no trap takes it.
TEST(StoredSets, NumberedPointsOfTheSteps) {
  struct Case {
    const char* name;
    std::function<void(testing::ProgramFixture&)> set_up;
    std::function<Point(Program&)> activity;
    const char* ending;
  };
  const auto ends_input = [](testing::ProgramFixture&) {};
  const std::vector<Case> cases{
      {"set menu question", ends_input, set_menu, "error 62 at 1"},
      {"picker question", ends_input, set_picker, "error 62 at 200"},
      {"viewer open", [](auto& f) { f.state.set_name = "NOSUCH.ZLT"; }, set_viewer,
       "error 53 at 1"},
      {"command list question", ends_input, command_list, "error 62 at 20"},
      {"deleting a set that is gone",
       [](auto& f) {
         f.state.set_name = "GONE.ZLT";
         f.keys.type("D\r9999\r");
       },
       command_list, "error 53 at 20"},
      {"editor question",
       [](auto& f) {
         f.state.list.append(440, 1);
         f.state.command_value = 1;
       },
       edit_entry, "error 62 at 333"},
      {"editor save",
       [](auto& f) {
         f.state.list.append(440, 1);
         f.state.command_value = 1;
         f.state.set_name = "DIR.ZLT";
         mkdir((f.folder / "DIR.ZLT").c_str(), 0755);
         f.keys.type("500\r1\r1\r");
       },
       edit_entry, "error 75 at 333"},
      {"new set name", ends_input, new_set, "error 62 at 333"},
      {"new set entries", [](auto& f) { f.keys.type("mine\r"); }, new_set, "error 62 at 112"},
      {"new set write", [](auto& f) { f.keys.type("\r9\r"); }, new_set, "error 64 at 112"},
      {"invalid-name handler", ends_input, invalid_name_handler, "error 62 at 112"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::ProgramFixture f({.console = false});
    c.set_up(f);
    EXPECT_EQ(f.ending_of(c.activity), c.ending);
  }
}

}  // namespace
}  // namespace zolt
