/*
 * Maps each index of the typed line to a screen cell counted from the answer's start, and rewrites
 * cells from the first difference on. Drawing and cursor placement both go through seek(), which
 * lowers start_row_ when it scrolls, so positions worked out before a seek may be out of date
 * after it.
 */
#include "console/answer_area.h"

#include <algorithm>

namespace zolt {

namespace {

constexpr int screen_columns = TextScreen::screen_columns;
constexpr int window_bottom = TextScreen::window_bottom;
constexpr int bottom_row = TextScreen::screen_rows;

}  // namespace

AnswerArea::AnswerArea(TextScreen& screen)
    : screen_(screen), start_row_(screen.row()), start_column_(screen.column()) {}

AnswerArea::~AnswerArea() {
  screen_.hide_cursor();
}

void AnswerArea::show(std::string_view line, std::size_t cursor, CursorShape shape) {
  const auto differ = std::mismatch(line.begin(), line.end(), shown_.begin(), shown_.end());
  const auto first = static_cast<std::size_t>(differ.first - line.begin());
  const std::size_t last = std::max(line.size(), shown_.size());
  // Hidden while cells are written, so the terminal never shows it passing over them.
  if (first < last) screen_.hide_cursor();
  // Cells go in rising order, as the scrolling in seek() requires; once one cannot be shown, no
  // later one can.
  for (std::size_t i = first; i < last; ++i) {
    if (!seek(i)) break;
    screen_.put_glyph(i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' ');
  }
  // Stored before the cursor is placed, because place_cursor() compares the index with the new
  // length.
  shown_ = line;
  if (!place_cursor(cursor)) screen_.locate(bottom_row, screen_columns);
  screen_.show_cursor(shape);
}

void AnswerArea::leave_cursor_at(std::size_t cursor) {
  screen_.hide_cursor();
  if (!place_cursor(cursor)) screen_.locate(bottom_row, screen_columns);
}

void AnswerArea::finish() {
  screen_.hide_cursor();
  int last_row = start_row_;
  if (!shown_.empty()) last_row = std::min(position_of(shown_.size() - 1).row, bottom_row);
  screen_.locate(last_row, 1);
  screen_.new_line();
}

AnswerArea::Position AnswerArea::position_of(std::size_t index) const {
  // From row 23, column 75, index 6 gives offset 80: row 24, column 1. A start column of 81 puts
  // index 0 there too.
  const auto offset = static_cast<int>(index) + start_column_ - 1;
  return Position{start_row_ + offset / screen_columns, offset % screen_columns + 1};
}

bool AnswerArea::seek(std::size_t index) {
  Position at = position_of(index);
  if (at.row > window_bottom && start_row_ <= window_bottom) {
    // Cells are written in order, so a cell below the window is the first one of the row
    // after row 24: a line end there scrolls the window up, the answer with it.
    screen_.locate(window_bottom, 1);
    screen_.new_line();
    --start_row_;
    at = position_of(index);
  }
  const int lowest_row = start_row_ > window_bottom ? bottom_row : window_bottom;
  if (at.row > lowest_row) return false;
  screen_.locate(at.row, at.column);
  return true;
}

bool AnswerArea::place_cursor(std::size_t index) {
  // For 80 characters from column 1, index 80 falls on column 1 of the next row, so the cursor
  // stays on the row of index 79.
  const bool past_column_80 = position_of(index).column == 1 && index == shown_.size() &&
                              (index > 0 || start_column_ > screen_columns);
  if (!past_column_80) return seek(index);
  const int row = index > 0 ? position_of(index - 1).row : start_row_;
  if (row > bottom_row) return false;
  screen_.locate_line_full(row);
  return true;
}

}  // namespace zolt
