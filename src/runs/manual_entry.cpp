#include "runs/manual_entry.h"

#include "system/step_place.h"

namespace zolt {
namespace {

constexpr int kManualEntryLine = 220;

// The answer that ends the list, and the lowest frequency the tone device plays.
constexpr float kFinishedAnswer = 9.0f;
constexpr float kLowestFrequency = 37.0f;

constexpr float kDefaultDurationSeconds = 1.0f;

// Asks the frequency of entry `number`; the line input's "? " follows the text.
float ask_frequency(Program& p, float number) {
  p.screen.print_text("Enter frequency # ", Ending::stay);
  p.screen.print_number(number, Ending::stay);
  p.screen.print_text(" 9=Finished", Ending::stay);
  return p.input.input_number("");
}

}  // namespace

Point manual_entry(Program& p) {
  enter_step(kManualEntryLine, "manual entry");
  ProgramState& s = p.state;
  for (;;) {
    s.count = s.count + 1;
    const int n = static_cast<int>(s.count);
    float frequency = ask_frequency(p, s.count);
    // A full list takes no more entries: the frequency is asked again until it ends
    // the list or leaves for the menu.
    while (n > ProgramState::kMaxEntries && frequency != kFinishedAnswer &&
           !(frequency < kLowestFrequency)) {
      p.tones.beep();
      frequency = ask_frequency(p, s.count);
    }
    if (n <= ProgramState::kMaxEntries) {
      s.reserve_entry(n);
      s.freq[n] = frequency;
    }
    if (frequency == kFinishedAnswer) {
      s.count = s.count - 1;
      return Point::list_run;
    }
    if (frequency < kLowestFrequency) {
      p.tones.beep();
      s.count = s.count - 1;
      return Point::menu_display;
    }
    p.screen.print_text("Enter duration in seconds", Ending::stay);
    s.dur[n] = p.input.input_number("");
    if (s.dur[n] == 0) s.dur[n] = kDefaultDurationSeconds;
  }
}

}  // namespace zolt
