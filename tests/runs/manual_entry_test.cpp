/*
 * Plays typed answers into manual_entry and checks where it hands control next, which entries it
 * leaves in the list, how often it beeps and what the screen shows. Keys are queued before
 * ending_of runs the activity, because the run takes its answers from that queue. The list belongs
 * to the fixture's state, so a second run on the same fixture continues it, while a new fixture
 * starts from an empty one.
 */
#include "runs/manual_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "support/program_fixture.h"

namespace zolt {
namespace {

using testing::ProgramFixture;
using testing::returned;

// Entry numbers start at 1, so the loop runs up to and including count(). An empty list gives an
// empty vector.
std::vector<std::pair<float, float>> entries(const ProgramState& s) {
  std::vector<std::pair<float, float>> list;
  for (int k = 1; k <= s.list.count(); ++k)
    list.emplace_back(s.list.entry(k).freq, s.list.entry(k).dur);
  return list;
}

// Answers alternate between frequency and duration until a frequency of exactly 9 or one below 37.
// In "37\r1\r36\r" the pair 37 and 1 is stored, then 36 beeps once and leaves for the menu with
// that pair still in the list.
TEST(ManualEntry, TakesEntriesUntilNineOrAFrequencyBelow37) {
  struct Case {
    const char* name;
    const char* typed;
    std::string ending;
    std::vector<std::pair<float, float>> list;
    std::size_t beeps;
  };
  const std::vector<Case> cases{
      {"nine ends the list", "440\r2\r9\r", returned(Point::list_run), {{440, 2}}, 0},
      {"nine first gives an empty list", "9\r", returned(Point::list_run), {}, 0},
      {"duration 0 or empty is one second",
       "440\r0\r880\r\r9\r",
       returned(Point::list_run),
       {{440, 1}, {880, 1}},
       0},
      {"a negative duration stays", "440\r-3\r9\r", returned(Point::list_run), {{440, -3}}, 0},
      {"no upper bound when typed", "40000\r1\r9\r", returned(Point::list_run), {{40000, 1}}, 0},
      {"37 is taken", "37\r1\r9\r", returned(Point::list_run), {{37, 1}}, 0},
      {"36 beeps and goes to the menu", "37\r1\r36\r", returned(Point::menu_display), {{37, 1}}, 1},
      {"9.5 is a frequency below 37", "9.5\r", returned(Point::menu_display), {}, 1},
  };
  for (const Case& c : cases) {
    ProgramFixture f;
    f.keys.type(c.typed);
    EXPECT_EQ(f.ending_of(manual_entry), c.ending) << c.name;
    EXPECT_EQ(entries(f.state), c.list) << c.name;
    EXPECT_EQ(f.tones.beeps().size(), c.beeps) << c.name;
  }
}

TEST(ManualEntry, PromptsCarryTheEntryNumberAndTheLineInputsMark) {
  ProgramFixture f;
  f.screen.locate(1, 1);
  f.keys.type("440\r2\rabc\r9\r");
  EXPECT_EQ(f.ending_of(manual_entry), returned(Point::list_run));
  EXPECT_EQ(f.row(1), "Enter frequency #  1  9=Finished? 440");
  EXPECT_EQ(f.row(2), "Enter duration in seconds? 2");
  EXPECT_EQ(f.row(3), "Enter frequency #  2  9=Finished? abc");
  // A refused answer asks again with the mark only: the text is not part of the question.
  EXPECT_EQ(f.row(4), "");
  EXPECT_EQ(f.row(5), "Redo from start");
  // The 9 still answers the question for frequency 2, so it ends the list and is not taken as a
  // duration.
  EXPECT_EQ(f.row(6), "? 9");
}

// The 20 is below 37 and leaves for the menu with one entry stored. The second run therefore asks
// for number 2 and appends to the same list.
TEST(ManualEntry, AfterTheMenuTheNumberingContinues) {
  ProgramFixture f;
  f.screen.locate(1, 1);
  f.keys.type("440\r1\r20\r");
  EXPECT_EQ(f.ending_of(manual_entry), returned(Point::menu_display));
  f.screen.locate(10, 1);
  f.keys.type("550\r1\r9\r");
  EXPECT_EQ(f.ending_of(manual_entry), returned(Point::list_run));
  EXPECT_EQ(f.row(10), "Enter frequency #  2  9=Finished? 550");
  EXPECT_EQ(entries(f.state), (std::vector<std::pair<float, float>>{{440, 1}, {550, 1}}));
}

TEST(ManualEntry, AFullListRefusesFrequenciesButNineStillRuns) {
  ProgramFixture f;
  // append returns false once the list is full, which is what ends this loop.
  while (f.state.list.append(1000, 1)) {
  }
  f.screen.locate(1, 1);
  // A refused frequency beeps and is not followed by a duration question, so 500 is read as a
  // second frequency, and the three questions stand on consecutive rows.
  f.keys.type("440\r500\r9\r");
  EXPECT_EQ(f.ending_of(manual_entry), returned(Point::list_run));
  EXPECT_EQ(f.state.list.count(), FrequencyList::max_entries);
  EXPECT_EQ(f.tones.beeps().size(), 2u);
  EXPECT_EQ(f.row(1), "Enter frequency #  10001  9=Finished? 440");
  EXPECT_EQ(f.row(2), "Enter frequency #  10001  9=Finished? 500");
  EXPECT_EQ(f.row(3), "Enter frequency #  10001  9=Finished? 9");
}

}  // namespace
}  // namespace zolt
