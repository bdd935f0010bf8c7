#pragma once
// The set viewer: the set set_name read into the frequency list and shown, then the
// command list, whose answer runs the list (99, 98), deletes the set (D), goes back (M),
// or picks an entry to change, or a new one to add, for the set editor.

#include "program/program.h"

namespace zolt {

// Empties the list, reads the set set_name into it, printing each entry as it is read,
// closes every file and continues at the command list. The file errors of opening and
// reading, and 7 for a set longer than the list holds, go to the installed trap.
Point set_viewer(Program& p);

// The viewer's reading without its screen, for a set run with no viewer: the list
// emptied, the set set_name read into it, every file closed; the same errors, raised
// to the caller when no trap is installed.
void read_set(Program& p);

// The commands and the answer to them, in this order: M, 99, 98, 8888 (restart), D; then
// an entry number above the list's count, or other than 0 but not above 0.5 (it would
// round to entry 0 or below), is refused with the beep and the viewer again; 0 (ENTER,
// or text that starts with no number) adds an entry, refused like the others when the
// list is full; any other number changes the entry it rounds to (halves to even).
Point command_list(Program& p);

}  // namespace zolt
