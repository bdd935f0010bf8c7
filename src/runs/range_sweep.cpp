/*
 * Fills the sweep's settings from typed answers, then plays passes over the range until the
 * requested minutes are over. The questions write into the program state and the playing takes its
 * settings from there, so play_range_sweep can also start from a state filled without them.
 * run_passes calls sweep_pass, which steps a float frequency through the range and hands each
 * value to sweep_tone. The tone length decides what is shown: the banner once, a line for each
 * tone, or both.
 */
#include "runs/range_sweep.h"

#include <string>

#include "runs/run_pacing.h"
#include "system/restart_or_end.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// Numbered points: the questions and each frequency up to its tone, then the rest of
// each frequency's steps and the end screen.
constexpr int sweep_point = 500;
constexpr int after_tone_point = 1;

constexpr float lowest_begin = 37.0f;
constexpr float highest_end = 32767.0f;

// The continuous sweep moves 1 cycle per tone, each tone 1/90 s long.
constexpr float continuous_step = 1.0f;
// About 0.011 s, or 0.2 clock ticks, which is below both limits that follow: a continuous sweep
// gets the banner, no line for each tone and no pause.
constexpr float continuous_tone_seconds = 1.0f / 90.0f;
constexpr float default_pause_seconds = 0.1f;
constexpr float default_minutes = 1.0f;

// Tones shorter than this get the banner instead of a line each; tones longer than the
// second one get their line and the pause.
constexpr float banner_below_seconds = 0.04f;
// The two limits overlap: a tone of 0.035 s gets the banner as well as its line and the pause.
constexpr float per_tone_above_seconds = 0.03f;

constexpr int end_screen_blank_columns = 63;

void ask_questions(Program& p) {
  ProgramState& s = p.state;
  p.screen.clear_screen();
  p.screen.print_text("", Ending::end_line);
  p.screen.print_text("This allows one to sweep a range of frequencies in steps or",
                      Ending::end_line);
  p.screen.print_text("using all of them in 1 cycle increments.", Ending::end_line);
  p.screen.print_text("", Ending::end_line);
  do {
    s.sweep_begin = p.input.input_number("Beginning frequency (min=37)");
  } while (!is_sweep_begin(s.sweep_begin));
  do {
    s.sweep_end = p.input.input_number("Ending frequency (max = 32767)");
  } while (!is_sweep_end(s.sweep_end));
  const float step = p.input.input_number("Step size in cycles ENTER=continuous sweep ");
  if (step == 0) {
    take_continuous_sweep(s);
  } else {
    const float delay = p.input.input_number("Delay between each pulse ENTER=1/10 (.1) ");
    const float duration = p.input.input_number("Duration in seconds for each pulse");
    take_stepped_sweep(s, step, delay, duration);
  }
  s.minutes = range_sweep_minutes(p.input.input_number("How many minutes "));
}

void show_banner(Program& p) {
  const ProgramState& s = p.state;
  p.screen.set_color(31);
  p.screen.locate(12, 10);
  p.screen.print_text("Sweeping from ", Ending::stay);
  p.screen.print_number(s.sweep_begin, Ending::stay);
  p.screen.print_text(" to ", Ending::stay);
  p.screen.print_number(s.sweep_end, Ending::stay);
  p.screen.print_text(" cycles ", Ending::stay);
  p.screen.print_number(s.minutes, Ending::stay);
  p.screen.print_text(" times.", Ending::end_line);
  p.screen.set_color(15);
}

void sweep_tone(Program& p, RunClock& run, float j) {
  const ProgramState& s = p.state;
  enter_step(sweep_point, "range sweep tone");
  // Checked before the tone is queued. play_tone may then wait for the tone before it to end, and
  // a "/" typed during that wait is seen only at the next frequency's check.
  abort_check(p);
  const bool long_tone = s.step_seconds > per_tone_above_seconds;
  if (long_tone) {
    p.screen.locate(16, 1);
    p.screen.print_text("Frequency ", Ending::stay);
    p.screen.print_using("#####", j, Ending::stay);
    p.screen.print_text("  Duration ", Ending::stay);
    p.screen.print_number(s.step_seconds, Ending::stay);
    p.screen.print_text(" seconds", Ending::end_line);
  }
  // Only the tone is rounded, j keeps its fraction: from 100 in steps of 0.3 the tones are 100,
  // 100, 101 (from 100.6) and 101 (from 100.9).
  const std::int16_t tone_hz = round_to_int16(j);
  p.tones.play_tone(tone_hz, seconds_to_ticks(s.step_seconds));
  enter_step(after_tone_point, "range sweep minutes remaining");
  show_minutes_remaining(p, run, 18, 1);
  // The pause counts from when the tone was queued, not from its end: 0.1 s under a 0.5 s tone
  // adds no silence, while 2 s leaves about 1.5 s of it.
  if (long_tone) tone_pause(p, run.clock());
}

// One pass from the beginning towards the end, which with a negative step lies below.
bool sweep_pass(Program& p, RunClock& run) {
  enter_step(sweep_point, "range sweep pass");
  const float end = p.state.sweep_end;
  const float step = p.state.sweep_step;
  bool played = false;
  // The end is played only when a step lands on it: 100 to 250 by 100 plays 100 and 200. A step
  // that points away from the end plays nothing, and the false returned makes run_passes sleep.
  // The step must not be 0, which would leave j where it is; the questions turn 0 into the
  // continuous step.
  for (float j = p.state.sweep_begin; step > 0 ? j <= end : j >= end; j = checked(j + step)) {
    sweep_tone(p, run, j);
    played = true;
  }
  return played;
}

[[noreturn]] void end_screen(Program& p) {
  enter_step(after_tone_point, "range sweep end screen");
  p.screen.locate(12, 1);
  p.screen.print_text(std::string(end_screen_blank_columns, ' '), Ending::stay);
  p.screen.locate(23, 1);
  p.screen.print_text("All done.....", Ending::end_line);
  p.screen.set_color(31);
  p.screen.locate(23, 40);
  p.screen.print_text("Touch any key to return to menu.", Ending::stay);
  p.state.scratch_text = p.keys.wait_key();
  restart();
}

}  // namespace

bool is_sweep_begin(float answer) {
  return !(answer < lowest_begin);
}

bool is_sweep_end(float answer) {
  return !(answer < 0 || answer > highest_end);
}

// The pause needs no value here, because tones this short never reach tone_pause.
void take_continuous_sweep(ProgramState& s) {
  s.sweep_step = continuous_step;
  s.step_seconds = continuous_tone_seconds;
}

void take_stepped_sweep(ProgramState& s, float step, float delay, float duration) {
  s.sweep_step = step;
  s.pause_seconds = delay == 0 ? default_pause_seconds : delay;
  s.step_seconds = duration;
}

// A negative answer is kept: with -1 the elapsed minutes are already greater at the first test, so
// no pass is played.
float range_sweep_minutes(float answer) {
  return answer == 0 ? default_minutes : answer;
}

Point range_sweep(Program& p) {
  enter_step(sweep_point, "range sweep questions");
  ask_questions(p);
  play_range_sweep(p);
  end_screen(p);
}

void play_range_sweep(Program& p, const PassObserver& on_pass) {
  if (p.state.step_seconds < banner_below_seconds) show_banner(p);
  // Made after the banner, so that drawing it does not count towards the minutes.
  RunClock run(p);
  run_passes(
      p, run, [&p, &run] { return sweep_pass(p, run); }, on_pass);
}

}  // namespace zolt
