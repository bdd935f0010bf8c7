// Any typed line as a text answer: an answer is taken or refused, never anything else; a
// taken answer is part of the line; an unquoted one holds no comma and ends in no space;
// and any text without a double quote comes back exactly when typed between two.

#include <string>

#include "console/text_answer.h"
#include "fuzz_check.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> answer = zolt::parse_text_answer(line);

  std::size_t start = 0;
  while (start < line.size() && is_blank(line[start])) ++start;
  const bool quoted_answer = start < line.size() && line[start] == '"';
  if (answer) {
    check(line.find(*answer) != std::string_view::npos, "the answer is part of the line",
          shown(line));
    if (!quoted_answer) {
      check(answer->find(',') == std::string::npos, "no comma in an unquoted answer", shown(line));
      check(answer->empty() || (answer->back() != ' ' && !is_blank(answer->front())),
            "an unquoted answer is trimmed", shown(line));
    }
  } else {
    const bool comma = line.find(',') != std::string_view::npos;
    check(quoted_answer || comma, "only a comma or text after the quotes refuses", shown(line));
  }

  if (line.find('"') == std::string_view::npos) {
    const std::string typed = "\"" + std::string(line) + "\"";
    const std::optional<std::string> back = zolt::parse_text_answer(typed);
    check(back && *back == line, "a text between double quotes is taken exactly", shown(line));
    check(zolt::parse_text_answer(" \t" + typed + "  ") == back, "blanks around the quotes",
          shown(line));
  }
  return 0;
}
