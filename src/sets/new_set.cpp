/*
 * Builds a set from typed entries in the program's own list and then writes that list to disk. The
 * name is settled first, then the list is emptied, so the entries of the set held before are gone
 * from memory even if the user aborts later. The recorded step names tell the error handler
 * whether a failure came from a question or from the write.
 */
#include "sets/new_set.h"

#include "sets/file_failures.h"
#include "sets/set_file.h"
#include "system/restart_or_end.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The name question is laid out with the set editor, the entries with the late steps.
constexpr int name_point = 333;
constexpr int entries_point = 112;

// is_new_set_question compares the recorded place with these two names, so each question must run
// under one of them.
constexpr std::string_view name_step = "new set name";
constexpr std::string_view entries_step = "new set entries";

constexpr std::size_t longest_set_name = 8;
constexpr float abort_answer = 1;
constexpr float finished_answer = 9;
constexpr float lowest_stored_frequency = 40;
constexpr float default_duration_seconds = 5;

void ask_name(Program& p) {
  do {
    p.screen.print_text("", Ending::end_line);
    p.screen.print_text("You will create a new .ZLT file.  It can be edited from within this",
                        Ending::end_line);
    p.screen.print_text("program or by any text editor.", Ending::end_line);
    p.screen.print_text("", Ending::end_line);
    p.state.new_name = p.input.input_text("Name of file to create");
  } while (p.state.new_name.size() > longest_set_name);
}

float ask_frequency(Program& p) {
  p.screen.print_text("Frequency # 1=ABORT", Ending::stay);
  p.screen.print_number(static_cast<float>(p.state.list.count() + 1), Ending::stay);
  return p.input.input_number("");
}

}  // namespace

Point new_set(Program& p) {
  enter_step(name_point, name_step);
  ask_name(p);
  FrequencyList& list = p.state.list;
  list.clear();
  p.screen.print_text("", Ending::end_line);
  p.screen.print_text("When finished, enter a 9 at frequency prompt", Ending::end_line);
  p.screen.print_text("Lowest usable frequency is 37 c.p.s.", Ending::end_line);

  enter_step(entries_point, entries_step);
  for (;;) {
    const float frequency = ask_frequency(p);
    // 1 and 9 are tested before the minimum: both are below 40 and would otherwise just be asked
    // again.
    if (frequency == abort_answer) restart();
    if (frequency == finished_answer) break;
    if (frequency < lowest_stored_frequency) continue;
    if (!list.append(frequency, 0)) {
      p.tones.beep();
      continue;
    }
    p.screen.print_text("Duration in seconds C/R=5", Ending::stay);
    // Entries count from 1, so count() is the index of the one just appended. It went in with
    // duration 0, and the answer is stored straight into the list.
    float& duration = list.entry(list.count()).dur;
    duration = p.input.input_number("");
    if (duration == 0) duration = default_duration_seconds;
  }
  // A step name of its own keeps a failed write from being taken for a question that ran out of
  // input.
  enter_step(entries_point, "new set write");
  const std::string name = p.state.new_name + std::string(set_extension);
  noting_failure(p, "save " + set_words(p, name), [&] { write_set(p.files, name, list); });
  return Point::set_menu;
}

bool is_new_set_question(const Place& place) {
  return place.step == name_step || place.step == entries_step;
}

}  // namespace zolt
