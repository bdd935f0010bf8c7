/*
 * Keeps the cells, colours and cursor of the text screen and carries out the print operations on
 * them. Printed bytes go through emit, which acts on control codes and hands the rest to
 * write_char; write_char and line_end do the wrapping and scrolling. These helpers change the
 * model without showing it, and the public operations call refresh once at the end, so the
 * attached view is given a finished operation rather than its steps.
 */
#include "console/text_screen.h"

#include <algorithm>

#include <string>

#include "console/number_format.h"
#include "console/screen_view.h"
#include "system/runtime_error.h"

namespace zolt {

namespace {

// Column 81, one past the last cell: no cell may be written while the cursor stands here, so
// write_char wraps first.
constexpr int line_full = TextScreen::screen_columns + 1;
constexpr int zone_width = 14;
constexpr int tab_width = 8;

// The control codes that put_char carries out instead of writing their glyph.
namespace control {
constexpr std::uint8_t bell = 7;
constexpr std::uint8_t tab = 9;
constexpr std::uint8_t line_feed = 10;
constexpr std::uint8_t home = 11;
constexpr std::uint8_t form_feed = 12;
constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t right = 28;
constexpr std::uint8_t left = 29;
constexpr std::uint8_t up = 30;
constexpr std::uint8_t down = 31;
}  // namespace control

}  // namespace

TextScreen::TextScreen() {
  for (int r = 1; r <= screen_rows; ++r) blank_row(r);
}

void TextScreen::clear_screen() {
  clear_cells();
  refresh();
}

void TextScreen::locate(int row, int column) {
  if (row < 1 || row > screen_rows || column < 1 || column > screen_columns) {
    raise_error(error::illegal_function_call);
  }
  row_ = row;
  column_ = column;
  refresh();
}

void TextScreen::locate_line_full(int row) {
  row_ = std::clamp(row, 1, screen_rows);
  column_ = screen_columns + 1;
  refresh();
}

void TextScreen::set_color(int foreground) {
  set_color(foreground, background_);
}

void TextScreen::set_color(int foreground, int background) {
  if (foreground < 0 || foreground > 31 || background < 0 || background > 15) {
    raise_error(error::illegal_function_call);
  }
  // Only cells written or blanked from now on take the new colours; those already on the screen
  // keep theirs.
  foreground_ = foreground;
  background_ = background;
  refresh();
}

void TextScreen::print_text(std::string_view text, Ending ending) {
  fit(text.size());
  for (char c : text) emit(static_cast<std::uint8_t>(c));
  apply(ending);
  refresh();
}

void TextScreen::print_number(float value, Ending ending) {
  // The space after the number is part of the item, so it counts when fit decides whether the
  // number still has room on the row.
  const std::string item = format_free(value) + ' ';
  fit(item.size());
  for (char c : item) emit(static_cast<std::uint8_t>(c));
  apply(ending);
  refresh();
}

void TextScreen::print_using(std::string_view picture, float value, Ending ending) {
  // Formatted before anything is written, so that a bad picture prints nothing.
  const std::string field = format_picture(picture, value);
  // There is no fit here, unlike print_text and print_number: a field too long for the row breaks
  // at column 80 and goes on in the next.
  for (char c : field) emit(static_cast<std::uint8_t>(c));
  apply(ending);
  refresh();
}

void TextScreen::put_char(std::uint8_t code) {
  emit(code);
  refresh();
}

void TextScreen::new_line() {
  line_end();
  refresh();
}

void TextScreen::put_text(std::string_view text) {
  for (char c : text) emit(static_cast<std::uint8_t>(c));
  refresh();
}

void TextScreen::put_glyph(std::uint8_t code) {
  // Goes past emit, so code 7 or 13 is stored as a glyph instead of ringing the bell or ending the
  // line.
  write_char(code);
  refresh();
}

void TextScreen::show_cursor(CursorShape shape) {
  cursor_visible_ = true;
  cursor_shape_ = shape;
  refresh();
}

void TextScreen::hide_cursor() {
  cursor_visible_ = false;
  refresh();
}

void TextScreen::attach(ScreenView* view) {
  // The view is only pointed to, not owned: it must be detached with nullptr before it is
  // destroyed. Attaching shows the current screen at once.
  view_ = view;
  refresh();
}

std::string TextScreen::row_text(int row) const {
  std::string text;
  text.reserve(screen_columns);
  for (const Cell& c : cells_[row - 1]) text.push_back(static_cast<char>(c.code));
  return text;
}

void TextScreen::emit(std::uint8_t code) {
  switch (code) {
    case control::bell:
      if (bell_) bell_();
      return;
    case control::tab:
      // At least one space is written, so a tab on a stop moves to the next one: column 1 goes to
      // 9, and 9 to 17. From column 73 it fills the row and stops in the line-full state, since 80
      // is a multiple of 8.
      do {
        write_char(' ');
      } while ((column_ - 1) % tab_width != 0);
      return;
    case control::line_feed:
    case control::carriage_return:
      line_end();
      return;
    case control::home:
      row_ = 1;
      column_ = 1;
      return;
    case control::form_feed:
      clear_cells();
      return;
    case control::right:
    case control::left:
    case control::up:
    case control::down:
      move_cursor(code);
      return;
    default:
      write_char(code);
  }
}

void TextScreen::move_cursor(std::uint8_t code) {
  // Row 25 lies outside the window: up leads back into it, down and right stay put.
  switch (code) {
    case control::right:
      // In the line-full state this takes the second branch and goes to column 1 of the next row;
      // at the end of row 24 the cursor stays where it is.
      if (column_ < screen_columns) {
        ++column_;
      } else if (row_ < window_bottom) {
        ++row_;
        column_ = 1;
      }
      return;
    case control::left:
      if (column_ > 1) {
        --column_;
      } else if (row_ > 1) {
        --row_;
        column_ = screen_columns;
      }
      return;
    case control::up:
      if (row_ > 1) --row_;
      if (row_ > window_bottom) row_ = window_bottom;
      break;
    case control::down:
      if (row_ < window_bottom) ++row_;
      break;
  }
  // A vertical move ends the line-full state: the cursor stands on column 80.
  if (column_ == line_full) column_ = screen_columns;
}

void TextScreen::write_char(std::uint8_t code) {
  // The wrap waits for the next character, so filling column 80 of row 24 does not scroll the
  // screen until something more is written.
  if (column_ == line_full) line_end();
  cells_[row_ - 1][column_ - 1] = Cell{code, current_attribute()};
  ++column_;
}

void TextScreen::line_end() {
  column_ = 1;
  // Row 25 is caught here too: a line ended there scrolls the window and continues on row 24,
  // leaving the text of row 25 in place.
  if (row_ >= window_bottom) {
    row_ = window_bottom;
    scroll_window();
  } else {
    ++row_;
  }
}

void TextScreen::next_zone() {
  const int used = column_ - 1;
  // With 5 columns used, 9 blanks lead to column 15; with 14 used, a full 14 lead to column 29.
  // With 56 used, 14 blanks and a zone need 28 columns but only 24 are left, so the line ends
  // instead. The last zone to start an item is therefore the one at column 57.
  const int blanks = zone_width - used % zone_width;
  // A zone starts an item only with a whole zone's width left on the row.
  if (blanks + zone_width <= screen_columns - used) {
    for (int i = 0; i < blanks; ++i) write_char(' ');
  } else {
    line_end();
  }
}

void TextScreen::apply(Ending ending) {
  switch (ending) {
    case Ending::end_line:
      line_end();
      break;
    case Ending::stay:
      break;
    case Ending::next_zone:
      next_zone();
      break;
  }
}

void TextScreen::fit(std::size_t length) {
  const auto left_on_row = static_cast<std::size_t>(line_full - column_);
  // At column 71 there are 10 cells left, so an item of 11 starts on the next row. At column 1 a
  // new row would give no more room and leave an empty one behind, so a longer item just wraps in
  // write_char.
  if (length > left_on_row && column_ != 1) line_end();
}

void TextScreen::scroll_window() {
  // Copied from the top down, so each row is read before it is overwritten; row 25 is not touched.
  for (int r = 1; r < window_bottom; ++r) cells_[r - 1] = cells_[r];
  blank_row(window_bottom);
}

void TextScreen::blank_row(int row) {
  cells_[row - 1].fill(Cell{' ', current_attribute()});
}

void TextScreen::clear_cells() {
  for (int r = 1; r <= screen_rows; ++r) blank_row(r);
  row_ = 1;
  column_ = 1;
}

Attribute TextScreen::current_attribute() const {
  // Foreground 20 becomes colour 4 with blink, and background 12 becomes 4: the upper eight
  // backgrounds fold onto the lower eight.
  return Attribute{static_cast<std::uint8_t>(foreground_ % 16),
                   static_cast<std::uint8_t>(background_ % 8), foreground_ >= 16};
}

void TextScreen::refresh() {
  if (view_ != nullptr) view_->show(*this);
}

}  // namespace zolt
