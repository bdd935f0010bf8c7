#pragma once
// Manual entry: the frequency list typed on the spot, entry after entry, continuing after
// the entries already in the list.

#include "program/program.h"

namespace zolt {

// Asks frequency and duration of the next entries. A frequency of 9 ends the list and
// goes to the list run; one below 37 beeps and goes back to the menu display, keeping
// the list. A duration of 0 becomes 1 second. Once the list is full a further frequency
// is refused with the beep and asked again under the same number.
Point manual_entry(Program& p);

// The answer rules: a frequency that is an entry of the list (not 9, which ends it, and
// not below 37, which goes back to the menu), and a duration's seconds (0 is 1).
bool is_new_entry(float frequency);
float entry_duration(float answer);

}  // namespace zolt
