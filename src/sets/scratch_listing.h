#pragma once
// The scratch file zlt: the sets of the current folder written in the PC directory
// command's short format, which the set listing reads back. Three head lines of plain
// text (no comma or quote, so three text fields take exactly them) and an empty line;
// then one line per set: the name padded with blanks to 8 characters, a blank, ZLT in
// columns 10 to 12, the size, the date and the time; then a summary line that never holds
// ZLT in columns 10 to 12.

#include <string>
#include <vector>

#include "system/failure_notes.h"
#include "system/file_lookup.h"
#include "system/text_files.h"

namespace zolt {

inline constexpr int scratch_file_number = 5;
inline constexpr const char* scratch_file_name = "zlt";

// A set's name as the listing shows it: the part before the dot, padded to 8 characters.
std::string listed_set_name(const DiskEntry& set);

// Every line of the listing of `sets`, without line ends.
std::vector<std::string> directory_lines(const std::vector<DiskEntry>& sets);

// Writes the listing of `sets` into zlt as file number 5 and closes it; false, with
// number 5 closed, the old zlt as it was and the reason in `notes`, when the file cannot
// be written. Raises 55 when number 5 is already open, as every open of it does.
bool write_scratch_listing(TextFiles& files, const std::vector<DiskEntry>& sets,
                           FailureNotes& notes);

}  // namespace zolt
