#pragma once
// A key press as the PC keyboard reports it: an ordinary key is its character (a byte of
// code page 437), an extended key is its PC extended code (the BIOS scan code).

#include <cstdint>

namespace zolt {

struct Key {
  enum class Kind : std::uint8_t {
    character,   // `code` is the character: letters, Enter 13, Esc 27, Ctrl+letter 1 to 26...
    extended,    // `code` is the extended code: F1 59, Up 72, Ctrl+Left 115...
    unmappable,  // a typed character that code page 437 has no byte for
  };
  Kind kind = Kind::character;
  std::uint8_t code = 0;

  static constexpr Key character(std::uint8_t c) { return {Kind::character, c}; }
  static constexpr Key extended(std::uint8_t c) { return {Kind::extended, c}; }
  static constexpr Key unmappable() { return {Kind::unmappable, 0}; }
  friend constexpr bool operator==(const Key&, const Key&) = default;
};

// PC extended codes that the program's keys use.
namespace extended_code {
inline constexpr std::uint8_t ctrl_2 = 3;
inline constexpr std::uint8_t shift_tab = 15;
inline constexpr std::uint8_t f1 = 59;  // F1 to F10 are 59 to 68
inline constexpr std::uint8_t home = 71;
inline constexpr std::uint8_t up = 72;
inline constexpr std::uint8_t page_up = 73;
inline constexpr std::uint8_t left = 75;
inline constexpr std::uint8_t right = 77;
inline constexpr std::uint8_t end = 79;
inline constexpr std::uint8_t down = 80;
inline constexpr std::uint8_t page_down = 81;
inline constexpr std::uint8_t insert = 82;
inline constexpr std::uint8_t del = 83;
inline constexpr std::uint8_t shift_f1 = 84;  // Shift+F1 to F10: 84 to 93
inline constexpr std::uint8_t ctrl_f1 = 94;   // Ctrl+F1 to F10: 94 to 103
inline constexpr std::uint8_t alt_f1 = 104;   // Alt+F1 to F10: 104 to 113
inline constexpr std::uint8_t ctrl_print_screen = 114;
inline constexpr std::uint8_t ctrl_left = 115;
inline constexpr std::uint8_t ctrl_right = 116;
inline constexpr std::uint8_t ctrl_end = 117;
inline constexpr std::uint8_t ctrl_page_down = 118;
inline constexpr std::uint8_t ctrl_home = 119;
inline constexpr std::uint8_t alt_1 = 120;  // Alt+1 to 9, 0, minus, equals: 120 to 131
inline constexpr std::uint8_t ctrl_page_up = 132;
inline constexpr std::uint8_t f11 = 133;
inline constexpr std::uint8_t f12 = 134;
inline constexpr std::uint8_t shift_f11 = 135;
inline constexpr std::uint8_t shift_f12 = 136;
inline constexpr std::uint8_t ctrl_f11 = 137;
inline constexpr std::uint8_t ctrl_f12 = 138;
inline constexpr std::uint8_t alt_f11 = 139;
inline constexpr std::uint8_t alt_f12 = 140;
// Keys the PC reports but the program's table does not hold.
inline constexpr std::uint8_t ctrl_up = 141;
inline constexpr std::uint8_t ctrl_down = 145;
// A key the terminal sends that the PC keyboard has no code for (an escape sequence no
// key table names); it types nothing and the program's keys never use it.
inline constexpr std::uint8_t unnamed = 255;
}  // namespace extended_code

}  // namespace zolt
