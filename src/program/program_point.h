#pragma once
// The named points at which the program's activities start. Control moves between them
// only through the shell's trampoline: an activity returns the point to go to next, or
// throws a Transfer from within a subroutine, so the stack never grows with the number
// of transfers. Which activity runs at a point is the shell's table alone; the names are
// here, below the shell and the activities, because every activity names where it goes.

#include "system/error_trap.h"

namespace zolt {

enum class Point {
  top,           // colours, pause length, clear screen, then the menu display
  menu_display,  // the menu drawn without clearing and without a reset
  manual_entry,
  list_run,
  range_sweep,
  pulsed_run,  // the frequency list as bursts, from the set viewer
  set_menu,    // the sets listed and a name asked, from menu answer 3
  set_picker,  // the same for running a stored set, from menu answer 4
  set_viewer,  // the set set_name read into the list and shown
  command_list,
  new_set,
  no_sets_handler,       // the listing's error trap: the message, then new_set
  invalid_name_handler,  // the set menu's error trap: the message, then set_menu
  explanation_screens,
  help_screens,
};

// A one-way transfer to `to`, thrown where the transfer is made from inside a subroutine.
struct Transfer {
  Point to;
};

// A point as the error trap keeps it, and back: the trap holds a handler without
// knowing the activities.
constexpr HandlerPoint handler_point(Point point) {
  return static_cast<HandlerPoint>(static_cast<int>(point));
}
constexpr Point point_of(HandlerPoint handler) {
  return static_cast<Point>(static_cast<int>(handler));
}

}  // namespace zolt
