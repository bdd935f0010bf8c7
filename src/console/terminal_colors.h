#pragma once
// How a cell's PC colours look on a terminal: the CGA palette numbers the terminal's
// colours differently (CGA 1 is blue, ANSI 1 is red), and a terminal with only 8
// colours shows the bright half of the palette as bold.

#include "console/text_screen.h"

namespace zolt {

// The terminal colour 0 to 15 (ANSI numbering, 8 to 15 bright) of CGA colour 0 to 15.
int ansi_color_of(int cga_color);

struct CellLook {
  int foreground = 7;  // terminal colour, below `colors` of the terminal
  int background = 0;
  bool bold = false;
  bool blink = false;
  friend bool operator==(const CellLook&, const CellLook&) = default;
};

// The look of `attribute` on a terminal with `terminal_colors` colours (8, 16, 256...).
CellLook look_of(const Attribute& attribute, int terminal_colors);

}  // namespace zolt
