#include "runs/list_run.h"

#include <cmath>

#include "runs/run_pacing.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

constexpr int list_run_point = 400;
// The status line is laid out with the program's late subroutines.
constexpr int status_line_point = 112;

constexpr float percent = 100.0f;

// floor(frequency * factor): the product of two singles is exact in double precision,
// so it is floored before any rounding to single can move it across an integer.
float floored_product(float frequency, float factor) {
  return to_single(std::floor(static_cast<double>(frequency) * static_cast<double>(factor)));
}

// The frequency just played and the entry's whole duration, on row 11.
void status_line(Program& p, float frequency, float duration_seconds) {
  PlaceScope place(status_line_point, "list run status line");
  p.screen.locate(11, 1);
  p.screen.print_using("####", frequency, Ending::stay);
  p.screen.print_using("#####", duration_seconds, Ending::end_line);
}

void play_band(Program& p, float frequency, float duration_seconds) {
  const Band band = band_around(frequency, duration_seconds, p.state.sweep_percent);
  const float step_ticks = seconds_to_ticks(band.step_seconds);
  for (float k = band.lo; k <= band.hi; k = k + 1.0f) {
    p.tones.play_tone(round_to_int16(k), step_ticks);
    status_line(p, k, duration_seconds);
  }
}

void play_entry(Program& p, int j) {
  const FrequencyEntry& entry = p.state.list.entry(j);
  const float frequency = entry.freq;
  const float duration_seconds = entry.dur;
  if (p.state.sweep_percent > 0) {
    play_band(p, frequency, duration_seconds);
    return;
  }
  const std::int16_t tone_hz = round_to_int16(frequency);
  p.tones.play_tone(tone_hz, seconds_to_ticks(duration_seconds));
  status_line(p, frequency, duration_seconds);
}

bool play_pass(Program& p, RunClock& run) {
  const int n = p.state.list.count();
  for (int j = 1; j <= n; ++j) {
    p.screen.set_color(15);
    abort_check(p);
    enter_step(list_run_point, "list run tone");
    play_entry(p, j);
    enter_step(list_run_point, "list run minutes remaining");
    show_minutes_remaining(p, run, 11, 15);
    tone_pause(p, run.clock());
  }
  return n >= 1;
}

}  // namespace

Band band_around(float frequency, float duration_seconds, float sweep_percent) {
  // Each factor is worked out at higher precision and rounded once, when it is stored:
  // rounding the percentage's fraction first would move some bands by a tone (9 % of
  // 100 would start at 90).
  const long double fraction = static_cast<long double>(sweep_percent) / percent;
  const float up = checked(static_cast<float>(1.0L + fraction));
  const float down = checked(static_cast<float>(1.0L - fraction));
  Band band;
  band.hi = floored_product(frequency, up);
  band.lo = floored_product(frequency, down);
  band.step_seconds = divide(duration_seconds, checked(band.hi - band.lo));
  return band;
}

Point list_run(Program& p) {
  enter_step(list_run_point, "list run questions");
  p.screen.clear_screen();
  p.screen.locate(3, 1);
  p.state.minutes = p.input.input_number("How many minutes ");
  p.state.sweep_percent =
      p.input.input_number("What % of each frequency do you want to sweep C/R=0 ");
  play_list_run(p);
  finish_screen(p);
}

void play_list_run(Program& p, const PassObserver& on_pass) {
  p.screen.locate(8, 1);
  p.screen.set_color(31);
  p.screen.print_text("Outputting frequencies.  To abort touch the / key.", Ending::end_line);
  p.screen.set_color(14);
  p.screen.locate(10, 1);
  p.screen.print_text(" CPS  Sec.", Ending::end_line);

  RunClock run(p);
  run_passes(
      p, run, [&p, &run] { return play_pass(p, run); }, on_pass);
}

}  // namespace zolt
