#pragma once
// The range sweep: every frequency from a beginning to an end in equal steps, with a
// chosen tone length and pause, or continuously in 1-cycle steps of 1/90 s, over and
// over for the requested minutes.

#include "program/program.h"

namespace zolt {

// Asks the range, the step and (for a stepped sweep) the delay and the duration, then
// the minutes, and sweeps until they are over; then its end screen. Never returns
// normally: it ends by restart (end screen or abort) or by a run-time error.
Point range_sweep(Program& p);

}  // namespace zolt
