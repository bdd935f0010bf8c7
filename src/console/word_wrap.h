#pragma once
// Breaking a message into rows of a narrow terminal between words, for texts shown
// outside the 80-column screen (the size message).

#include <string>
#include <string_view>
#include <vector>

namespace zolt {

// The rows of `text` at most `width` characters wide, broken at blanks (which are
// dropped at the breaks); a word longer than a row is cut at the row's end. A width of 0
// counts as 1.
std::vector<std::string> wrap_words(std::string_view text, std::size_t width);

}  // namespace zolt
