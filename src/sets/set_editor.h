#pragma once
// The set editor: the new frequency and duration of one entry of the list, shown and
// confirmed, then the whole list saved as the set set_name.

#include "program/program.h"

namespace zolt {

// Changes the entry command_value rounds to (halves to even; it must be an entry of the
// list). A frequency of 9 restarts, one below 40 is refused with the beep. Confirmed with
// 1: the list is saved and the viewer shows the set again; any other answer goes back to
// the command list with the changed entry kept in the list but not saved.
Point edit_entry(Program& p);

}  // namespace zolt
