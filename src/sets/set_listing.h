#pragma once
// The set library listing: the names of the sets in the current folder, sorted, printed
// five to a row in 14-column zones. A subroutine of the set menu and the stored set picker.

#include "program/program.h"

namespace zolt {

// Installs the no-sets trap (which stays installed after the return), writes the scratch
// file zlt and reads the names back from it (from the folder itself when zlt cannot be
// written), sorts them, clears the screen and prints an empty line and the names from
// row 2. On return set_names holds the sorted names from index 1, name_count is 0 again
// and file number 5 is closed. Any failure goes to the no-sets handler; a failure after
// zlt was opened leaves number 5 open, so every later listing fails with 55 until restart.
void list_sets(Program& p);

// Sorts set_names[1..name_count] ascending, byte by byte, by halving gaps, printing one
// "." per gap at the cursor.
void sort_set_names(Program& p);

// The no-sets handler: "You have not created any audio files", then new-set creation;
// but an end of redirected input met by new-set creation's questions is reported and
// ends the program, since the questions would only fail again.
Point no_sets_handler(Program& p);

}  // namespace zolt
