#pragma once
// The information screens: pages of fixed text separated by a page break that offers the
// way straight back to the menu. Both screens end with restart.

#include "program/program.h"

namespace zolt {

// The page break: "Touch any key to continue or / for main menu" on row 24, a key; "/"
// restarts the program at once, any other key clears the screen for the next page.
void page_break(Program& p);

// Menu answer 8: the two explanation pages, each followed by a page break.
Point explanation_screens(Program& p);

// Menu answer 9: the two help pages with a page break between them; the last page waits
// for a key under its blinking prompt.
Point help_screens(Program& p);

}  // namespace zolt
