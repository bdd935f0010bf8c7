#pragma once
// The ways into a stored set: the set menu (menu answer 3), which lists the sets and asks
// for one to run or change, or NEW; and the stored set picker (menu answer 4), which asks
// for one to run. Both continue at the set viewer with set_name set.

#include "program/program.h"

namespace zolt {

// The listing, the set menu's lines and the name question. "M" restarts, a name longer
// than 8 characters is asked again, "NEW" goes to new-set creation; any other name, with
// ".ZLT" added, goes to the set viewer with the invalid-name trap installed.
Point set_menu(Program& p);

// The listing and the name question. "A" restarts; any other name, with ".ZLT" added and
// no length test, goes to the set viewer under the listing's no-sets trap.
Point set_picker(Program& p);

// The set menu's trap: every file closed, "You have entered an invalid name." on row 10,
// a key, then the set menu.
Point invalid_name_handler(Program& p);

}  // namespace zolt
