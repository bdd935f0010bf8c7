/*
 * Loads the set named in set_name into the shared frequency list, shows it and acts on the answer
 * typed below it. set_viewer fills the list and passes control to command_list, which relies on
 * that list and on set_name. The answer leads to a run, the set menu, the viewer again or
 * edit_entry, with the chosen entry number left in command_value. read_set does the same loading
 * with nothing printed.
 */
#include "sets/set_viewer.h"

#include "console/number_parse.h"
#include "sets/file_failures.h"
#include "sets/set_editor.h"
#include "sets/set_file.h"
#include "sets/upper_case.h"
#include "system/restart_or_end.h"
#include "system/single_real.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The viewer up to its reading is laid out with the set menu; its commands follow.
constexpr int viewer_point = 1;
constexpr int command_list_point = 20;

// The command numbers are compared exactly and before the entry range, so 98 and 99 would start a
// run even in a list with that many entries.
constexpr float run_command = 99;
constexpr float pulsed_run_command = 98;
constexpr float restart_command = 8888;
constexpr float delete_confirmation = 9999;
// Values up to this round to entry 0 or below, halves to even.
constexpr float highest_below_entry_1 = 0.5f;

void print_entry(Program& p, int number) {
  const FrequencyEntry& entry = p.state.list.entry(number);
  p.screen.print_number(static_cast<float>(number), Ending::next_zone);
  p.screen.print_number(entry.freq, Ending::next_zone);
  p.screen.print_number(entry.dur, Ending::end_line);
}

void print_commands(Program& p) {
  p.screen.print_text("To execute these audio tones enter 99. ", Ending::end_line);
  p.screen.print_text("To execute as pulsed output enter 98.", Ending::end_line);
  p.screen.print_text("To modify enter the number between 1 and", Ending::stay);
  p.screen.print_number(static_cast<float>(p.state.list.count()), Ending::end_line);
  p.screen.print_text("", Ending::end_line);
  p.screen.print_text("M = Back to menu", Ending::end_line);
  p.screen.print_text("D = delete this file", Ending::end_line);
}

// Deletes on exactly 9999 and otherwise leaves the file alone; command_list goes on to the set
// menu either way, where the sets are listed afresh.
void delete_set(Program& p) {
  p.tones.beep();
  p.screen.set_color(31);
  p.screen.print_text("               WARNING....you are about to delete this file. ",
                      Ending::end_line);
  p.screen.set_color(15);
  p.state.command_value = p.input.input_number("If OK enter 9999 otherwise just hit ENTER");
  // set_name has just been opened, so it holds no wildcard and means this one set.
  if (p.state.command_value != delete_confirmation) return;
  noting_failure(p, "delete " + set_words(p, p.state.set_name),
                 [&p] { p.files.delete_file(p.state.set_name); });
}

// read_next_entry; a failure is noted with its reason, or with the line of the entry
// that is not a frequency and a duration.
bool read_entry_noting_failure(Program& p, const std::string& doing) {
  // Taken before the read, which may have moved past the bad entry by the time it fails.
  const int line = p.files.line_number(set_file_number);
  try {
    return read_next_entry(p.files, p.state.list);
  } catch (const RuntimeError& failure) {
    if (failure.system_error() != 0) {
      p.notes.note_system_failure(doing, failure);
    } else if (failure.number() == error::out_of_memory) {
      p.notes.note(doing, "line " + std::to_string(line) + ": more entries than a set holds");
    } else {
      p.notes.note(doing, "line " + std::to_string(line) + ": " +
                              std::string(error_message(failure.number())));
    }
    // The same error goes on after the note, so the trap still gets the original number.
    throw;
  }
}

// With 5 entries, 0.6 passes and later rounds to 1, 5 passes, and 5.2 is refused although it would
// round to 5.
bool is_entry_number(float value, int count) {
  return value > highest_below_entry_1 && !(value > static_cast<float>(count));
}

}  // namespace

Point set_viewer(Program& p) {
  enter_step(viewer_point, "set viewer");
  FrequencyList& list = p.state.list;
  // The list is shared and reading adds to its end, so entries of an earlier set would otherwise
  // stay in front.
  list.clear();
  p.screen.clear_screen();
  const std::string doing = "read " + set_words(p, p.state.set_name);
  noting_failure(p, doing, [&p] { open_set(p.files, p.state.set_name); });
  p.screen.print_text("This is your file named ", Ending::stay);
  p.screen.print_text(p.state.set_name, Ending::end_line);
  p.screen.print_text("Number", Ending::next_zone);
  p.screen.print_text("Freq.   Duration in seconds", Ending::end_line);
  p.screen.print_text("", Ending::end_line);
  while (read_entry_noting_failure(p, doing)) print_entry(p, list.count());
  p.screen.print_text("", Ending::end_line);
  // Closed before the command list waits, since D deletes this file and a refused answer comes
  // back to open it again.
  p.files.close_all();
  return Point::command_list;
}

void read_set(Program& p) {
  enter_step(viewer_point, "set viewer");
  FrequencyList& list = p.state.list;
  list.clear();
  open_set(p.files, p.state.set_name);
  while (read_next_entry(p.files, list)) {
  }
  p.files.close_all();
}

Point command_list(Program& p) {
  enter_step(command_list_point, "set viewer command list");
  print_commands(p);
  ProgramState& state = p.state;
  state.command = upper_case(p.input.input_text("To add one frequency hit ENTER"));
  if (state.command == "M") return Point::set_menu;
  state.command_value = to_single(number_from_text(state.command));
  const float value = state.command_value;
  if (value == run_command) return Point::list_run;
  if (value == pulsed_run_command) return Point::pulsed_run;
  if (value == restart_command) restart();
  // D reads as the number 0, which means add an entry, so this test must stand above the zero
  // test.
  if (state.command == "D") {
    delete_set(p);
    return Point::set_menu;
  }
  FrequencyList& list = state.list;
  if (value != 0 && !is_entry_number(value, list.count())) {
    p.tones.beep();
    return Point::set_viewer;
  }
  if (value == 0) {
    if (!list.append(0, 0)) {
      p.tones.beep();
      return Point::set_viewer;
    }
    // The new entry's number replaces the 0 typed, so adding can go on like changing: with 5
    // entries, ENTER appends entry 6 and command_value becomes 6.
    state.command_value = static_cast<float>(list.count());
    p.screen.print_text("You will add a frequency to # ", Ending::stay);
    p.screen.print_number(state.command_value, Ending::end_line);
  } else {
    p.screen.print_text("You will change # ", Ending::stay);
    p.screen.print_number(state.command_value, Ending::end_line);
  }
  return edit_entry(p);
}

}  // namespace zolt
