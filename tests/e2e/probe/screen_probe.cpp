// A small program for the terminal's end-to-end tests: it shows colours, code page 437
// glyphs and a cursor through the program's own terminal session and text screen, then
// reports every key it reads with its decoded PC code, until "q" or the end of input.
// Without a terminal it prints its screen's rows on standard output at the end. It takes
// and gives back the terminal as the program does.

#include <cstdio>
#include <memory>
#include <string>

#include "console/text_screen.h"
#include "program_assembly.h"

namespace {

using zolt::Ending;
using zolt::Key;
using zolt::TextScreen;

std::string describe(const Key& key) {
  switch (key.kind) {
    case Key::Kind::character:
      return "char " + std::to_string(key.code);
    case Key::Kind::extended:
      return "ext " + std::to_string(key.code);
    case Key::Kind::unmappable:
      break;
  }
  return "unmappable";
}

void draw(TextScreen& screen, bool shown) {
  screen.set_color(14, 1);
  screen.clear_screen();
  screen.print_text("PROBE READY", Ending::end_line);
  // Row 2: glyphs of the PC character set.
  for (int code : {1, 3, 127, 0xC9, 0xCD, 0xBB, 0xB0, 0xE1, 0x82, 0xFB, 0xF8, 0xAB}) {
    screen.put_char(static_cast<std::uint8_t>(code));
  }
  screen.new_line();
  // Row 3: the sixteen foregrounds on blue, then blinking bright white.
  for (int foreground = 0; foreground < 16; ++foreground) {
    screen.set_color(foreground, 1);
    screen.put_char(static_cast<std::uint8_t>('A' + foreground));
  }
  screen.set_color(31, 4);
  screen.print_text("BLINK", Ending::end_line);
  screen.set_color(14, 1);
  screen.print_text(shown ? "VIEW yes" : "VIEW no", Ending::end_line);
  screen.locate(25, 1);
  screen.print_text("ROW 25", Ending::stay);
  screen.locate(5, 1);
}

}  // namespace

int main() {
  const std::unique_ptr<zolt::TerminalSession> session = zolt::open_terminal();
  if (!session) return 1;
  TextScreen screen;
  screen.attach(session->view());
  draw(screen, session->view() != nullptr);
  zolt::KeySource& keys = session->keys();
  int count = 0;
  bool insert = false;
  for (;;) {
    screen.show_cursor(insert ? zolt::CursorShape::half_block : zolt::CursorShape::underline);
    std::optional<Key> key;
    try {
      key = keys.read_key(true);
    } catch (const zolt::EndOfInput&) {
      screen.hide_cursor();
      screen.print_text("END OF INPUT", Ending::end_line);
      break;
    }
    screen.hide_cursor();
    if (!key) continue;
    ++count;
    screen.print_text("KEY " + std::to_string(count) + ": " + describe(*key), Ending::end_line);
    if (*key == Key::extended(zolt::extended_code::insert)) insert = !insert;
    if (*key == Key::character('q')) break;
  }
  screen.print_text("BYE", Ending::stay);
  const bool headless = session->view() == nullptr;
  zolt::close_terminal(*session);
  if (headless) {
    for (int row = 1; row <= TextScreen::screen_rows; ++row)
      std::printf("%s\n", screen.row_text(row).c_str());
  }
  return 0;
}
