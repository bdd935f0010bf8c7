#pragma once
// The range sweep: every frequency from a beginning to an end in equal steps, with a
// chosen tone length and pause, or continuously in 1-cycle steps of 1/90 s, over and
// over for the requested minutes.

#include "program/program.h"
#include "runs/run_pacing.h"

namespace zolt {

// Asks the range, the step and (for a stepped sweep) the delay and the duration, then
// the minutes, and sweeps until they are over; then its end screen. Never returns
// normally: it ends by restart (end screen or abort) or by a run-time error.
Point range_sweep(Program& p);

// The answer rules of the questions. A beginning below 37 is asked again, and an end
// below 0 or above 32767 (the end is not compared with the beginning).
bool is_sweep_begin(float answer);
bool is_sweep_end(float answer);
// A step of 0: the continuous sweep, 1 cycle a tone of 1/90 s, the pause left as it is
// (its delay and duration are not asked).
void take_continuous_sweep(ProgramState& s);
// Any other step: that step, the delay as the pause (0 is 0.1 s) and the duration as
// each tone's length in seconds.
void take_stepped_sweep(ProgramState& s, float step, float delay, float duration);
// The minutes: 0 is 1.
float range_sweep_minutes(float answer);

// The sweep after its questions, from sweep_begin, sweep_end, sweep_step, step_seconds,
// pause_seconds and minutes filled: the banner for tones shorter than 0.04 s, then the
// passes until the minutes are over. Returns where the end screen follows, the last
// tones still queued; ends by restart on an abort, or by a run-time error.
void play_range_sweep(Program& p, const PassObserver& on_pass = {});

}  // namespace zolt
