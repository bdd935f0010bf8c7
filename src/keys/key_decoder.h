#pragma once
// Turning what the terminal reports into PC keys. ncurses decodes the terminal's escape
// sequences through terminfo (keypad mode, with the extended key names such as kLFT5 for
// Ctrl+Left); this decoder maps its results onto PC keys, decodes the complete CSI and
// SS3 sequences that terminfo left undecoded (escape_sequence.h), joins an Esc with the
// key that follows at once into Alt+key, and assembles typed UTF-8 into code page 437
// bytes. No byte of an escape sequence is ever typed as a character.

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "keys/key.h"

namespace zolt {

// The PC key for an ncurses function key code (KEY_LEFT, KEY_F(5)...) or, for codes that
// terminfo's extended names define, for the name (kRIT5...); std::nullopt for a key the
// PC keyboard has no counterpart for.
std::optional<Key> key_of_function_key(int code, std::string_view name);

// The PC key for the editing key that terminfo's name stem (kLFT, kDC...) names, held
// with xterm's modifier number (1 none, 2 Shift, 3 Alt, 5 Ctrl... 8 all three);
// std::nullopt for another stem or number.
std::optional<Key> modified_editing_key(std::string_view stem, int xterm_modifier);

// F1 to F12 (`number` 1 to 12) held with xterm's modifier number; std::nullopt for
// another number.
std::optional<Key> modified_function_key(int number, int xterm_modifier);

// The PC key for Alt held with the key that types `byte` on a US layout (Alt+A is 30,
// Alt+1 is 120); std::nullopt when Alt gives no key of its own with it.
std::optional<Key> alt_key_of(std::uint8_t byte);

class KeyDecoder {
 public:
  // One result of ncurses' getch: a byte 0 to 255, or a function key code with its
  // name as keyname() gives it.
  void feed(int code, std::string_view name = {});

  // Nothing more came within the short follow-up delay: a waiting Esc is Esc alone, ESC [
  // or ESC O alone is Alt with [ or O, an escape sequence cut short is the key without a
  // character and a UTF-8 sequence cut short is an unmappable character.
  void flush();

  // True while an Esc, a partial escape sequence or a partial UTF-8 sequence waits for its
  // next byte.
  bool pending() const { return state_ != State::idle; }

  // The oldest decoded key, if any.
  std::optional<Key> next();

 private:
  enum class State { idle, escape, sequence, utf8 };

  void feed_byte(std::uint8_t byte);
  // Takes one byte of an escape sequence; false when the byte cannot be part of one (the
  // sequence is then cut short and the byte is taken by itself).
  bool feed_sequence(std::uint8_t byte);
  void start_utf8(std::uint8_t lead);
  void finish_utf8();
  void emit(Key key) { keys_.push_back(key); }

  State state_ = State::idle;
  char32_t utf8_value_ = 0;
  int utf8_length_ = 0;  // bytes in the whole sequence
  int utf8_missing_ = 0;
  char introducer_ = 0;     // '[' or 'O'
  std::string parameters_;  // what came between the introducer and the final byte
  std::deque<Key> keys_;
};

}  // namespace zolt
