#pragma once
// The top of the program and the main menu: the hub every activity comes back to.

#include <span>
#include <string_view>

#include "program/program.h"

namespace zolt {

// Rows 1 to 20 of the menu as it is drawn; an answer it offers is "N = what it does".
std::span<const std::string_view> main_menu_rows();

// The answer the menu does not show: the hand-over to the program C.EXE.
inline constexpr float hand_over_answer = 88;

// Colours 14 on 1, pause length 0.1 s, a cleared screen; then the menu display.
Point top_of_program(Program& p);

// Draws the menu from row 1 without clearing, asks for a choice and hands control to the
// chosen activity; any answer it does not know restarts the program.
Point menu_display(Program& p);

}  // namespace zolt
