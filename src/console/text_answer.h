#pragma once
// Taking apart a typed line as the answer to a text question.

#include <optional>
#include <string>
#include <string_view>

namespace zolt {

// The answer in `line`, or std::nullopt when it must be refused ("Redo from start").
// Blanks (space, tab, line feed) before it are skipped. A leading double quote takes
// everything up to the next one (or the end), commas included, and only blanks may follow
// it. Otherwise the answer runs to the end with trailing spaces removed, and a comma
// refuses it. The case of the letters is kept.
std::optional<std::string> parse_text_answer(std::string_view line);

}  // namespace zolt
