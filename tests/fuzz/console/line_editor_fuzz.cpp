// The line editor fed any keys from any starting line: the line never holds more than 255
// bytes, the cursor never leaves it, a refused key changes nothing, and the line holds
// only bytes that were there, were typed, or are the blanks of Tab and Right.

#include <bitset>
#include <string>

#include "console/line_editor.h"
#include "fuzz_check.h"

namespace {

using zolt::EditOutcome;
using zolt::Key;
using zolt::fuzz::shown;

// Two bytes a key: the kind (mostly characters), then the code.
Key key_of(std::uint8_t kind, std::uint8_t code) {
  if (kind < 150) return Key::character(code);
  if (kind < 250) return Key::extended(code);
  return Key::unmappable();
}

std::string state_of(const zolt::LineEditor& editor) {
  return shown(editor.line()) + " cursor " + std::to_string(editor.cursor()) +
         (editor.insert_mode() ? " insert" : " overwrite");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  const std::uint8_t start = input.byte();
  zolt::LineEditor editor;
  if (start & 1) {
    // A starting line of up to 300 bytes (cut to 255) and any cursor.
    std::string line;
    const std::size_t length = input.byte() + (start & 2 ? 45u : 0u);
    for (std::size_t i = 0; i < length && !input.empty(); ++i)
      line += static_cast<char>(input.byte());
    const std::size_t cursor = input.byte() + (start & 4 ? 100u : 0u);
    editor = zolt::LineEditor(line, cursor, (start & 8) != 0);
  }
  std::bitset<256> allowed;  // bytes that may stand in the line
  allowed.set(' ');
  for (unsigned char c : editor.line()) allowed.set(c);

  while (input.size() >= 2) {
    const std::uint8_t kind = input.byte();
    const Key key = key_of(kind, input.byte());
    if (key.kind == Key::Kind::character) allowed.set(key.code);
    const std::string line_before = editor.line();
    const std::size_t cursor_before = editor.cursor();
    const bool insert_before = editor.insert_mode();
    const zolt::LineEditor before = editor;

    const EditOutcome outcome = editor.apply(key);
    // Described only when a check fails: building it for every key would slow the run.
    const auto after = [&] {
      return state_of(before) + ", key " + std::to_string(static_cast<int>(key.kind)) + ":" +
             std::to_string(key.code) + " -> " + state_of(editor);
    };
    const auto check = [&](bool holds, const char* property) {
      if (!holds) zolt::fuzz::fail(property, after());
    };
    check(editor.line().size() <= zolt::LineEditor::max_length, "the line is at most 255 bytes");
    check(editor.cursor() <= editor.line().size(), "the cursor stays on the line");
    for (unsigned char c : editor.line()) {
      check(allowed.test(c), "the line holds only typed bytes and blanks");
    }
    check(editor.line().size() <= line_before.size() + 8, "one key adds at most 8 bytes");
    switch (outcome) {
      case EditOutcome::beep:
        check(editor.line() == line_before && editor.cursor() == cursor_before &&
                  editor.insert_mode() == insert_before,
              "a refused key changes nothing");
        break;
      case EditOutcome::ignored:
      case EditOutcome::break_key:
        check(editor.line() == line_before && editor.cursor() == cursor_before,
              "an ignored key moves nothing");
        break;
      case EditOutcome::enter:
        check(editor.line() == line_before && !editor.insert_mode(),
              "Enter keeps the line and ends insert mode");
        break;
      case EditOutcome::changed:
        break;
    }
    // A plain character replaces the one under the cursor in overwrite mode, always.
    const bool plain = key.kind == Key::Kind::character && key.code >= 32 && key.code != 127;
    if (plain && !insert_before && cursor_before < line_before.size()) {
      check(outcome == EditOutcome::changed && editor.line().size() == line_before.size() &&
                editor.line()[cursor_before] == static_cast<char>(key.code),
            "overwriting is never refused");
    } else if (plain) {
      const bool room = line_before.size() < zolt::LineEditor::max_length;
      check(outcome == (room ? EditOutcome::changed : EditOutcome::beep),
            "a character is entered while there is room, refused when not");
    }
  }
  return 0;
}
