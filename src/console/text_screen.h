#pragma once
// The 80-column, 25-row colour text screen: the cells with their colour attributes, the
// current colours, the cursor and the print operations. This model is the single source
// of truth for what the program shows; a ScreenView renders it.
//
// Rows are 1 (top) to 25, columns 1 to 80. The cursor's column is 1 to 81: 81 is the
// line-full state after column 80 was written, and the next character wraps first.
// Rows 1 to 24 form the scroll window; row 25 never scrolls and is reached only by
// locate. Colours are the 16 PC text colours (CGA numbers: 1 blue, 14 yellow...).

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zolt {

class ScreenView;

// What a print operation does after its item.
enum class Ending { end_line, stay, next_zone };

// A cell's colours: foreground 0 to 15, background 0 to 7, blink.
struct Attribute {
  std::uint8_t foreground = 7;
  std::uint8_t background = 0;
  bool blink = false;
  friend bool operator==(const Attribute&, const Attribute&) = default;
};

struct Cell {
  std::uint8_t code = ' ';  // a code page 437 byte
  Attribute attribute;
  friend bool operator==(const Cell&, const Cell&) = default;
};

// How the text cursor looks while it is shown.
enum class CursorShape { underline, half_block };

class TextScreen {
 public:
  static constexpr int screen_rows = 25;
  static constexpr int screen_columns = 80;
  static constexpr int window_bottom = 24;

  TextScreen();

  // The six operations of the activities.
  void clear_screen();
  // Raises error 5 for a row outside 1..25 or a column outside 1..80; moves nothing then.
  void locate(int row, int column);
  // The cursor as after a character was written in column 80 of `row` (1..25): the
  // line-full state, where the next character wraps first. For the line editor, whose
  // answers follow the same wrapping as output.
  void locate_line_full(int row);
  // Foreground 0..31 (16 and up blink), background 0..15; error 5 outside, nothing changes.
  void set_color(int foreground);
  void set_color(int foreground, int background);
  void print_text(std::string_view text, Ending ending);
  void print_number(float value, Ending ending);
  void print_using(std::string_view picture, float value, Ending ending);

  // The primitives of line input and of the error report.
  void put_char(std::uint8_t code);
  void new_line();
  // put_char for each byte, without the fit rule.
  void put_text(std::string_view text);
  // Writes the glyph of `code` at the cursor and moves on like put_char, also for the
  // control codes that put_char carries out (the typed line shows them as pictures).
  void put_glyph(std::uint8_t code);

  // Cursor visibility and look; hidden except while line input waits for a key.
  void show_cursor(CursorShape shape);
  void hide_cursor();

  // Where the screen is shown (nullptr: nowhere), and what the bell character does.
  void attach(ScreenView* view);
  void set_bell(std::function<void()> bell) { bell_ = std::move(bell); }

  // Reading the model.
  const Cell& cell(int row, int column) const { return cells_[row - 1][column - 1]; }
  int row() const { return row_; }
  int column() const { return column_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  bool cursor_visible() const { return cursor_visible_; }
  CursorShape cursor_shape() const { return cursor_shape_; }
  // The characters of a row as bytes, trailing blanks included.
  std::string row_text(int row) const;

 private:
  // put_char without showing: a control code's effect, or the glyph written.
  void emit(std::uint8_t code);
  // The cursor moves of codes 28 to 31.
  void move_cursor(std::uint8_t code);
  void write_char(std::uint8_t code);
  // new_line without showing.
  void line_end();
  // clear_screen without showing.
  void clear_cells();
  void next_zone();
  void apply(Ending ending);
  void fit(std::size_t length);
  void scroll_window();
  void blank_row(int row);
  Attribute current_attribute() const;
  void refresh();

  std::array<std::array<Cell, screen_columns>, screen_rows> cells_{};
  int row_ = 1;
  int column_ = 1;
  int foreground_ = 7;
  int background_ = 0;
  bool cursor_visible_ = false;
  CursorShape cursor_shape_ = CursorShape::underline;
  ScreenView* view_ = nullptr;
  std::function<void()> bell_;
};

}  // namespace zolt
