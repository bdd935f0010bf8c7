#pragma once
// The line being typed as an answer: up to 255 bytes of code page 437, a cursor from 0
// (before the first byte) to the line's length (after the last), and the insert flag.
// A pure state machine: apply() takes one key and says what became of it; showing the
// line and sounding the beep are the caller's business.

#include <cstddef>
#include <string>

#include "keys/key.h"

namespace zolt {

// What a key did to the line.
enum class EditOutcome {
  changed,    // taken: the line, the cursor or the insert flag may differ
  beep,       // refused: nothing changed, the beep sounds
  ignored,    // nothing changed, silently
  enter,      // the line is complete (the insert flag is off)
  break_key,  // Ctrl+C: the program is to end
};

class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;

  // An empty line in overwrite mode.
  LineEditor() = default;
  // A line in the given state; `cursor` is clamped to the line, which is cut to 255.
  LineEditor(std::string line, std::size_t cursor, bool insert);

  EditOutcome apply(Key key);

  const std::string& line() const { return line_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // Moves the cursor to the end of the line (the break key's place for "*Break*").
  void cursor_to_end() { cursor_ = line_.size(); }

 private:
  EditOutcome apply_character(std::uint8_t code);
  EditOutcome apply_extended(std::uint8_t code);

  // Each returns the outcome of its edit.
  EditOutcome enter_character(std::uint8_t code);
  EditOutcome enter_tab();
  EditOutcome backspace();
  EditOutcome delete_under_cursor();
  EditOutcome move_left();
  EditOutcome move_right();
  EditOutcome word_left();
  EditOutcome word_right();
  EditOutcome erase_line();
  EditOutcome erase_to_end();
  EditOutcome move_to(std::size_t position);

  std::string line_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
};

}  // namespace zolt
