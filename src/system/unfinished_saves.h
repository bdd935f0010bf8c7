#pragma once
// The temporary files of saves not yet finished, in a fixed table that a signal handler
// may read: when the program is ended by a signal, discard_unfinished_saves() removes
// them, so no half-written file is left behind and the old files stay as they were.

#include <string>

namespace zolt {

// Remembers `path`; the slot to forget it by, or -1 when the table is full or the path too
// long for it (the file is then only left behind by a signal, under a name that is never
// a set).
int remember_unfinished_save(const std::string& path);

// Forgets the slot's path (the save was finished or discarded). -1 is ignored.
void forget_unfinished_save(int slot);

// Removes every remembered temporary file. Async-signal-safe: it only reads the table and
// calls unlink.
void discard_unfinished_saves();

}  // namespace zolt
