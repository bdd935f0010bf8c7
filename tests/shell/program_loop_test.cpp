#include "shell/program_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "shell/shell_fixture.h"
#include "system/step_place.h"

namespace zolt {
namespace {

using testing::ShellFixture;

// The scripted runners below stand in for the program's points, so that the loop's
// transfers can be driven without the activities.
int g_steps = 0;
std::uintptr_t g_first_frame = 0;
std::uintptr_t g_deepest_frame = 0;

std::uintptr_t frame_address() {
  volatile char here = 0;
  return reinterpret_cast<std::uintptr_t>(&here);
}

void note_frame() {
  const std::uintptr_t frame = frame_address();
  if (g_first_frame == 0) g_first_frame = frame;
  if (frame < g_deepest_frame || g_deepest_frame == 0) g_deepest_frame = frame;
}

Point round_trips(Point point, Program& p) {
  note_frame();
  if (++g_steps == 1'000'000) quit();
  switch (point) {
    case Point::top:
      return Point::menu_display;
    case Point::menu_display:
      return Point::manual_entry;
    case Point::manual_entry:
      p.state.count = 3;
      throw Transfer{Point::list_run};
    default:
      restart();
  }
}

TEST(ProgramLoop, AMillionTransfersAndRestartsDoNotGrowTheStack) {
  ShellFixture f;
  g_steps = 0;
  g_first_frame = g_deepest_frame = 0;
  run_program(f.program, f.link, round_trips);
  EXPECT_EQ(g_steps, 1'000'000);
  EXPECT_EQ(g_first_frame, g_deepest_frame);
  // 249,999 restarts and the ending silenced the tones.
  EXPECT_EQ(f.tones.silenced, 250'000);
}

Point fails_with_overflow(Point, Program&) {
  enter_step(400, "list run tone");
  raise_error(error::overflow);
}

TEST(ProgramLoop, UntrappedErrorIsReportedBelowTheCursorThenAsksForAKey) {
  ShellFixture f;
  f.screen.set_color(14, 1);
  f.screen.clear_screen();
  f.screen.locate(11, 15);
  f.screen.print_text("There are ", Ending::stay);
  f.keys.type("xy");
  run_program(f.program, f.link, fails_with_overflow);
  const std::string report =
      "Overflow in line 400 of module ZOLT     at address " + address_of({400, "list run tone"});
  EXPECT_EQ(f.row(12), report);
  EXPECT_EQ(f.row(13), "");
  EXPECT_EQ(f.row(14), "Hit any key to return to system");
  EXPECT_EQ(f.screen.row(), 15);
  EXPECT_EQ(f.screen.column(), 1);
  EXPECT_EQ(f.keys.waiting(), 0u);  // both typed before the prompt: discarded, none taken
  EXPECT_EQ(f.tones.silenced, 1);
  EXPECT_TRUE(f.written.empty());
}

TEST(ProgramLoop, ReportGoesToRedirectedOutputAsPlainLinesWithoutAKeyWait) {
  ShellFixture f;  // the keyboard is the console, standard output is not
  f.link.stdout_is_console = false;
  f.keys.type("k");
  run_program(f.program, f.link, fails_with_overflow);
  EXPECT_EQ(f.written, "\r\nOverflow in line 400 of module ZOLT     at address " +
                           address_of({400, "list run tone"}) + "\r\n");
  EXPECT_EQ(f.keys.waiting(), 1u);  // no key discarded or waited for
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.row(row), "") << row;
}

// Fills the state and installs a trap, restarts, and looks at what the top sees then.
Point restarts_with_everything_set(Point point, Program& p) {
  static bool restarted = false;
  if (point == Point::top && restarted) {
    EXPECT_EQ(p.state.count, 0);
    for (std::size_t i = 0; i < p.state.freq.size(); ++i) {
      EXPECT_EQ(p.state.freq[i], 0.0f) << i;
      EXPECT_EQ(p.state.dur[i], 0.0f) << i;
    }
    EXPECT_EQ(p.state.pause_seconds, 0.0f);
    EXPECT_TRUE(p.state.set_name.empty());
    EXPECT_FALSE(p.trap.handler());
    restarted = false;
    quit();
  }
  p.state.count = 2;
  p.state.freq.assign({0.0f, 440.0f, 880.0f});
  p.state.dur.assign({0.0f, 1.0f, 2.0f});
  p.state.pause_seconds = 0.5f;
  p.state.set_name = "CALM";
  p.trap.trap_errors(Point::menu_display);
  restarted = true;
  restart();
}

TEST(ProgramLoop, RestartClearsTheStateAndTheTrap) {
  ShellFixture f;
  run_program(f.program, f.link, restarts_with_everything_set);
  EXPECT_EQ(f.tones.silenced, 2);  // the restart and the ending
}

Point handler_fails_again(Point point, Program& p) {
  if (point == Point::top) {
    p.trap.trap_errors(Point::menu_display);
    enter_step(1, "set menu");
    raise_error(error::file_not_found);
  }
  enter_step(112, "no sets handler");
  raise_error(error::disk_full);
}

TEST(ProgramLoop, SecondErrorInsideAHandlerIsReported) {
  ShellFixture f(false);
  run_program(f.program, f.link, handler_fails_again);
  EXPECT_NE(f.written.find("Disk full in line 112 of module ZOLT "), std::string::npos);
}

Point handler_resumes(Point point, Program& p) {
  switch (point) {
    case Point::top:
      p.trap.trap_errors(Point::menu_display);
      raise_error(error::file_not_found);
    case Point::menu_display:
      p.state.count = 7;
      return p.trap.resume_at(Point::manual_entry);
    default:
      EXPECT_EQ(p.state.count, 7);
      EXPECT_FALSE(p.trap.handling());
      quit();
  }
}

TEST(ProgramLoop, TrappedErrorRunsTheHandlerWhichResumesAtAPoint) {
  ShellFixture f;
  run_program(f.program, f.link, handler_resumes);
  EXPECT_EQ(f.row(1), "");  // quit shows nothing
}

}  // namespace
}  // namespace zolt
