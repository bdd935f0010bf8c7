#pragma once
// Where the text screen's cells are shown: the terminal, or nothing when there is none.

namespace zolt {

class TextScreen;

class ScreenView {
 public:
  virtual ~ScreenView() = default;
  // Brings what is shown up to date with the screen's cells, cursor and cursor look;
  // called at the end of every screen operation, so output is never held back.
  virtual void show(const TextScreen& screen) = 0;
};

}  // namespace zolt
