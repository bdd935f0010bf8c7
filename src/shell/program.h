#pragma once
// What every activity works on: the one ProgramState and the services.

#include "console/line_input.h"
#include "console/text_screen.h"
#include "shell/program_state.h"
#include "sound/day_clock.h"
#include "sound/keyboard.h"
#include "sound/tone_device.h"
#include "system/error_trap.h"

namespace zolt {

struct Program {
  ProgramState& state;
  TextScreen& screen;
  LineInput& input;
  ToneDevice& tones;
  DayClock& clock;
  Keyboard& keys;
  ErrorTrap& trap;
};

}  // namespace zolt
