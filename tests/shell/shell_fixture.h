#pragma once
// A program over the real screen model and line input, scripted keys, and tones and a
// clock that only count what is asked of them.

#include <string>
#include <vector>

#include "console/line_input.h"
#include "console/text_screen.h"
#include "shell/program.h"
#include "shell/program_ending.h"
#include "support/scripted_keys.h"

namespace zolt::testing {

class CountingTones : public ToneDevice {
 public:
  void play_tone(std::int16_t, float) override { ++played; }
  void beep() override { ++beeps; }
  void silence_tones() override { ++silenced; }
  int played = 0, beeps = 0, silenced = 0;
};

class StillClock : public DayClock {
 public:
  float clock_seconds() override { return 0; }
  void sleep_seconds(double) override {}
};

struct ShellFixture {
  explicit ShellFixture(bool console = true) : keys(console) {
    link.stdin_is_console = console;
    link.stdout_is_console = console;
  }

  ScriptedKeys keys;
  TextScreen screen;
  CountingTones tones;
  StillClock clock;
  LineInput input{screen, keys, [this] { tones.beep(); }};
  Keyboard keyboard{keys};
  ErrorTrap trap;
  ProgramState state;
  Program program{state, screen, input, tones, clock, keyboard, trap};
  std::string written;
  ConsoleLink link{keys, true, true, [this](std::string_view text) { written += text; }};

  // Row `row` of the screen without its trailing blanks.
  std::string row(int row) const {
    std::string text = screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
};

}  // namespace zolt::testing
