/*
 * Drives run_program with small scripted runners, each called with the current point and the
 * program. A runner moves on by returning a Point or throwing a Transfer, and leaves by restart,
 * quit or an error, which goes to the installed trap or ends the program with a report. The tests
 * then look at the traces left behind: the screen or redirected text, the silenced tones, the
 * saved files and the outcome. Runners that must remember something across a restart keep it
 * outside the program state, since a restart clears that.
 */
#include "shell/program_loop.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "support/program_fixture.h"
#include "system/restart_or_end.h"
#include "system/step_place.h"

namespace zolt {
namespace {

using testing::FixtureSetup;
using testing::ProgramFixture;

// The scripted runners below stand in for the program's points, so that the loop's
// transfers can be driven without the activities.
int g_steps = 0;
// Zero means that no frame has been noted yet, so both are reset before a run. The deepest frame
// is the lowest address, as the stack grows downwards.
std::uintptr_t g_first_frame = 0;
std::uintptr_t g_deepest_frame = 0;

void note_frame() {
  const auto frame = reinterpret_cast<std::uintptr_t>(__builtin_frame_address(0));
  if (g_first_frame == 0) g_first_frame = frame;
  if (frame < g_deepest_frame || g_deepest_frame == 0) g_deepest_frame = frame;
}

// One round takes four steps: two returned points, one thrown Transfer to list_run, and a restart
// from there. Step 1,000,000 is the fourth of its round, and since quit is tested before the
// switch, it ends the program in place of the 250,000th restart.
Point round_trips(Point point, Program& p) {
  note_frame();
  if (++g_steps == 1'000'000) quit();
  switch (point) {
    case Point::top:
      return Point::menu_display;
    case Point::menu_display:
      return Point::manual_entry;
    case Point::manual_entry:
      p.state.list.append(440, 1);
      throw Transfer{Point::list_run};
    default:
      restart();
  }
}

TEST(ProgramLoop, AMillionTransfersAndRestartsDoNotGrowTheStack) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  g_steps = 0;
  g_first_frame = g_deepest_frame = 0;
  run_program(f.program, f.link, round_trips);
  EXPECT_EQ(g_steps, 1'000'000);
  // Had a transfer or restart called the runner from inside an earlier call, later frames would
  // lie lower and the two would differ.
  EXPECT_EQ(g_first_frame, g_deepest_frame);
  // 249,999 restarts and the ending silenced the tones.
  EXPECT_EQ(f.tones.silences().size(), 250'000u);
}

// The step entered last supplies the line number and the address in the report, so the tests build
// their expected text from the same pair.
Point fails_with_overflow(Point, Program&) {
  enter_step(400, "list run tone");
  raise_error(error::overflow);
}

TEST(ProgramLoop, UntrappedErrorIsReportedBelowTheCursorThenAsksForAKey) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  f.screen.set_color(14, 1);
  f.screen.clear_screen();
  // The cursor is left in the middle of row 11, so the report has to begin on a fresh line, row
  // 12, instead of running on after the text.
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
  EXPECT_EQ(f.keys.left(), 0u);  // both typed before the prompt: discarded, none taken
  // The key wait starts after the short pause, taken on the program's clock.
  ASSERT_EQ(f.keys.waits().size(), 1u);
  EXPECT_NEAR(f.keys.waits()[0], 36000.2, 1e-6);
  EXPECT_EQ(f.tones.silences().size(), 1u);
  EXPECT_TRUE(f.written.empty());
}

TEST(ProgramLoop, ReportGoesToRedirectedOutputAsPlainLinesWithoutAKeyWait) {
  // The keyboard is the console, standard output is not.
  ProgramFixture f(FixtureSetup{.after_top = false});
  // Only the output is redirected here. That alone is enough to send the report to the link's
  // writer and to skip the prompt, even though a key is waiting.
  f.link.stdout_is_console = false;
  f.keys.type("k");
  run_program(f.program, f.link, fails_with_overflow);
  EXPECT_EQ(f.written, "\r\nOverflow in line 400 of module ZOLT     at address " +
                           address_of({400, "list run tone"}) + "\r\n");
  EXPECT_EQ(f.keys.left(), 1u);  // no key discarded or waited for
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(f.row(row), "") << row;
}

// Fills the state and installs a trap, restarts, and looks at what the top sees then.
Point restarts_with_everything_set(Point point, Program& p) {
  // Static, because the restart wipes everything in the program state. It tells the second visit
  // to the top from the first, and is set back before quitting so that another run would start
  // afresh.
  static bool restarted = false;
  if (point == Point::top && restarted) {
    EXPECT_EQ(p.state.list.count(), 0);
    EXPECT_EQ(p.state.pause_seconds, 0.0f);
    EXPECT_TRUE(p.state.set_name.empty());
    EXPECT_FALSE(p.trap.handler());
    restarted = false;
    quit();
  }
  p.state.list.append(440, 1);
  p.state.list.append(880, 2);
  p.state.pause_seconds = 0.5f;
  p.state.set_name = "CALM";
  trap_errors(p, Point::menu_display);
  restarted = true;
  restart();
}

TEST(ProgramLoop, RestartClearsTheStateAndTheTrap) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  run_program(f.program, f.link, restarts_with_everything_set);
  EXPECT_EQ(f.tones.silences().size(), 2u);  // the restart and the ending
}

// The first error enters the handler at menu_display, which fails before it has resumed. The trap
// must not catch this second error, or the handler would be entered again and again without end.
Point handler_fails_again(Point point, Program& p) {
  if (point == Point::top) {
    trap_errors(p, Point::menu_display);
    enter_step(1, "set menu");
    raise_error(error::file_not_found);
  }
  enter_step(112, "no sets handler");
  raise_error(error::disk_full);
}

TEST(ProgramLoop, SecondErrorInsideAHandlerIsReported) {
  ProgramFixture f(FixtureSetup{.console = false, .after_top = false});
  run_program(f.program, f.link, handler_fails_again);
  EXPECT_NE(f.written.find("Disk full in line 112 of module ZOLT "), std::string::npos);
}

// The handler's work must survive the resume: the entry it appends is still in the list at
// manual_entry, where the trap no longer counts as handling.
Point handler_resumes(Point point, Program& p) {
  switch (point) {
    case Point::top:
      trap_errors(p, Point::menu_display);
      raise_error(error::file_not_found);
    case Point::menu_display:
      p.state.list.append(440, 7);
      return resume_at(p, Point::manual_entry);
    default:
      EXPECT_EQ(p.state.list.count(), 1);
      EXPECT_FALSE(p.trap.handling());
      quit();
  }
}

TEST(ProgramLoop, TrappedErrorRunsTheHandlerWhichResumesAtAPoint) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  run_program(f.program, f.link, handler_resumes);
  EXPECT_EQ(f.row(1), "");  // quit shows nothing
}

// Leaves a save open and restarts, then leaves another open and quits.
Point leaves_saves_open(Point point, Program& p) {
  // Counts visits to the top across the restart. Both visits open file number 1 without closing
  // it, so the second open relies on the restart having freed that number.
  static int round = 0;
  if (point != Point::top) restart();
  if (round++ == 0) {
    p.files.open_output(1, "first.zlt");
    p.files.write_record(1, {528.0f, 5.0f});
    restart();
  }
  round = 0;
  p.files.open_output(1, "second.zlt");
  p.files.write_record(1, {440.0f, 0.5f});
  quit();
}

TEST(ProgramLoop, RestartAndTheEndingCloseOpenFilesWithEveryLineWritten) {
  ProgramFixture f(FixtureSetup{.after_top = false});
  run_program(f.program, f.link, leaves_saves_open);
  // Names given in small letters are found in capitals, and numbers are written in their shortest
  // form: 5.0 as 5 and 0.5 as .5.
  EXPECT_EQ(f.folder.read("FIRST.ZLT"), "528,5\r\n");
  EXPECT_EQ(f.folder.read("SECOND.ZLT"), "440,.5\r\n");
  // Both numbers are free again.
  EXPECT_NO_THROW(f.files.open_input(1, "first.zlt"));
}

// quit is reached only once a number has been accepted; a break or the end of the input leaves
// from within the question.
Point asks_a_question(Point, Program& p) {
  enter_step(200, "menu choice");
  p.input.input_number("Make selection and press ENTER ");
  quit();
}

Point waits_for_a_key(Point, Program& p) {
  p.keys.wait_key();
  quit();
}

// How each way out ends the program, and the exit status the shell then sees.
TEST(ProgramLoop, TellsHowTheProgramEndedForItsExitStatus) {
  struct Case {
    const char* what;
    PointRunner runner;
    bool console;
    std::string typed;
    ProgramOutcome outcome;
    int status;
  };
  // Where redirected input ends decides the status: at a key wait it is an ordinary quit with 0,
  // but after the "1" of an unfinished answer it is an error with 1. 130 is the status shells
  // customarily show for an interrupted program.
  const Case cases[] = {
      {"quit", asks_a_question, true, "10\r", ProgramOutcome::quit, 0},
      {"an untrapped error", fails_with_overflow, true, "", ProgramOutcome::error_report, 1},
      {"the break key at a question", asks_a_question, true, "12\x03", ProgramOutcome::break_report,
       130},
      {"redirected input ending at a key wait", waits_for_a_key, false, "", ProgramOutcome::quit,
       0},
      {"redirected input ending inside a question", asks_a_question, false, "1",
       ProgramOutcome::error_report, 1},
  };
  for (const Case& c : cases) {
    ProgramFixture f(FixtureSetup{.console = c.console, .after_top = false});
    f.keys.type(c.typed);
    const ProgramOutcome outcome = run_program(f.program, f.link, c.runner);
    EXPECT_EQ(outcome, c.outcome) << c.what;
    EXPECT_EQ(exit_status(outcome), c.status) << c.what;
  }
}

}  // namespace
}  // namespace zolt
