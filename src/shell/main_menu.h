#pragma once
// The top of the program and the main menu: the hub every activity comes back to.

#include "program/program.h"

namespace zolt {

// Colours 14 on 1, pause length 0.1 s, a cleared screen; then the menu display.
Point top_of_program(Program& p);

// Draws the menu from row 1 without clearing, asks for a choice and hands control to the
// chosen activity; any answer it does not know restarts the program.
Point menu_display(Program& p);

}  // namespace zolt
