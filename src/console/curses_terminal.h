#pragma once
// The text screen shown on a real terminal through ncurses, and the terminal's keyboard.
// The screen stands at the top left of the terminal; a terminal smaller than 80 by 25
// shows what size the program needs instead, until it is large enough again. Only the
// cells that changed since the last show are sent.

#include <array>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "console/cursor_shape_codes.h"
#include "console/screen_view.h"
#include "console/text_screen.h"
#include "keys/key_decoder.h"
#include "keys/key_source.h"

struct screen;

namespace zolt {

class CursesTerminal : public ScreenView, public KeySource {
 public:
  // Starts ncurses with the terminfo entry `terminal_type` on the terminal open as
  // `output_fd`, reading keys from `input_fd` (both may be the same terminal): raw mode,
  // no line-end translation, no echo, keypad keys decoded, no alternate screen. nullptr
  // when ncurses cannot work the terminal (no such entry, or one without cursor
  // addressing).
  static std::unique_ptr<CursesTerminal> start(int output_fd, int input_fd,
                                               const std::string& terminal_type);
  ~CursesTerminal() override;
  CursesTerminal(const CursesTerminal&) = delete;
  CursesTerminal& operator=(const CursesTerminal&) = delete;

  void show(const TextScreen& screen) override;
  // Keys typed on the terminal; a resize while waiting redraws the last screen shown.
  // Throws EndOfInput when the terminal is gone (hung up).
  std::optional<Key> read_key(bool wait) override;
  void discard_typeahead() override;
  bool is_keyboard() const override { return true; }

  // Ends ncurses without writing to the terminal or waiting on it: the last screen is
  // left standing, and the caller gives the terminal back (terminal_restore: the modes
  // as before start, attributes, cursor, keypad, the cursor below the screen). Safe to
  // call twice.
  void stop();

 private:
  CursesTerminal(screen* curses_screen, FILE* output, FILE* input,
                 const std::string& terminal_type);
  void set_up_colors();
  void prepare_restore() const;
  bool follow_size();
  void draw_cells(const TextScreen& screen);
  void draw_too_small();
  void place_cursor(const TextScreen& screen);
  short pair_of(int foreground, int background) const;

  screen* screen_;
  FILE* output_;
  FILE* input_;
  int output_fd_;
  bool stopped_ = false;
  bool sets_keypad_mode_ = false;  // the entry's smkx leaves the keypad numeric

  int lines_ = 0;
  int columns_ = 0;
  bool too_small_ = false;
  int too_small_rows_ = 0;  // rows of the size message
  int colors_ = 0;
  bool explicit_pairs_ = false;

  // What the terminal shows now; invalid after a resize or at the start.
  std::array<std::array<Cell, TextScreen::screen_columns>, TextScreen::screen_rows> shown_{};
  bool shown_valid_ = false;
  int shown_cursor_ = -1;  // -1 unknown, 0 hidden, 1 visible
  std::optional<CursorShape> shown_shape_;
  CursorShapeCodes shape_codes_;

  const TextScreen* last_screen_ = nullptr;
  KeyDecoder decoder_;
};

}  // namespace zolt
