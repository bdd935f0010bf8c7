#include "keys/keyboard.h"

#include <optional>

#include "keys/key_source.h"
#include "system/restart_or_end.h"

namespace zolt {

namespace {

// A key read from `keys`; the end of redirected input is the program's normal end.
std::optional<Key> read_or_quit(KeySource& keys, bool wait) {
  try {
    return keys.read_key(wait);
  } catch (const EndOfInput&) {
    quit();
  }
}

bool in_range(std::uint8_t code, int first, int last) {
  return code >= first && code <= last;
}

}  // namespace

bool is_reported_extended_code(std::uint8_t code) {
  // Ctrl+2; Shift+Tab; Alt with the three letter rows; F1 to F10; the keypad's cursor and
  // editing keys (not 74, 76, 78: the keypad's minus, 5 and plus); then everything from
  // Shift+F1 to Alt+F12 without a gap.
  return code == 3 || code == 15 || in_range(code, 16, 25) || in_range(code, 30, 38) ||
         in_range(code, 44, 50) || in_range(code, 59, 68) || in_range(code, 71, 73) || code == 75 ||
         code == 77 || in_range(code, 79, 140);
}

std::string Keyboard::poll_key() {
  for (;;) {
    const std::optional<Key> key = read_or_quit(keys_, false);
    if (!key) return {};
    switch (key->kind) {
      case Key::Kind::character:
        return std::string(1, static_cast<char>(key->code));
      case Key::Kind::extended:
        if (is_reported_extended_code(key->code)) {
          return std::string{'\0', static_cast<char>(key->code)};
        }
        break;
      case Key::Kind::unmappable:
        break;
    }
  }
}

std::string Keyboard::wait_key() {
  for (;;) {
    const std::optional<Key> key = read_or_quit(keys_, true);
    if (!key) continue;  // a source that woke without a key: wait again
    switch (key->kind) {
      case Key::Kind::character:
        return std::string(1, static_cast<char>(key->code));
      case Key::Kind::extended:
        if (is_reported_extended_code(key->code)) return std::string(1, '\0');
        break;
      case Key::Kind::unmappable:
        break;
    }
  }
}

}  // namespace zolt
