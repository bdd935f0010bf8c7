#pragma once
// A screen view for tests that keeps every text each row has shown, in order, so a test
// can see what a run displayed on the way and later overwrote.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "console/screen_view.h"
#include "console/text_screen.h"

namespace zolt::testing {

class ScreenHistory : public ScreenView {
 public:
  void show(const TextScreen& screen) override;

  // The texts row `row` has shown, trailing blanks removed, each change once.
  const std::vector<std::string>& row(int row) const { return rows_.at(row - 1); }
  // Whether row `row` ever showed a text that contains `text`.
  bool showed(int row, const std::string& text) const;

 private:
  std::array<std::vector<std::string>, TextScreen::screen_rows> rows_;
  std::array<std::array<std::uint8_t, TextScreen::screen_columns>, TextScreen::screen_rows>
      codes_{};
};

}  // namespace zolt::testing
