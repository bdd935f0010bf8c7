#include "runs/run_pacing.h"

#include <string>

#include "system/restart_or_end.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

constexpr float seconds_per_minute = 60.0f;

// An empty pass sleeps a hundredth of a second, so that a run with nothing to play waits
// out its minutes without spinning.
constexpr double empty_pass_sleep_seconds = 0.01;

// Rows 5 and 10 of the run screens are cleared with this many blanks.
constexpr int finish_blank_columns = 59;

// Numbered points: the abort check and the tone pause report their own, whichever run
// called them; the finish screen follows the list run's steps.
constexpr int abort_check_point = 1;
constexpr int tone_pause_point = 112;
constexpr int finish_screen_point = 400;

}  // namespace

float seconds_to_ticks(float seconds) {
  return checked(seconds * ticks_per_second);
}

float milliseconds_to_ticks(float milliseconds) {
  return divide(milliseconds, milliseconds_per_tick);
}

RunClock::RunClock(Program& p) : clock_(p.clock) {
  p.state.run_start = p.clock.clock_seconds();
  start_ = clock_.now();
}

float RunClock::elapsed_seconds() {
  return ElapsedClock::seconds_between(start_, clock_.now());
}

void run_passes(Program& p, RunClock& run, const std::function<bool()>& pass,
                const PassObserver& on_pass) {
  while (!(run.elapsed_seconds() / seconds_per_minute > p.state.minutes)) {
    if (on_pass) on_pass();
    if (!pass()) p.clock.sleep_seconds(empty_pass_sleep_seconds);
  }
}

float minutes_remaining(Program& p, RunClock& run) {
  return checked(p.state.minutes - run.elapsed_seconds() / seconds_per_minute);
}

void show_minutes_remaining(Program& p, RunClock& run, int row, int column) {
  p.screen.locate(row, column);
  p.screen.set_color(14);
  p.screen.print_text("There are ", Ending::stay);
  p.screen.print_using("###.#", minutes_remaining(p, run), Ending::stay);
  p.screen.print_text(" minutes remaining ", Ending::stay);
}

void abort_check(Program& p) {
  PlaceScope place(abort_check_point, "abort check");
  if (p.keys.poll_key() == "/") restart();
}

void tone_pause(Program& p, ElapsedClock& clock) {
  PlaceScope place(tone_pause_point, "tone pause");
  clock.wait_seconds(p.state.pause_seconds);
}

void finish_screen(Program& p) {
  PlaceScope place(finish_screen_point, "finish screen");
  const std::string blanks(finish_blank_columns, ' ');
  p.screen.locate(5, 1);
  p.screen.print_text(blanks, Ending::end_line);
  p.screen.locate(10, 1);
  p.screen.print_text(blanks, Ending::end_line);
  p.screen.locate(23, 1);
  p.screen.set_color(15);
  p.screen.print_text("Finished with this run. ", Ending::stay);
  p.screen.set_color(26);
  p.screen.print_text("Touch anykey to continue.", Ending::stay);
  p.state.scratch_text = p.keys.wait_key();
  restart();
}

}  // namespace zolt
