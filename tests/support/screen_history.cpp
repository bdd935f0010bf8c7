#include "support/screen_history.h"

namespace zolt::testing {

void ScreenHistory::show(const TextScreen& screen) {
  for (int r = 1; r <= TextScreen::kRows; ++r) {
    std::string text = screen.row_text(r);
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
