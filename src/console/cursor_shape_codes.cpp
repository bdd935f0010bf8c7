#include "console/cursor_shape_codes.h"

#include <curses.h>
#include <term.h>

#include "console/terminfo_text.h"

namespace zolt {

namespace {

// DECSCUSR styles. The PC's cursor blinks.
constexpr int blinking_block = 1;
constexpr int blinking_underline = 3;

// The Linux console's cursor sizes (its CSI ? n c): 2 an underline, 4 the lower half.
constexpr const char* console_underline = "\033[?2c";
constexpr const char* console_lower_half = "\033[?4c";

bool names_the_linux_console(const std::string& terminal_type) {
  return terminal_type.rfind("linux", 0) == 0;
}

}  // namespace

CursorShapeCodes cursor_shape_codes(const std::string& terminal_type) {
  if (const char* set_style = capability("Ss")) {
    return {without_padding(tiparm(set_style, blinking_underline)),
            without_padding(tiparm(set_style, blinking_block))};
  }
  if (names_the_linux_console(terminal_type)) return {console_underline, console_lower_half};
  const std::string normal = capability_text("cnorm");
  const std::string very_visible = capability_text("cvvis");
  if (!normal.empty() && !very_visible.empty()) return {normal, very_visible};
  return {};
}

}  // namespace zolt
