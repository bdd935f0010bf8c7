/*
 * Changes one list entry in place, shows the result and saves the whole list if the user confirms.
 * The answers go straight into the list, so they are there before the confirmation is asked.
 * command_value first selects the entry and later holds the confirmation, which fixes the order of
 * the steps.
 */
#include "sets/set_editor.h"

#include "sets/file_failures.h"
#include "sets/set_file.h"
#include "system/restart_or_end.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

constexpr int editor_point = 333;

constexpr float abort_answer = 9;
constexpr float lowest_stored_frequency = 40;
constexpr float confirm_answer = 1;

void ask_frequency(Program& p, FrequencyEntry& entry) {
  for (;;) {
    entry.freq = p.input.input_number("New frequency min=40 (9=abort)");
    // 9 is tested first, as it is below the minimum and would otherwise be refused with the beep.
    if (entry.freq == abort_answer) restart();
    if (!(entry.freq < lowest_stored_frequency)) return;
    p.tones.beep();
  }
}

void show_new_data(Program& p, const FrequencyEntry& entry) {
  p.screen.print_text("The new data for # ", Ending::stay);
  p.screen.print_number(p.state.command_value, Ending::stay);
  p.screen.print_text(" will be ", Ending::stay);
  p.screen.print_number(entry.freq, Ending::stay);
  p.screen.print_text(" cps for ", Ending::stay);
  p.screen.print_number(entry.dur, Ending::stay);
  p.screen.print_text(" seconds.", Ending::end_line);
}

}  // namespace

Point edit_entry(Program& p) {
  enter_step(editor_point, "set editor");
  // A reference into the list, not a copy. A command_value of 2.5 selects entry 2.
  FrequencyEntry& entry = p.state.list.entry(round_to_int32(p.state.command_value));
  ask_frequency(p, entry);
  entry.dur = p.input.input_number("New duration in seconds ");
  // Must come before the next question, which overwrites the command_value printed here as the
  // entry's number.
  show_new_data(p, entry);
  p.state.command_value = p.input.input_number("If OK enter a 1.  To redo, enter a 9 ");
  if (p.state.command_value != confirm_answer) return Point::command_list;
  enter_step(editor_point, "set editor save");
  noting_failure(p, "save " + set_words(p, p.state.set_name),
                 [&p] { write_set(p.files, p.state.set_name, p.state.list); });
  return Point::set_viewer;
}

}  // namespace zolt
