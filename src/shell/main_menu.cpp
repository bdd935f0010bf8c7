#include "shell/main_menu.h"

#include <array>
#include <string_view>

#include "system/restart_or_end.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// Rows 1 to 20 of the menu, each printed with a line end.
constexpr std::array<std::string_view, 20> menu_rows{
    "Zolt tone generator, written by the zolt developers",
    "Write to the zolt developers at zolt@example.org",
    "",
    "",
    "News, notes and new sets are on the project's pages at https://zolt.example.org/",
    "",
    "",
    "1 = Enter frequencies manually",
    "2 = Select a range of frequencies with steps or continuous sweep.",
    "3 = Use, define or modify a set of frequencies",
    "4 = Run a stored file",
    "",
    "Touching the / key will abort a session after tone finished.",
    "",
    "",
    "8 = The Zolt technology.  A brief explanation.",
    "9 = Help",
    "10 = Quit ",
    "",
    "",
};

}  // namespace

std::span<const std::string_view> main_menu_rows() {
  return menu_rows;
}

Point top_of_program(Program& p) {
  p.screen.set_color(14, 1);
  p.state.pause_seconds = 0.1f;
  p.screen.clear_screen();
  return Point::menu_display;
}

Point menu_display(Program& p) {
  enter_step(200, "menu display");
  p.screen.locate(1, 1);
  for (std::string_view row : menu_rows) p.screen.print_text(row, Ending::end_line);
  p.state.choice = p.input.input_number("Make selection and press ENTER ");

  // Compared exactly, in this order; any other answer redraws the menu.
  const float choice = p.state.choice;
  if (choice == 8) return Point::explanation_screens;
  if (choice == 10) quit();
  if (choice == 9) return Point::help_screens;
  if (choice == hand_over_answer) {
    // Not shown in the menu: the program "c" in the current folder takes over.
    enter_step(200, "hand-over");
    p.chain.chain_to("c");
  }
  if (choice == 2) return Point::range_sweep;
  if (choice == 3) return Point::set_menu;
  if (choice == 1) return Point::manual_entry;
  if (choice == 4) return Point::set_picker;
  restart();
}

}  // namespace zolt
