#pragma once
// What the tone runs share: the run's clock and the test of its length between passes,
// the minutes remaining, the abort check, the pause after a tone and the finish screen.
//
// play_tone returns as soon as a tone is queued and the next play_tone waits for it to
// end, so everything a run does after queuing a tone (its status line, the pause, the
// next abort check) happens while that tone sounds; tones longer than that work follow
// one another without a gap.

#include <functional>

#include "program/program.h"
#include "runs/elapsed_clock.h"

namespace zolt {

// Tone lengths are clock ticks: seconds times 18 (not 18.2), milliseconds over 55.555.
inline constexpr float ticks_per_second = 18.0f;
inline constexpr float milliseconds_per_tick = 55.555f;

// `seconds` in clock ticks, unrounded; error 6 when the product overflows.
float seconds_to_ticks(float seconds);
// `milliseconds` in clock ticks, unrounded; error 6 when the quotient overflows.
float milliseconds_to_ticks(float milliseconds);

// The time of one run, measured on the monotonic clock. Made once the run's questions
// are answered and its header is shown: it keeps the time of day in run_start, and
// measures the run from the monotonic reading it takes then.
class RunClock {
 public:
  explicit RunClock(Program& p);

  // Seconds since the run started, at this moment.
  float elapsed_seconds();
  // The clock every wait of the run measures with, so it sees each of the run's readings.
  ElapsedClock& clock() { return clock_; }

 private:
  ElapsedClock clock_;
  ClockMark start_;
};

// Told as each pass begins, for a run shown elsewhere than on the screen (a headless
// run's progress); empty: no one is told.
using PassObserver = std::function<void()>;

// Plays passes while the run's minutes are not over: before each pass, the elapsed
// minutes are compared with `minutes`, and a pass that has started always plays to its
// end. `pass` returns whether it went through any tone; after a pass with none the loop
// sleeps a clock hundredth, so an empty list waits out its minutes without spinning.
// `on_pass` is told before each pass is played.
void run_passes(Program& p, RunClock& run, const std::function<bool()>& pass,
                const PassObserver& on_pass = {});

// minutes minus the minutes elapsed since the run started, read now.
float minutes_remaining(Program& p, RunClock& run);

// At `row`, `column` in yellow: "There are ", the minutes remaining through "###.#",
// " minutes remaining ", the cursor left after it.
void show_minutes_remaining(Program& p, RunClock& run, int row, int column);

// Looks at the keyboard once without waiting: "/" restarts the program at once; any
// other key is consumed and ignored.
void abort_check(Program& p);

// Waits until pause_seconds have passed on the monotonic clock; reads no key.
void tone_pause(Program& p, ElapsedClock& clock);

// The end of the list run and the pulsed run: rows 5 and 10 blanked, the finished
// message on row 23, a key, then restart.
[[noreturn]] void finish_screen(Program& p);

}  // namespace zolt
