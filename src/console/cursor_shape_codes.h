#pragma once
// What the terminal is sent to show the line editor's two cursor shapes: a thin underline
// in overwrite mode, the lower half of the cell in insert mode. Terminals say it in three
// ways, tried in this order:
//   - the entry's cursor styles, Ss (DECSCUSR: 3 a blinking underline, 1 a blinking
//     block, the nearest to a half cell they have): xterm, tmux, and the entries that name
//     the styles;
//   - the Linux console's own cursor sizes, ESC [ ? 2 c an underline and ESC [ ? 4 c the
//     lower half, for TERM=linux and its variants (linux-16color, linux-m...), whose
//     entries name no styles;
//   - otherwise the entry's normal and very visible cursors, cnorm and cvvis, so that
//     insert mode at least shows: screen and screen-256color (a cursor that stops
//     blinking or blinks), rxvt-unicode (a blinking cursor).
// An entry with none of them (vt100, ansi) shows one cursor in both modes. The terminal's
// normal cursor (cnorm, Se) is put back with the rest of the terminal at the end.

#include <string>

namespace zolt {

struct CursorShapeCodes {
  std::string underline;   // overwrite mode
  std::string half_block;  // insert mode
  bool shows_insert_mode() const { return underline != half_block; }
};

// The codes for the terminfo entry in use (ncurses' current terminal), which is the
// entry named `terminal_type`.
CursorShapeCodes cursor_shape_codes(const std::string& terminal_type);

}  // namespace zolt
