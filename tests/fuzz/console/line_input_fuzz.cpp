// A question asked anywhere on the screen and answered with any keys: while the editor
// waits for a key, the screen shows exactly the line being edited, in the cells that
// follow the prompt (moved up as the window scrolls), blanks after it, and the visible
// cursor at the editing position; after ENTER the next output starts at column 1 of the
// row below the answer, and the answer is the line typed.

#include <optional>
#include <string>

#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/text_answer.h"
#include "console/text_screen.h"
#include "fuzz_check.h"
#include "keys/key_source.h"
#include "system/restart_or_end.h"
#include "system/runtime_error.h"

namespace {

using zolt::Key;
using zolt::TextScreen;
using zolt::fuzz::shown;

constexpr int columns = TextScreen::screen_columns;

// The keys of the input; before handing out each one it checks the screen against a
// second editor that has been fed the same keys.
class CheckedKeys : public zolt::KeySource {
 public:
  CheckedKeys(zolt::fuzz::InputBytes& input, const TextScreen& screen)
      : input_(input), screen_(screen) {}

  std::optional<Key> read_key(bool) override {
    check_screen();
    if (input_.size() < 2) throw zolt::EndOfInput{};
    const std::uint8_t kind = input_.byte();
    std::uint8_t code = input_.byte();
    // No comma and no double quote: every answer is taken, so one question is asked.
    if (code == ',' || code == '"') code = 'x';
    const Key key = kind < 170 ? Key::character(code) : Key::extended(code);
    mirror_.apply(key);
    return key;
  }
  void discard_typeahead() override {}
  bool is_keyboard() const override { return true; }

  const zolt::LineEditor& mirror() const { return mirror_; }
  // The answer's first row now, and the row of its last cell (the first row when empty).
  int first_row() const { return start_row_ - scrolled_; }
  int last_row() const {
    const std::size_t length = mirror_.line().size();
    return length == 0 ? first_row() : row_of(length - 1);
  }

  std::string describe() const {
    std::string text = "line " + shown(mirror_.line()) + " cursor " +
                       std::to_string(mirror_.cursor()) + ", started at " +
                       std::to_string(start_row_) + ":" + std::to_string(start_column_) +
                       ", screen cursor " + std::to_string(screen_.row()) + ":" +
                       std::to_string(screen_.column()) + "\n";
    for (int row = 1; row <= TextScreen::screen_rows; ++row) {
      text += "  |" + screen_.row_text(row) + "|\n";
    }
    return text;
  }

 private:
  int row_of(std::size_t index) const {
    return first_row() + (static_cast<int>(index) + start_column_ - 1) / columns;
  }
  int column_of(std::size_t index) const {
    return (static_cast<int>(index) + start_column_ - 1) % columns + 1;
  }
  void check(bool holds, const char* property) const {
    if (!holds) zolt::fuzz::fail(property, describe());
  }

  void check_screen() {
    if (start_row_ == 0) {
      // The first wait: the answer starts where the cursor stands after the prompt.
      start_row_ = screen_.row();
      start_column_ = screen_.column();
    }
    const std::string& line = mirror_.line();
    const int lowest =
        start_row_ == TextScreen::screen_rows ? TextScreen::screen_rows : TextScreen::window_bottom;
    // Cells written below row 24 scrolled the window, and the answer with it.
    if (start_row_ <= TextScreen::window_bottom && !line.empty()) {
      scrolled_ = std::max(scrolled_, row_of(line.size() - 1) + scrolled_ - lowest);
    }
    check(screen_.cursor_visible(), "the cursor shows while a key is awaited");
    check(screen_.cursor_shape() == (mirror_.insert_mode() ? zolt::CursorShape::half_block
                                                           : zolt::CursorShape::underline),
          "the cursor's look follows the insert mode");
    widest_ = std::max(widest_, line.size());
    for (std::size_t i = 0; i < widest_ + 1; ++i) {
      if (row_of(i) > lowest) break;
      if (i == line.size() && column_of(i) == 1) break;  // the next row is not the answer's
      const std::uint8_t code = screen_.cell(row_of(i), column_of(i)).code;
      check(code == (i < line.size() ? static_cast<std::uint8_t>(line[i]) : ' '),
            "the screen shows the line and blanks after it");
    }
    const std::size_t cursor = mirror_.cursor();
    const bool line_full =
        cursor == line.size() && column_of(cursor) == 1 && (cursor > 0 || start_column_ > columns);
    if (line_full) {
      const int row = cursor > 0 ? row_of(cursor - 1) : first_row();
      check(row > lowest || (screen_.row() == row && screen_.column() == columns + 1),
            "after column 80 the cursor is in the line-full state");
    } else if (row_of(cursor) <= lowest) {
      check(screen_.row() == row_of(cursor) && screen_.column() == column_of(cursor),
            "the cursor stands at the editing position");
    }
  }

  zolt::fuzz::InputBytes& input_;
  const TextScreen& screen_;
  zolt::LineEditor mirror_;
  int start_row_ = 0;
  int start_column_ = 0;
  int scrolled_ = 0;
  std::size_t widest_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  TextScreen screen;
  screen.clear_screen();
  const int row = input.byte() % TextScreen::screen_rows + 1;
  const int column = input.byte() % (columns + 1) + 1;
  if (column > columns) {
    screen.locate_line_full(row);
  } else {
    screen.locate(row, column);
  }
  const std::string prompt(input.byte() % 100, 'P');
  CheckedKeys keys(input, screen);
  zolt::LineInput line_input(screen, keys, nullptr);
  std::string answer;
  try {
    answer = line_input.input_text(prompt);
  } catch (const zolt::RuntimeError& e) {
    if (e.number() != zolt::error::input_past_end)
      zolt::fuzz::fail("only error 62", keys.describe());
    return 0;
  } catch (const zolt::ProgramEnd&) {
    return 0;  // Ctrl+C
  }
  const std::optional<std::string> typed = zolt::parse_text_answer(keys.mirror().line());
  zolt::fuzz::check(typed && answer == *typed, "the answer is the line typed", keys.describe());
  const int below = std::min(keys.last_row(), TextScreen::screen_rows) + 1;
  zolt::fuzz::check(
      screen.column() == 1 && screen.row() == std::min(below, TextScreen::window_bottom),
      "after ENTER output goes on below the answer", keys.describe());
  zolt::fuzz::check(!screen.cursor_visible(), "the cursor hides after ENTER", keys.describe());
  return 0;
}
