// List runs through the whole program: from the menu, through restart or the error report.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "shell/program_loop.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

// Runs the program from its top with the keys typed into `f` until it ends.
void run(testing::ProgramFixture& f) {
  const ConsoleLink console{f.keys, true, true, [](std::string_view) {}};
  run_program(f.program, console);
}

TEST(ListRunProgram, SlashRestartsAndSilencesTheToneJustQueued) {
  testing::ProgramFixture f;
  const double start = f.clock.now();
  f.keys.type("1\r440\r1\r550\r1\r660\r1\r9\r0\r\r")
      .type_at(start + 0.5, "/")
      .type_at(30 * 86400.0, "10\r");
  run(f);
  const auto& tones = f.tones.tones();
  ASSERT_EQ(tones.size(), 2u);
  ASSERT_FALSE(f.tones.silences().empty());
  // The restart comes at the check after the second tone was queued, while it sounds.
  const double silenced = f.tones.silences().front();
  EXPECT_GE(silenced, tones[1].start);
  EXPECT_LT(silenced, tones[1].end());
  EXPECT_FALSE(f.tones.sounding_at(silenced));
  EXPECT_EQ(f.row(21).rfind("Make selection and press ENTER", 0), 0u) << f.row(21);
}

TEST(ListRunProgram, A40000TypedAndPlayedWithNoTrapIsReportedAtTheListRunsPoint) {
  testing::ProgramFixture f;
  f.keys.type("1\r40000\r1\r9\r0\r\r").type_at(30 * 86400.0, "x");
  run(f);

  int report_row = 0;
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    if (f.row(r).rfind("Overflow", 0) == 0) report_row = r;
  }
  ASSERT_NE(report_row, 0);
  EXPECT_TRUE(std::regex_match(
      f.row(report_row),
      std::regex("Overflow in line 400 of module ZOLT     at address [0-9A-F]{4}:[0-9A-F]{4}")))
      << f.row(report_row);
  EXPECT_EQ(f.row(report_row + 2), "Hit any key to return to system");
  EXPECT_TRUE(f.tones.tones().empty());
  EXPECT_EQ(f.keys.left(), 0u);  // the key that ends the program was waited for
}

}  // namespace
}  // namespace zolt
