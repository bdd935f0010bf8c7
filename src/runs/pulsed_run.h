#pragma once
// The pulsed run: the frequency list played as bursts of one fixed length, one burst per
// entry, a quarter of a second or more apart, over and over for the requested minutes.
// The entries' own durations are shown but not played.

#include "program/program.h"

namespace zolt {

// Asks the minutes (0 is 1) and the burst length in milliseconds (0 is 500, above 999
// asked again), switches error trapping off, shows the header and pulses the list until
// the minutes are over; then the finish screen. Never returns normally: it ends by
// restart (finish screen or abort) or by a run-time error, which from the header on is
// always reported and ends the program.
Point pulsed_run(Program& p);

}  // namespace zolt
