/*
 * Plays the frequency list as short bursts of one common length, pass after pass, until the
 * requested minutes are over. pulsed_run asks the questions and leaves the answers in the
 * program's state, from which play_pulsed_run works, so that it can also run without the
 * questions. pulse_ticks changes its unit on the way: milliseconds from the question to the
 * header, ticks from there on, which fixes the order of these steps.
 */
#include "runs/pulsed_run.h"

#include <cmath>

#include "runs/run_pacing.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The pulsed run is laid out with the program's late steps.
constexpr int pulsed_run_point = 112;

constexpr float longest_pulse_milliseconds = 999;
constexpr float default_pulse_milliseconds = 500;
// Bursts start at least this far apart: the wait counts from about the start of a burst,
// since play_tone returns as soon as the burst is queued.
constexpr float burst_spacing_seconds = 0.25f;

void ask_minutes(Program& p) {
  p.screen.clear_screen();
  p.screen.locate(2, 1);
  p.state.minutes = pulsed_run_minutes(p.input.input_number(" How many minutes "));
}

void ask_pulse_length(Program& p) {
  do {
    p.state.pulse_ticks = p.input.input_number("Pulse length in milliseconds. (999 max)");
    p.screen.locate(23, 30);
    p.screen.print_text("/ = ABORT", Ending::end_line);
  } while (!is_pulse_length(p.state.pulse_ticks));
  p.state.pulse_ticks = pulse_milliseconds(p.state.pulse_ticks);
}

void show_header(Program& p) {
  p.screen.locate(5, 1);
  p.screen.set_color(31);
  p.screen.print_text("Pulsing ", Ending::stay);
  p.screen.set_color(14);
  p.screen.print_text("in ", Ending::stay);
  p.screen.print_number(p.state.pulse_ticks, Ending::stay);
  p.screen.print_text(" millisecond bursts for ", Ending::stay);
  p.screen.print_number(p.state.minutes, Ending::stay);
  p.screen.print_text(" minutes. ", Ending::end_line);
  p.screen.set_color(15);
  p.screen.locate(23, 30);
  p.screen.print_text("/ = ABORT", Ending::end_line);
}

// Rows 11 to 15: the entry's frequency and stored duration, then the whole minutes left.
void status_lines(Program& p, RunClock& run, const FrequencyEntry& entry) {
  enter_step(pulsed_run_point, "pulsed run status");
  p.screen.locate(11, 1);
  p.screen.print_text("Frequency ", Ending::stay);
  p.screen.print_using("#####", entry.freq, Ending::end_line);
  p.screen.print_text("Duration ", Ending::stay);
  p.screen.print_using("####", entry.dur, Ending::stay);
  p.screen.print_text(" seconds.", Ending::end_line);
  p.screen.print_text("", Ending::end_line);
  p.screen.print_text("", Ending::end_line);
  p.screen.print_text("There are ", Ending::stay);
  // Floored before printing, so 1.5 minutes left reads as 1.
  p.screen.print_using("###", std::floor(minutes_remaining(p, run)), Ending::stay);
  p.screen.print_text(" minutes remaining ", Ending::stay);
}

bool pulse_pass(Program& p, RunClock& run) {
  const int n = p.state.list.count();
  for (int j = 1; j <= n; ++j) {
    abort_check(p);
    const FrequencyEntry entry = p.state.list.entry(j);
    status_lines(p, run, entry);
    enter_step(pulsed_run_point, "pulsed run burst");
    // The burst lasts pulse_ticks; the entry's own duration is only shown in the status lines.
    p.tones.play_tone(round_to_int16(entry.freq), p.state.pulse_ticks);
    enter_step(pulsed_run_point, "pulsed run burst spacing");
    // The wait is counted in whole hundredths: begun within hundredth 100, it ends at the start of
    // hundredth 125.
    run.clock().wait_seconds(burst_spacing_seconds);
  }
  // An empty list plays nothing, and the pass reports that by returning false.
  return n >= 1;
}

}  // namespace

float pulsed_run_minutes(float answer) {
  return answer == 0 ? 1 : answer;
}

bool is_pulse_length(float answer) {
  // Only the upper bound is tested: 999 is accepted, 1000 is asked again, and 0 passes, to become
  // 500 in pulse_milliseconds.
  return !(answer > longest_pulse_milliseconds);
}

float pulse_milliseconds(float answer) {
  return answer == 0 ? default_pulse_milliseconds : answer;
}

Point pulsed_run(Program& p) {
  enter_step(pulsed_run_point, "pulsed run questions");
  ask_minutes(p);
  ask_pulse_length(p);
  play_pulsed_run(p);
  // This ends by restart and does not come back, which is why no Point is returned after it.
  finish_screen(p);
}

void play_pulsed_run(Program& p, const PassObserver& on_pass) {
  enter_step(pulsed_run_point, "pulsed run header");
  p.screen.clear_screen();
  // From here on every error is reported and ends the program.
  trap_errors(p, std::nullopt);
  show_header(p);
  // Converted in place, once the header has printed the milliseconds. The state must hold
  // milliseconds again before another call.
  p.state.pulse_ticks = milliseconds_to_ticks(p.state.pulse_ticks);

  RunClock run(p);
  run_passes(
      p, run, [&p, &run] { return pulse_pass(p, run); }, on_pass);
}

}  // namespace zolt
