#pragma once
// The list run: the frequency list played entry after entry for the requested minutes,
// each entry as one tone, or as a sweep over a band of plus and minus a percentage
// around its frequency.

#include "program/program.h"
#include "runs/run_pacing.h"

namespace zolt {

// The band swept around one entry: the whole frequencies lo to hi, each played for
// step_seconds, so the band lasts duration times (hi - lo + 1) / (hi - lo).
struct Band {
  float lo = 0;
  float hi = 0;
  float step_seconds = 0;
};

// The band of `sweep_percent` around `frequency`: up = 1 + percent/100 and down =
// 1 - percent/100 in single precision; hi and lo are the floors of frequency times up
// and times down, each product taken exactly from the two singles. Error 11 when hi
// equals lo (the band has no width), error 6 when a result is too large.
Band band_around(float frequency, float duration_seconds, float sweep_percent);

// Asks the minutes and the sweep percentage, shows the run's header and plays the list
// until the minutes are over; then the finish screen. Never returns normally: it ends
// by restart (finish screen or abort) or by a run-time error.
Point list_run(Program& p);

// The run after its questions, from the list, minutes and sweep_percent as they are
// (minutes 0: one pass; a percentage of 0 or below: no band): the header, then the
// passes until the minutes are over. Returns where the finish screen follows, the
// run's last tones still queued; ends by restart on an abort, or by a run-time error.
void play_list_run(Program& p, const PassObserver& on_pass = {});

}  // namespace zolt
