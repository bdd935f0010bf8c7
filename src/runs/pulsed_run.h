#pragma once
// The pulsed run: the frequency list played as bursts of one fixed length, one burst per
// entry, a quarter of a second or more apart, over and over for the requested minutes.
// The entries' own durations are shown but not played.

#include "program/program.h"
#include "runs/run_pacing.h"

namespace zolt {

// Asks the minutes (0 is 1) and the burst length in milliseconds (0 is 500, above 999
// asked again), switches error trapping off, shows the header and pulses the list until
// the minutes are over; then the finish screen. Never returns normally: it ends by
// restart (finish screen or abort) or by a run-time error, which from the header on is
// always reported and ends the program.
Point pulsed_run(Program& p);

// The answer rules of the questions: the minutes (0 is 1), whether a pulse length is
// taken (above 999 it is asked again; a negative one is taken, and refused by play_tone)
// and the length it stands for (0 is 500).
float pulsed_run_minutes(float answer);
bool is_pulse_length(float answer);
float pulse_milliseconds(float answer);

// The run after its questions, from the list, minutes and pulse_ticks (in milliseconds,
// as answered) filled: trapping switched off, the header, pulse_ticks made clock ticks,
// then the passes until the minutes are over. Returns where the finish screen follows,
// the last burst still queued; ends by restart on an abort, or by a run-time error.
void play_pulsed_run(Program& p, const PassObserver& on_pass = {});

}  // namespace zolt
