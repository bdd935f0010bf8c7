#include "sets/set_menu.h"

#include "sets/set_file.h"
#include "sets/set_listing.h"
#include "sets/upper_case.h"
#include "system/restart_or_end.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The set menu is laid out with the set viewer, the picker with the main menu.
constexpr int set_menu_point = 1;
constexpr int picker_point = 200;
constexpr int invalid_name_point = 112;

constexpr std::size_t longest_set_name = 8;

void print_lines(Program& p, std::initializer_list<std::string_view> lines) {
  for (std::string_view line : lines) p.screen.print_text(line, Ending::end_line);
}

}  // namespace

Point set_menu(Program& p) {
  enter_step(set_menu_point, "set menu");
  p.screen.set_color(14);
  p.screen.clear_screen();
  list_sets(p);
  print_lines(
      p, {"", "", "These are your audio files.", "To run or modify a file enter the name", ""});
  std::string& name = p.state.set_name;
  for (;;) {
    name = upper_case(p.input.input_text("To create a new file enter NEW  M=Menu"));
    if (name == "M") restart();
    if (name.size() <= longest_set_name) break;
  }
  if (name == "NEW") return Point::new_set;
  name += set_extension;
  trap_errors(p, Point::invalid_name_handler);
  return Point::set_viewer;
}

Point set_picker(Program& p) {
  enter_step(picker_point, "stored set picker");
  p.screen.clear_screen();
  p.screen.print_text("", Ending::end_line);
  list_sets(p);
  print_lines(p, {"", "", "These are your stored files.", ""});
  p.state.set_name =
      upper_case(p.input.input_text("Filename  A = abort")) + std::string(set_extension);
  if (p.state.set_name == "A.ZLT") restart();
  return Point::set_viewer;
}

Point invalid_name_handler(Program& p) {
  enter_step(invalid_name_point, "invalid-name handler");
  p.screen.clear_screen();
  // Only a save that has already failed can fail to close, and its error is the one
  // being handled: it is discarded quietly rather than reported a second time.
  p.files.close_all_files();
  p.screen.locate(10, 1);
  p.screen.print_text("You have entered an invalid name.", Ending::end_line);
  p.state.command_value = p.input.input_number("To try again hit ENTER ");
  return resume_at(p, Point::set_menu);
}

}  // namespace zolt
