#include "keys/escape_sequence.h"

#include <array>
#include <optional>
#include <vector>

#include "keys/key_decoder.h"

namespace zolt {

namespace {

namespace ext = extended_code;

constexpr Key unnamed_key = Key::extended(ext::unnamed);
// A number too long to be a parameter of a key.
constexpr int largest_parameter = 9999;

// The numbers of a parameter string "1;5"; an empty parameter is 0. std::nullopt when
// it holds anything but digits and semicolons (a private or intermediate byte).
std::optional<std::vector<int>> numbers_of(std::string_view parameters) {
  std::vector<int> numbers{0};
  for (char c : parameters) {
    if (c == ';') {
      numbers.push_back(0);
    } else if (c >= '0' && c <= '9') {
      numbers.back() = numbers.back() * 10 + (c - '0');
      if (numbers.back() > largest_parameter) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  return numbers;
}

// The modifier is the second number (ESC [ 1 ; 5 D); none given is 1.
int modifier_in(const std::vector<int>& numbers) {
  const int modifier = numbers.size() >= 2 ? numbers[1] : 1;
  return modifier == 0 ? 1 : modifier;
}

// The cursor keys and the keys ended by a letter: A to D, H (Home), F (End), P to S (F1
// to F4 as the VT's PF keys and xterm send them).
std::optional<Key> letter_key(char final_byte, int modifier) {
  switch (final_byte) {
    case 'A':
      return modified_editing_key("kUP", modifier);
    case 'B':
      return modified_editing_key("kDN", modifier);
    case 'C':
      return modified_editing_key("kRIT", modifier);
    case 'D':
      return modified_editing_key("kLFT", modifier);
    case 'H':
      return modified_editing_key("kHOM", modifier);
    case 'F':
      return modified_editing_key("kEND", modifier);
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      return modified_function_key(final_byte - 'P' + 1, modifier);
    default:
      return std::nullopt;
  }
}

// The VT editing keys and function keys ended by '~': ESC [ number ; modifier ~.
std::optional<Key> tilde_key(int number, int modifier) {
  switch (number) {
    case 1:
    case 7:
      return modified_editing_key("kHOM", modifier);
    case 2:
      return modified_editing_key("kIC", modifier);
    case 3:
      return modified_editing_key("kDC", modifier);
    case 4:
    case 8:
      return modified_editing_key("kEND", modifier);
    case 5:
      return modified_editing_key("kPRV", modifier);
    case 6:
      return modified_editing_key("kNXT", modifier);
    default:
      break;
  }
  // F1 to F5 are 11 to 15, F6 to F10 17 to 21, F11 and F12 23 and 24: the gaps are the
  // VT's keys between the groups.
  static constexpr std::array<int, 12> function_numbers = {11, 12, 13, 14, 15, 17,
                                                           18, 19, 20, 21, 23, 24};
  for (std::size_t key = 0; key < function_numbers.size(); ++key) {
    if (number == function_numbers[key]) {
      return modified_function_key(static_cast<int>(key) + 1, modifier);
    }
  }
  return std::nullopt;
}

std::optional<Key> csi_key(std::string_view parameters, char final_byte) {
  // The Linux console's F1 to F5.
  if (parameters == "[") {
    if (final_byte >= 'A' && final_byte <= 'E')
      return modified_function_key(final_byte - 'A' + 1, 1);
    return std::nullopt;
  }
  const std::optional<std::vector<int>> numbers = numbers_of(parameters);
  if (!numbers || numbers->size() > 2) return std::nullopt;
  if (final_byte == '~') return tilde_key(numbers->front(), modifier_in(*numbers));
  if (final_byte == 'Z' && parameters.empty()) return Key::extended(ext::shift_tab);
  // A letter key's first number, when there is one, is 1.
  if (numbers->size() == 2 && numbers->front() != 1) return std::nullopt;
  if (numbers->size() == 1 && !parameters.empty()) return std::nullopt;
  return letter_key(final_byte, modifier_in(*numbers));
}

// The keypad in application mode: ESC O j to y are * + , - . / and 0 to 9 (the final
// byte less 0x40), ESC O M its Enter and ESC O X its equals sign.
std::optional<Key> ss3_key(std::string_view parameters, char final_byte) {
  const std::optional<std::vector<int>> numbers = numbers_of(parameters);
  if (!numbers || numbers->size() > 2) return std::nullopt;
  if (parameters.empty()) {
    if (final_byte >= 'j' && final_byte <= 'y') {
      return Key::character(static_cast<std::uint8_t>(final_byte - 0x40));
    }
    if (final_byte == 'M') return Key::character('\r');
    if (final_byte == 'X') return Key::character('=');
  }
  // Some terminals send the modifier alone (ESC O 5 P).
  const int modifier =
      numbers->size() == 1 && !parameters.empty() ? numbers->front() : modifier_in(*numbers);
  return letter_key(final_byte, modifier);
}

}  // namespace

Key key_of_escape_sequence(char introducer, std::string_view parameters, char final_byte) {
  const std::optional<Key> key =
      introducer == 'O' ? ss3_key(parameters, final_byte) : csi_key(parameters, final_byte);
  return key.value_or(unnamed_key);
}

}  // namespace zolt
