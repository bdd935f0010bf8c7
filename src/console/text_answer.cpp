/*
 * Chooses between the quoted and the plain form by the first character after the leading blanks; a
 * line of blanks alone is an empty answer, not a refusal.
 */
#include "console/text_answer.h"

namespace zolt {

namespace {

constexpr char quote = '"';
constexpr std::string_view blanks = " \t\n";

}  // namespace

std::optional<std::string> parse_text_answer(std::string_view line) {
  const std::size_t start = line.find_first_not_of(blanks);
  if (start == std::string_view::npos) return std::string();
  line.remove_prefix(start);

  // "a,b" in quotes gives a,b, while "a"b is refused for the text after the closing quote.
  if (line.front() == quote) {
    line.remove_prefix(1);
    const std::size_t close = line.find(quote);
    if (close == std::string_view::npos) return std::string(line);
    if (line.find_first_not_of(blanks, close + 1) != std::string_view::npos) return std::nullopt;
    return std::string(line.substr(0, close));
  }

  if (line.find(',') != std::string_view::npos) return std::nullopt;
  const std::size_t last = line.find_last_not_of(' ');
  return std::string(line.substr(0, last + 1));
}

}  // namespace zolt
