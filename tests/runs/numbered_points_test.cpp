// Each activity of the runs reports its failures at its own numbered point.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runs/list_run.h"
#include "runs/manual_entry.h"
#include "runs/range_sweep.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

TEST(NumberedPoints, TheEndOfTheInputFailsWhereTheQuestionWasAsked) {
  struct Case {
    const char* name;
    std::function<Point(Program&)> activity;
    const char* typed;  // the answers before the input ends
    const char* ending;
  };
  const std::vector<Case> cases{
      {"manual entry, the frequency", manual_entry, "", "error 62 at 220"},
      {"manual entry, the duration", manual_entry, "440\r", "error 62 at 220"},
      {"list run, the minutes", list_run, "", "error 62 at 400"},
      {"list run, the percentage", list_run, "1\r", "error 62 at 400"},
      {"range sweep, the beginning", range_sweep, "", "error 62 at 500"},
      {"range sweep, the minutes", range_sweep, "100\r200\r\r", "error 62 at 500"},
  };
  for (const Case& c : cases) {
    testing::ProgramFixture f;
    f.keys.type(c.typed);
    EXPECT_EQ(f.ending_of(c.activity), c.ending) << c.name;
  }
}

}  // namespace
}  // namespace zolt
