/*
 * Shows the explanation and help pages in turn, each on a cleared screen with a key wait at its
 * foot. The screen is cleared before the first page, and page_break clears it for the next, so
 * print_rows can print without placing the cursor. page_break returns only when the reader goes
 * on, since "/" leaves through restart.
 */
#include "shell/information_screens.h"

#include <string_view>

#include "shell/information_pages.h"
#include "system/restart_or_end.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The pages and their page break are laid out after the runs, at this numbered point.
constexpr int information_point = 112;

constexpr std::string_view page_break_prompt = "Touch any key to continue or / for main menu";
constexpr std::string_view last_page_prompt = "To return to menu touch any key.";
constexpr int prompt_row = 24;
constexpr int last_page_prompt_column = 20;
constexpr int blinking_white = 23;
constexpr int blue = 1;

void print_rows(Program& p, PageRows rows) {
  for (std::string_view row : rows) p.screen.print_text(row, Ending::end_line);
}

}  // namespace

void page_break(Program& p) {
  PlaceScope place(information_point, "page break");
  p.screen.locate(prompt_row, 1);
  p.screen.print_text(page_break_prompt, Ending::stay);
  p.state.scratch_text = p.keys.wait_key();
  if (p.state.scratch_text == "/") restart();
  p.screen.clear_screen();
}

Point explanation_screens(Program& p) {
  enter_step(information_point, "explanation screens");
  p.screen.clear_screen();
  // The first page's last row stays open and is ended by an empty text.
  const PageRows first = explanation_page_1();
  // Prints rows 1 to 21 of the 22; on an empty page the subtraction would wrap round.
  print_rows(p, first.first(first.size() - 1));
  p.screen.print_text(first.back(), Ending::stay);
  p.screen.print_text("", Ending::end_line);
  page_break(p);
  print_rows(p, explanation_page_2());
  page_break(p);
  // restart does not come back, so no next point is returned here.
  restart();
}

Point help_screens(Program& p) {
  enter_step(information_point, "help screens");
  p.screen.clear_screen();
  print_rows(p, help_page_1());
  page_break(p);
  print_rows(p, help_page_2());
  p.screen.set_color(blinking_white, blue);
  p.screen.locate(prompt_row, last_page_prompt_column);
  p.screen.print_text(last_page_prompt, Ending::stay);
  p.state.scratch_text = p.keys.wait_key();
  restart();
}

}  // namespace zolt
