#include "console/terminal_colors.h"

#include <array>

namespace zolt {

namespace {

// CGA's bits are intensity, red, green, blue; ANSI's are bright, blue, green, red.
constexpr std::array<int, 8> ansi_of_cga = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int bright_bit = 8;

}  // namespace

int ansi_color_of(int cga_color) {
  return ansi_of_cga[static_cast<std::size_t>(cga_color & 7)] | (cga_color & bright_bit);
}

CellLook look_of(const Attribute& attribute, int terminal_colors) {
  CellLook look;
  look.foreground = ansi_color_of(attribute.foreground);
  look.background = ansi_color_of(attribute.background & 7);
  look.blink = attribute.blink;
  if (terminal_colors < 16) {
    look.bold = (look.foreground & bright_bit) != 0;
    look.foreground &= 7;
  }
  return look;
}

}  // namespace zolt
