#pragma once
// The named points at which the program's activities start. Control moves between them
// only through the top-level trampoline: an activity returns the point to go to next, or
// throws a Transfer from within a subroutine, so the stack never grows with the number
// of transfers.

namespace zolt {

enum class Point {
  top,           // colours, pause length, clear screen, then the menu display
  menu_display,  // the menu drawn without clearing and without a reset
  manual_entry,
  list_run,
  range_sweep,
};

// A one-way transfer to `to`, thrown where the transfer is made from inside a subroutine.
struct Transfer {
  Point to;
};

// `restart`: thrown from anywhere; the top level silences the tones, closes the files,
// resets the program's state and the error trap and continues at the top of the program.
struct RestartRequest {};

// The ending of the program. `condition_pending` is true after an error report or the
// break key: on the console the ending then asks for a key before the program ends.
struct ProgramEnd {
  bool condition_pending = false;
};

// The program's normal end (menu answer 10): the ending with no condition pending.
[[noreturn]] void quit();

// Starts the program afresh at its top, as described at RestartRequest.
[[noreturn]] void restart();

}  // namespace zolt
