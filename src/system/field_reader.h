#pragma once
// The fields and lines of a text file. A carriage return with the line feed after it, a
// line feed alone and a carriage return alone each end a line (a line feed then a carriage
// return are two line ends); a comma ends a field; byte 0 is dropped wherever it stands.

#include <string>

#include "system/input_file.h"

namespace zolt {

// The text of the next field for a number: spaces skipped before it; a space, a comma or a
// line end ends it. The caller converts the text. Raises 62 at the end of the data.
std::string read_number_field(InputFile& file);

// The next field as a string: in double quotes, everything up to the closing quote (line
// ends and commas included); otherwise up to a comma or a line end, without its leading
// blanks (space, tab) and trailing spaces. Raises 62 at the end of the data.
std::string read_string_field(InputFile& file);

// The rest of the current line, its line end consumed and not part of it. Raises 62 at
// the end of the data.
std::string read_line(InputFile& file);

}  // namespace zolt
