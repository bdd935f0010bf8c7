/*
 * Fills rows greedily, adding a word to the current row while it and one space still fit.
 */
#include "console/word_wrap.h"

namespace zolt {

std::vector<std::string> wrap_words(std::string_view text, std::size_t width) {
  // With a width of 0 the cutting loop below would never shorten the word and never end.
  if (width == 0) width = 1;
  std::vector<std::string> rows;
  std::string row;
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == ' ') {
      ++start;
      continue;
    }
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view word = text.substr(start, end - start);
    start = end;
    if (!row.empty() && row.size() + 1 + word.size() <= width) {
      row += ' ';
      row += word;
      continue;
    }
    if (!row.empty()) rows.push_back(std::move(row));
    row.clear();
    // At width 5, "efghijk" gives the row "efghi" and leaves "jk", which starts a row that
    // following words may join.
    while (word.size() > width) {
      rows.emplace_back(word.substr(0, width));
      word.remove_prefix(width);
    }
    row = word;
  }
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

}  // namespace zolt
