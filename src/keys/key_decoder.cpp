#include "keys/key_decoder.h"

#include <curses.h>

#include <array>

#include "keys/escape_sequence.h"
#include "system/cp437.h"

namespace zolt {

namespace {

namespace ext = extended_code;

constexpr std::uint8_t esc = 27;
constexpr std::uint8_t backspace = 8;
constexpr std::uint8_t delete_byte = 127;
constexpr std::uint8_t enter = 13;
// Beyond this many parameter bytes a sequence is no key's; the rest is still read up to
// its final byte, so that none of it is typed.
constexpr std::size_t longest_parameters = 16;

// A key of the editing block with the PC codes it reports plain, with Ctrl and with Alt
// (the Alt codes are those of the enhanced keyboard). Shift alone reports the plain code.
struct EditingKey {
  const char* extended_name;  // terminfo's name stem for the key with modifiers
  std::uint8_t plain;
  std::uint8_t ctrl;
  std::uint8_t alt;
};

constexpr std::array<EditingKey, 10> editing_keys = {{
    {"kLFT", ext::left, ext::ctrl_left, 155},
    {"kRIT", ext::right, ext::ctrl_right, 157},
    {"kUP", ext::up, ext::ctrl_up, 152},
    {"kDN", ext::down, ext::ctrl_down, 160},
    {"kHOM", ext::home, ext::ctrl_home, 151},
    {"kEND", ext::end, ext::ctrl_end, 159},
    {"kPRV", ext::page_up, ext::ctrl_page_up, 153},
    {"kNXT", ext::page_down, ext::ctrl_page_down, 161},
    {"kIC", ext::insert, 146, 162},
    {"kDC", ext::del, 147, 163},
}};

// The PC's modifier groups of the function keys, in the order of its code blocks.
enum class Modifier { none, shift, ctrl, alt };

// xterm numbers a modified key 2 Shift, 3 Alt, 4 Shift+Alt, 5 Ctrl, 6 Ctrl+Shift,
// 7 Ctrl+Alt, 8 all three; the PC keyboard lets Alt win over Ctrl and Ctrl over Shift.
Modifier modifier_of(int xterm_number) {
  switch (xterm_number) {
    case 2:
      return Modifier::shift;
    case 3:
    case 4:
    case 7:
    case 8:
      return Modifier::alt;
    case 5:
    case 6:
      return Modifier::ctrl;
    default:
      return Modifier::none;
  }
}

Key editing_key(const EditingKey& key, Modifier modifier) {
  switch (modifier) {
    case Modifier::ctrl:
      return Key::extended(key.ctrl);
    case Modifier::alt:
      return Key::extended(key.alt);
    case Modifier::none:
    case Modifier::shift:
      break;
  }
  return Key::extended(key.plain);
}

std::optional<Key> editing_key_named(std::string_view name) {
  int xterm_number = 2;  // a bare stem such as kLFT is the shifted key
  if (!name.empty() && name.back() >= '3' && name.back() <= '8') {
    xterm_number = name.back() - '0';
    name.remove_suffix(1);
  }
  for (const EditingKey& key : editing_keys) {
    if (name == key.extended_name) return editing_key(key, modifier_of(xterm_number));
  }
  return std::nullopt;
}

// F1 to F12 (`key` 1 to 12) in one of the PC's modifier groups.
Key function_key_in_group(int key, Modifier modifier) {
  static constexpr std::array<std::uint8_t, 4> first_ten = {ext::f1, ext::shift_f1, ext::ctrl_f1,
                                                            ext::alt_f1};
  static constexpr std::array<std::uint8_t, 4> eleventh = {ext::f11, ext::shift_f11, ext::ctrl_f11,
                                                           ext::alt_f11};
  const auto group = static_cast<std::size_t>(modifier);
  if (key <= 10) return Key::extended(static_cast<std::uint8_t>(first_ten[group] + key - 1));
  return Key::extended(static_cast<std::uint8_t>(eleventh[group] + key - 11));
}

// terminfo's function key `number` 1 to 63: xterm-like terminals give F13 to F24 for
// Shift+F1 to F12, F25 to F36 Ctrl, F37 to F48 Ctrl+Shift, F49 to F60 Alt and F61 to F63
// Alt+Shift.
std::optional<Key> function_key(int number) {
  static constexpr std::array<Modifier, 6> modifier_groups = {Modifier::none, Modifier::shift,
                                                              Modifier::ctrl, Modifier::ctrl,
                                                              Modifier::alt,  Modifier::alt};
  if (number < 1 || number > 63) return std::nullopt;
  return function_key_in_group((number - 1) % 12 + 1, modifier_groups[(number - 1) / 12]);
}

std::optional<Key> standard_key(int code) {
  switch (code) {
    case KEY_UP:
    case KEY_SR:
      return Key::extended(ext::up);
    case KEY_DOWN:
    case KEY_SF:
      return Key::extended(ext::down);
    case KEY_LEFT:
    case KEY_SLEFT:
      return Key::extended(ext::left);
    case KEY_RIGHT:
    case KEY_SRIGHT:
      return Key::extended(ext::right);
    case KEY_HOME:
    case KEY_SHOME:
    case KEY_A1:
      return Key::extended(ext::home);
    case KEY_END:
    case KEY_SEND:
    case KEY_C1:
      return Key::extended(ext::end);
    case KEY_PPAGE:
    case KEY_SPREVIOUS:
    case KEY_A3:
      return Key::extended(ext::page_up);
    case KEY_NPAGE:
    case KEY_SNEXT:
    case KEY_C3:
      return Key::extended(ext::page_down);
    case KEY_IC:
    case KEY_SIC:
      return Key::extended(ext::insert);
    case KEY_DC:
    case KEY_SDC:
      return Key::extended(ext::del);
    case KEY_BTAB:
      return Key::extended(ext::shift_tab);
    case KEY_BACKSPACE:
      return Key::character(backspace);
    case KEY_ENTER:
      return Key::character(enter);
    default:
      break;
  }
  if (code >= KEY_F(1) && code <= KEY_F(63)) return function_key(code - KEY_F0);
  return std::nullopt;
}

// The scan codes of the letter rows: Q to P 16 to 25, A to L 30 to 38, Z to M 44 to 50.
constexpr std::array<std::uint8_t, 26> alt_letters = {
    30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A to M
    49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N to Z
};

// Alt with a punctuation key: the key's unshifted and shifted characters on a US layout
// and the enhanced keyboard's code for it.
struct AltPunctuation {
  char unshifted;
  char shifted;
  std::uint8_t code;
};

constexpr std::array<AltPunctuation, 21> alt_punctuation = {{
    {'1', '!', 120}, {'2', '@', 121}, {'3', '#', 122}, {'4', '$', 123}, {'5', '%', 124},
    {'6', '^', 125}, {'7', '&', 126}, {'8', '*', 127}, {'9', '(', 128}, {'0', ')', 129},
    {'-', '_', 130}, {'=', '+', 131}, {'[', '{', 26},  {']', '}', 27},  {';', ':', 39},
    {'\'', '"', 40}, {'`', '~', 41},  {'\\', '|', 43}, {',', '<', 51},  {'.', '>', 52},
    {'/', '?', 53},
}};

}  // namespace

std::optional<Key> key_of_function_key(int code, std::string_view name) {
  if (const std::optional<Key> key = standard_key(code)) return key;
  return editing_key_named(name);
}

std::optional<Key> modified_editing_key(std::string_view stem, int xterm_modifier) {
  if (xterm_modifier < 1 || xterm_modifier > 8) return std::nullopt;
  for (const EditingKey& key : editing_keys) {
    if (stem == key.extended_name) return editing_key(key, modifier_of(xterm_modifier));
  }
  return std::nullopt;
}

std::optional<Key> modified_function_key(int number, int xterm_modifier) {
  if (number < 1 || number > 12 || xterm_modifier < 1 || xterm_modifier > 8) return std::nullopt;
  return function_key_in_group(number, modifier_of(xterm_modifier));
}

std::optional<Key> alt_key_of(std::uint8_t byte) {
  if (byte >= 'a' && byte <= 'z') return Key::extended(alt_letters[byte - 'a']);
  if (byte >= 'A' && byte <= 'Z') return Key::extended(alt_letters[byte - 'A']);
  for (const AltPunctuation& key : alt_punctuation) {
    if (byte == key.unshifted || byte == key.shifted) return Key::extended(key.code);
  }
  switch (byte) {
    case ' ':
      return Key::character(' ');  // Alt+Space types a blank
    case backspace:
    case delete_byte:
      return Key::extended(14);
    case '\t':
      return Key::extended(165);
    case enter:
      return Key::extended(28);
    default:
      return std::nullopt;
  }
}

void KeyDecoder::feed(int code, std::string_view name) {
  if (code >= 0 && code <= 0xFF) {
    feed_byte(static_cast<std::uint8_t>(code));
    return;
  }
  // A function key ends whatever was waiting for its next byte.
  flush();
  const std::optional<Key> key = key_of_function_key(code, name);
  if (key) emit(*key);
}

void KeyDecoder::flush() {
  if (state_ == State::escape) emit(Key::character(esc));
  if (state_ == State::sequence) {
    if (parameters_.empty()) {
      emit(*alt_key_of(static_cast<std::uint8_t>(introducer_)));
    } else {
      emit(Key::extended(ext::unnamed));
    }
  }
  if (state_ == State::utf8) emit(Key::unmappable());
  state_ = State::idle;
}

std::optional<Key> KeyDecoder::next() {
  if (keys_.empty()) return std::nullopt;
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::feed_byte(std::uint8_t byte) {
  switch (state_) {
    case State::escape:
      if (byte == esc) {
        emit(Key::character(esc));
        return;
      }
      if (byte == '[' || byte == 'O') {
        state_ = State::sequence;
        introducer_ = static_cast<char>(byte);
        parameters_.clear();
        return;
      }
      state_ = State::idle;
      if (const std::optional<Key> alt = alt_key_of(byte)) {
        emit(*alt);
        return;
      }
      emit(Key::character(esc));
      break;
    case State::sequence:
      if (feed_sequence(byte)) return;
      state_ = State::idle;
      emit(Key::extended(ext::unnamed));
      break;
    case State::utf8:
      if ((byte & 0xC0) == 0x80) {
        utf8_value_ = (utf8_value_ << 6) | (byte & 0x3F);
        if (--utf8_missing_ == 0) finish_utf8();
        return;
      }
      state_ = State::idle;
      emit(Key::unmappable());
      break;
    case State::idle:
      break;
  }
  if (byte == esc) {
    state_ = State::escape;
  } else if (byte == 0) {
    emit(Key::extended(ext::ctrl_2));  // Ctrl+2 (Ctrl+@) sends NUL
  } else if (byte == delete_byte) {
    emit(Key::character(backspace));
  } else if (byte < 0x80) {
    emit(Key::character(byte));
  } else {
    start_utf8(byte);
  }
}

bool KeyDecoder::feed_sequence(std::uint8_t byte) {
  // The Linux console's function keys: ESC [ [ and a letter.
  const bool linux_function_key = introducer_ == '[' && byte == '[' && parameters_.empty();
  if ((byte >= 0x20 && byte <= 0x3F) || linux_function_key) {
    if (parameters_.size() < longest_parameters) {
      parameters_.push_back(static_cast<char>(byte));
    } else {
      parameters_.back() = '\x7f';  // too long: matches no key
    }
    return true;
  }
  if (byte < 0x40 || byte > 0x7E) return false;
  state_ = State::idle;
  emit(key_of_escape_sequence(introducer_, parameters_, static_cast<char>(byte)));
  return true;
}

void KeyDecoder::start_utf8(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) {
    utf8_length_ = 2;
    utf8_value_ = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    utf8_length_ = 3;
    utf8_value_ = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    utf8_length_ = 4;
    utf8_value_ = lead & 0x07;
  } else {
    emit(Key::unmappable());  // a stray continuation byte or a byte UTF-8 never uses
    return;
  }
  utf8_missing_ = utf8_length_ - 1;
  state_ = State::utf8;
}

void KeyDecoder::finish_utf8() {
  state_ = State::idle;
  // Overlong forms, surrogates and values past U+10FFFF are not characters.
  static constexpr std::array<char32_t, 5> smallest = {0, 0, 0x80, 0x800, 0x10000};
  const bool valid = utf8_value_ >= smallest[static_cast<std::size_t>(utf8_length_)] &&
                     utf8_value_ <= 0x10FFFF && !(utf8_value_ >= 0xD800 && utf8_value_ <= 0xDFFF);
  const std::optional<std::uint8_t> code = valid ? cp437::from_unicode(utf8_value_) : std::nullopt;
  // A character of the page typed this way is its byte, even one below 128 (U+263A).
  emit(code ? Key::character(*code) : Key::unmappable());
}

}  // namespace zolt
