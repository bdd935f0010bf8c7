/*
 * Each call of show() compares the screen with the character codes kept from the call before, and
 * adds a row's trimmed text to its history only when it has changed. showed() searches that
 * history.
 */
#include "support/screen_history.h"

namespace zolt::testing {

void ScreenHistory::show(const TextScreen& screen) {
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    // Most operations change a row or two: compare the characters before building text.
    std::array<std::uint8_t, TextScreen::screen_columns>& last = codes_[r - 1];
    // A row without history is taken even if its codes match the zeros that codes_ starts with.
    bool same = !rows_[r - 1].empty();
    for (int c = 1; c <= TextScreen::screen_columns; ++c) {
      const std::uint8_t code = screen.cell(r, c).code;
      same = same && last[c - 1] == code;
      // Copied for the whole row, also past the first difference, so the next comparison is
      // complete.
      last[c - 1] = code;
    }
    if (same) continue;
    std::string text = screen.row_text(r);
    // In a blank row nothing is found, and npos + 1 wraps to 0: the text becomes empty.
    text.erase(text.find_last_not_of(' ') + 1);
    std::vector<std::string>& seen = rows_[r - 1];
    if (seen.empty() || seen.back() != text) seen.push_back(std::move(text));
  }
}

bool ScreenHistory::showed(int row, const std::string& text) const {
  for (const std::string& seen : rows_.at(row - 1)) {
    if (seen.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace zolt::testing
