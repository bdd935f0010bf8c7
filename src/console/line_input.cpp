/*
 * Asks a question on the text screen and repeats it until the answer parses. read_line feeds keys
 * from next_key to a fresh LineEditor and has AnswerArea draw the result; the input methods parse
 * the finished line and call refuse before asking again. Keyboard and redirected input share this
 * path, since next_key turns the line ends of redirected text into the editor's Enter.
 */
#include "console/line_input.h"

#include <utility>

#include "console/answer_area.h"
#include "console/line_editor.h"
#include "console/number_parse.h"
#include "console/text_answer.h"
#include "console/text_screen.h"
#include "keys/key_source.h"
#include "system/restart_or_end.h"
#include "system/runtime_error.h"

namespace zolt {

namespace {

constexpr std::uint8_t carriage_return = 13;
constexpr std::uint8_t line_feed = 10;

CursorShape cursor_shape_of(const LineEditor& editor) {
  return editor.insert_mode() ? CursorShape::half_block : CursorShape::underline;
}

}  // namespace

// Screen and key source are held by reference, so both must outlive this object.
LineInput::LineInput(TextScreen& screen, KeySource& keys, std::function<void()> beep)
    : screen_(screen), keys_(keys), beep_(std::move(beep)) {}

float LineInput::input_number(std::string_view prompt) {
  for (;;) {
    const NumberAnswer answer = parse_number_answer(read_line(prompt));
    // A break here leaves only the switch; the loop then prints the prompt again.
    switch (answer.status) {
      case AnswerStatus::ok:
        return answer.value;
      case AnswerStatus::redo:
        refuse({});
        break;
      case AnswerStatus::overflow:
        refuse(error_message(error::overflow));
        break;
      case AnswerStatus::type_mismatch:
        refuse(error_message(error::type_mismatch));
        break;
    }
  }
}

std::string LineInput::input_text(std::string_view prompt) {
  for (;;) {
    if (std::optional<std::string> answer = parse_text_answer(read_line(prompt))) {
      return std::move(*answer);
    }
    refuse({});
  }
}

std::string LineInput::read_line(std::string_view prompt) {
  screen_.put_text(prompt);
  screen_.put_char('?');
  screen_.put_char(' ');

  AnswerArea area(screen_);
  LineEditor editor;
  area.show(editor.line(), editor.cursor(), cursor_shape_of(editor));
  for (;;) {
    switch (editor.apply(next_key())) {
      case EditOutcome::changed:
      // Ignored keys are drawn too: a line feed returns ignored yet switches insert off, which
      // changes the cursor shape.
      case EditOutcome::ignored:
        area.show(editor.line(), editor.cursor(), cursor_shape_of(editor));
        break;
      case EditOutcome::beep:
        // An empty std::function would throw if called, so the beep is optional.
        if (beep_) beep_();
        break;
      case EditOutcome::enter:
        area.finish();
        return editor.line();
      case EditOutcome::break_key:
        // Ctrl+C may come with the cursor inside the line; moving to its end keeps "*Break*" from
        // covering typed text.
        area.leave_cursor_at(editor.line().size());
        keys_.discard_typeahead();
        screen_.put_text("*Break*");
        throw ProgramEnd{true};
    }
  }
}

Key LineInput::next_key() {
  for (;;) {
    Key key;
    try {
      std::optional<Key> read = keys_.read_key(true);
      if (!read) continue;
      key = *read;
    } catch (const EndOfInput&) {
      raise_error(error::input_past_end);
    }
    if (keys_.is_keyboard()) return key;

    // Redirected text ends its lines with a line feed alone or with CR LF: either ends the
    // answer once.
    const bool character = key.kind == Key::Kind::character;
    const bool skip = after_carriage_return_ && character && key.code == line_feed;
    // Updated before the skip, so one carriage return swallows one line feed at most. The flag
    // outlives the call because in CR LF the CR ends one answer and the LF arrives with the next.
    after_carriage_return_ = character && key.code == carriage_return;
    if (skip) continue;
    // The editor ignores code 10, so a lone line feed must become 13 to end the answer.
    if (character && key.code == line_feed) return Key::character(carriage_return);
    return key;
  }
}

void LineInput::refuse(std::string_view message) {
  screen_.new_line();
  if (!message.empty()) {
    screen_.put_text(message);
    screen_.new_line();
  }
  screen_.put_text("Redo from start");
  screen_.new_line();
}

}  // namespace zolt
