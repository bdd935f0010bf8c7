#pragma once
// The one place that knows which activity runs at which named point.

#include "program/program.h"

namespace zolt {

// Runs the activity at `point` and returns the point it goes to next.
Point run_point(Point point, Program& p);

}  // namespace zolt
