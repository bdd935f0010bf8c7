#pragma once
// Where a typed answer stands on the text screen while it is edited: the cells from the
// cursor position after the prompt on, wrapping at column 80 like any output. When the
// answer grows past row 24 the window scrolls and the answer's first row moves up with
// it; the area keeps track of that. An answer that starts on row 25 (which never scrolls)
// shows only what fits on that row.

#include <cstddef>
#include <string>
#include <string_view>

#include "console/text_screen.h"

namespace zolt {

class AnswerArea {
 public:
  // The answer starts at the screen's cursor (its column may be 81, the line-full state).
  explicit AnswerArea(TextScreen& screen);
  // Hides the cursor, however the answer was left.
  ~AnswerArea();
  AnswerArea(const AnswerArea&) = delete;
  AnswerArea& operator=(const AnswerArea&) = delete;

  // Brings the cells up to date with `line` in the current colours (only what differs
  // from the last call is written; cells the line no longer covers become blanks) and
  // shows the cursor with `shape` at position `cursor` of the line (0 to its length).
  void show(std::string_view line, std::size_t cursor, CursorShape shape);

  // Hides the cursor and leaves the screen's cursor at position `cursor` of the line,
  // where the next output goes.
  void leave_cursor_at(std::size_t cursor);

  // Hides the cursor and moves to column 1 of the row below the answer's last row,
  // scrolling when that is row 24.
  void finish();

 private:
  struct Position {
    int row;
    int column;
  };

  Position position_of(std::size_t index) const;
  // Moves the screen's cursor to the cell of `index`, scrolling the window first when that
  // cell lies just below it; false when the cell cannot be shown (a row-25 answer).
  bool seek(std::size_t index);
  // Moves the screen's cursor to position `index` of the shown line: as seek(), except
  // that just past a cell in column 80 it stands in the line-full state on that cell's
  // row, as after any output there; the row below is reached (and the window scrolled)
  // only when a character goes there. False when it cannot be shown.
  bool place_cursor(std::size_t index);

  TextScreen& screen_;
  int start_row_;
  int start_column_;  // 1 to 81
  std::string shown_;
};

}  // namespace zolt
