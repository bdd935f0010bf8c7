#pragma once
// A stored set on disk: one line per entry, entry 1 first, each the frequency, a comma,
// the duration, in the written number form, ended by CR LF; no header, count or end
// mark. Sets are file number 1. A reader takes the values pairwise with the files' field
// rules, so a set made with any text editor reads too.

#include <string_view>

#include "program/frequency_list.h"
#include "system/text_files.h"

namespace zolt {

inline constexpr int set_file_number = 1;
// Added to a set's name to make its file name.
inline constexpr std::string_view set_extension = ".ZLT";

// Opens the set `name` (with its extension) for reading; the files' errors of
// open_input (53 for a missing set, 64 for a name that is none...).
void open_set(TextFiles& files, std::string_view name);

// Reads the next entry of the open set onto the end of `list`: false, reading nothing,
// at the end of the data. Raises 62 when its second value runs past the end (an odd
// count of values, an empty line after the last one), 6 or 13 for a value that is no
// single; and 7 "Out of memory", after closing the set, when the list is full.
bool read_next_entry(TextFiles& files, FrequencyList& list);

// Writes every entry of `list` as the set `name`, replacing the set of that name only
// once every line is written; then every file closed. Raises the files' errors of
// open_output, write_record and closing.
void write_set(TextFiles& files, std::string_view name, const FrequencyList& list);

}  // namespace zolt
