#pragma once
// New-set creation: a name, then entries typed one by one, written as a new set (an
// existing set of the name is replaced).

#include "program/program.h"

namespace zolt {

// Asks the name (longer than 8 characters: asked again, with the lines before it), then
// frequencies and durations: 1 restarts without writing, 9 writes the entries typed so
// far as NAME.ZLT and goes to the set menu, a frequency below 40 is asked again under
// the same number without a word, and so, with the beep, is one past a full list; an
// empty duration is 5 seconds. A failure to write goes to the installed trap.
Point new_set(Program& p);

// Whether `place` is one of new-set creation's questions, where error 62 means that
// redirected input has ended.
bool is_new_set_question(const Place& place);

}  // namespace zolt
