#include "runs/manual_entry.h"

#include "system/step_place.h"

namespace zolt {
namespace {

constexpr int manual_entry_point = 220;

// The answer that ends the list, and the lowest frequency the tone device plays.
constexpr float finished_answer = 9.0f;
constexpr float lowest_frequency = 37.0f;

constexpr float default_duration_seconds = 1.0f;

// Asks the frequency of entry `number`; the line input's "? " follows the text.
float ask_frequency(Program& p, float number) {
  p.screen.print_text("Enter frequency # ", Ending::stay);
  p.screen.print_number(number, Ending::stay);
  p.screen.print_text(" 9=Finished", Ending::stay);
  return p.input.input_number("");
}

}  // namespace

bool is_new_entry(float frequency) {
  return frequency != finished_answer && !(frequency < lowest_frequency);
}

float entry_duration(float answer) {
  return answer == 0 ? default_duration_seconds : answer;
}

Point manual_entry(Program& p) {
  enter_step(manual_entry_point, "manual entry");
  FrequencyList& list = p.state.list;
  for (;;) {
    const auto number = static_cast<float>(list.count() + 1);
    float frequency = ask_frequency(p, number);
    // A full list takes no more entries: the frequency is asked again under the same
    // number until it ends the list or leaves for the menu.
    while (is_new_entry(frequency) && !list.append(frequency, 0)) {
      p.tones.beep();
      frequency = ask_frequency(p, number);
    }
    if (frequency == finished_answer) return Point::list_run;
    if (frequency < lowest_frequency) {
      p.tones.beep();
      return Point::menu_display;
    }
    p.screen.print_text("Enter duration in seconds", Ending::stay);
    float& duration = list.entry(list.count()).dur;
    duration = entry_duration(p.input.input_number(""));
  }
}

}  // namespace zolt
