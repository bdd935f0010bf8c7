/*
 * Turns one key at a time into a change of the typed line, its cursor and the insert flag, and
 * reports the outcome without drawing or beeping. A key goes by its kind to a table of character
 * codes or one of extended codes, and both lead to the same small edits, so a Ctrl code and its
 * named key act alike. Left, Home, End and the word moves end in move_to, which also switches
 * insert off. Between keys the line holds at most 255 bytes and the cursor stays within 0 and its
 * length; the edits index the line on that basis.
 */
#include "console/line_editor.h"

#include <algorithm>
#include <utility>

namespace zolt {

namespace {

namespace ext = extended_code;

// The character codes the editor carries out instead of entering them.
namespace ctrl {
constexpr std::uint8_t word_left = 2;     // Ctrl+B
constexpr std::uint8_t break_key = 3;     // Ctrl+C
constexpr std::uint8_t erase_to_end = 5;  // Ctrl+E
constexpr std::uint8_t word_right = 6;    // Ctrl+F
constexpr std::uint8_t bell = 7;          // Ctrl+G
constexpr std::uint8_t backspace = 8;     // Ctrl+H
constexpr std::uint8_t tab = 9;           // Ctrl+I
constexpr std::uint8_t line_feed = 10;    // Ctrl+J
constexpr std::uint8_t home = 11;         // Ctrl+K
constexpr std::uint8_t form_feed = 12;    // Ctrl+L
constexpr std::uint8_t enter = 13;        // Ctrl+M
constexpr std::uint8_t end = 14;          // Ctrl+N
constexpr std::uint8_t insert = 18;       // Ctrl+R
constexpr std::uint8_t no_effect = 20;    // Ctrl+T
constexpr std::uint8_t erase_line = 21;   // Ctrl+U
constexpr std::uint8_t escape = 27;
constexpr std::uint8_t right = 28;    // Ctrl+Backslash
constexpr std::uint8_t left = 29;     // Ctrl+Right bracket
constexpr std::uint8_t rubout = 127;  // what most terminals send for Backspace
}  // namespace ctrl

// Stops lie at positions 0, 8, 16 and so on, counted from the start of the answer.
constexpr std::size_t tab_stop = 8;

// Only ASCII digits and letters make up words; the accented letters of code page 437 lie above 127
// and so separate them.
bool is_word_character(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool in_range(std::uint8_t code, std::uint8_t first, std::uint8_t last) {
  return code >= first && code <= last;
}

// Extended keys that the editor refuses with the beep: vertical moves, paging, Shift+Tab,
// the function keys with a modifier, and Alt with a letter or a digit.
bool is_refused_extended(std::uint8_t code) {
  switch (code) {
    case ext::up:
    case ext::down:
    case ext::page_up:
    case ext::page_down:
    case ext::ctrl_home:
    case ext::ctrl_page_up:
    case ext::ctrl_page_down:
    case ext::shift_tab:
      return true;
    default:
      break;
  }
  // Both ends of a range count, so a first code plus 9 covers ten keys.
  return in_range(code, ext::shift_f1, ext::alt_f1 + 9) ||
         in_range(code, ext::shift_f11, ext::alt_f12) || in_range(code, 16, 25) ||
         in_range(code, 30, 38) || in_range(code, 44, 50) ||
         in_range(code, ext::alt_1, ext::alt_1 + 9);
}

}  // namespace

LineEditor::LineEditor(std::string line, std::size_t cursor, bool insert)
    : line_(std::move(line)), insert_(insert) {
  // The cut comes before the clamp: 300 bytes with the cursor at 280 become 255 and 255, while the
  // other order would leave the cursor past the end.
  if (line_.size() > max_length) line_.resize(max_length);
  cursor_ = std::min(cursor, line_.size());
}

EditOutcome LineEditor::apply(Key key) {
  switch (key.kind) {
    case Key::Kind::character:
      return apply_character(key.code);
    case Key::Kind::extended:
      return apply_extended(key.code);
    case Key::Kind::unmappable:
      break;
  }
  return EditOutcome::beep;
}

EditOutcome LineEditor::apply_character(std::uint8_t code) {
  switch (code) {
    case ctrl::break_key:
      return EditOutcome::break_key;
    case ctrl::enter:
      insert_ = false;
      return EditOutcome::enter;
    case ctrl::backspace:
    case ctrl::rubout:
      return backspace();
    case ctrl::escape:
    case ctrl::erase_line:
      return erase_line();
    case ctrl::erase_to_end:
      return erase_to_end();
    case ctrl::left:
      return move_left();
    case ctrl::right:
      return move_right();
    case ctrl::home:
      return move_to(0);
    case ctrl::end:
      return move_to(line_.size());
    case ctrl::word_left:
      return word_left();
    case ctrl::word_right:
      return word_right();
    case ctrl::insert:
      insert_ = !insert_;
      return EditOutcome::changed;
    case ctrl::tab:
      return enter_tab();
    case ctrl::line_feed:
      insert_ = false;
      return EditOutcome::ignored;
    case ctrl::no_effect:
      return EditOutcome::changed;
    case ctrl::bell:
    case ctrl::form_feed:
      return EditOutcome::beep;
    // Codes without a case, control codes such as 1 among them, enter the line as bytes.
    default:
      return enter_character(code);
  }
}

EditOutcome LineEditor::apply_extended(std::uint8_t code) {
  switch (code) {
    case ext::left:
      return move_left();
    case ext::right:
      return move_right();
    case ext::home:
      return move_to(0);
    case ext::end:
      return move_to(line_.size());
    case ext::ctrl_left:
      return word_left();
    case ext::ctrl_right:
      return word_right();
    case ext::ctrl_end:
      return erase_to_end();
    case ext::insert:
      insert_ = !insert_;
      return EditOutcome::changed;
    case ext::del:
      return delete_under_cursor();
    default:
      break;
  }
  // F1 to F12 and the keys the editor has no use for pass silently.
  return is_refused_extended(code) ? EditOutcome::beep : EditOutcome::ignored;
}

EditOutcome LineEditor::enter_character(std::uint8_t code) {
  const char c = static_cast<char>(code);
  if (!insert_ && cursor_ < line_.size()) {
    line_[cursor_] = c;  // replacing is never refused
  } else if (line_.size() >= max_length) {
    return EditOutcome::beep;
  } else {
    line_.insert(cursor_, 1, c);
  }
  ++cursor_;
  return EditOutcome::changed;
}

EditOutcome LineEditor::enter_tab() {
  // From position 5 this gives 3 blanks; from 8, already on a stop, a full 8.
  const std::size_t blanks = tab_stop - cursor_ % tab_stop;
  // The new length is checked before anything changes, so a refused Tab leaves the line intact.
  // From 250 the next stop is 256, which is refused in overwrite mode too.
  const std::size_t length =
      insert_ ? line_.size() + blanks : std::max(line_.size(), cursor_ + blanks);
  if (length > max_length) return EditOutcome::beep;
  if (insert_) {
    line_.insert(cursor_, blanks, ' ');
  } else {
    // The line must be long enough before the fill writes into it: with 6 bytes and the cursor at
    // 5 it grows to 8, then positions 5 to 7 become blanks.
    line_.resize(length, ' ');
    std::fill_n(line_.begin() + static_cast<std::ptrdiff_t>(cursor_), blanks, ' ');
  }
  cursor_ += blanks;
  return EditOutcome::changed;
}

EditOutcome LineEditor::backspace() {
  if (cursor_ > 0) {
    // Stepping back first makes cursor_ the index of the byte to remove. The insert flag stays as
    // it was.
    --cursor_;
    line_.erase(cursor_, 1);
  } else if (!line_.empty()) {
    line_.erase(0, 1);  // at position 0 the character under the cursor goes
  }
  return EditOutcome::changed;
}

EditOutcome LineEditor::delete_under_cursor() {
  if (cursor_ < line_.size()) line_.erase(cursor_, 1);
  return EditOutcome::changed;
}

EditOutcome LineEditor::move_left() {
  return move_to(cursor_ > 0 ? cursor_ - 1 : 0);
}

EditOutcome LineEditor::move_right() {
  if (cursor_ < line_.size()) return move_to(cursor_ + 1);
  // At the end of the line Right enters a blank, as the blank key would.
  if (line_.size() >= max_length) return EditOutcome::beep;
  // Switched off only after the length check, so that a refused key changes nothing.
  insert_ = false;
  return enter_character(' ');
}

// Skips separators, then the word before them, to land on a word's first character: in "ab, cd"
// the cursor goes from 6 to 4, then to 0.
EditOutcome LineEditor::word_left() {
  std::size_t position = cursor_;
  while (position > 0 && !is_word_character(line_[position - 1])) --position;
  while (position > 0 && is_word_character(line_[position - 1])) --position;
  return move_to(position);
}

// Leaves the current word, then the separators after it: in "ab, cd" the cursor goes from 0 to 4,
// then to 6, the end.
EditOutcome LineEditor::word_right() {
  std::size_t position = cursor_;
  while (position < line_.size() && is_word_character(line_[position])) ++position;
  while (position < line_.size() && !is_word_character(line_[position])) ++position;
  return move_to(position);
}

EditOutcome LineEditor::erase_line() {
  line_.clear();
  return move_to(0);
}

EditOutcome LineEditor::erase_to_end() {
  // A cursor at the end is a valid position for erase and removes nothing.
  line_.erase(cursor_);
  insert_ = false;
  return EditOutcome::changed;
}

// Does no range check: callers pass a position from 0 to the line's length. Insert goes off even
// when the cursor stays put, as with Left at 0.
EditOutcome LineEditor::move_to(std::size_t position) {
  cursor_ = position;
  insert_ = false;
  return EditOutcome::changed;
}

}  // namespace zolt
