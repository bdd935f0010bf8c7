#pragma once
// The questions: a prompt, a line typed and edited with the PC line editor's keys, and
// an answer that is returned only once it is valid ("Redo from start" otherwise).

#include <functional>
#include <string>
#include <string_view>

namespace zolt {

class TextScreen;
class KeySource;
struct Key;

class LineInput {
 public:
  // `beep` sounds for refused keys.
  LineInput(TextScreen& screen, KeySource& keys, std::function<void()> beep);

  // Prints the prompt, "? ", and returns the typed number; refused answers are asked
  // again. Ctrl+C prints "*Break*" and throws ProgramEnd{true}; the end of redirected
  // input raises error 62.
  float input_number(std::string_view prompt);

  // As input_number, for a text answer (quotes and commas as the text rules say).
  std::string input_text(std::string_view prompt);

 private:
  // Asks once: the prompt and "? ", then the edited line up to ENTER and the line end.
  std::string read_line(std::string_view prompt);
  // The next key of the line; raises error 62 at the end of redirected input.
  Key next_key();
  // After a refused answer: an empty row, `message` (if any), "Redo from start".
  void refuse(std::string_view message);

  TextScreen& screen_;
  KeySource& keys_;
  std::function<void()> beep_;
  // Redirected input: a line ended by a carriage return, whose line feed is still to come.
  bool after_carriage_return_ = false;
};

}  // namespace zolt
