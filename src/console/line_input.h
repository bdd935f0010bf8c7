#pragma once
// The questions: a prompt, a line typed and edited with the PC line editor's keys, and
// an answer that is returned only once it is valid ("Redo from start" otherwise).

#include <functional>
#include <string>
#include <string_view>

namespace zolt {

class TextScreen;
class KeySource;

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
  TextScreen& screen_;
  KeySource& keys_;
  std::function<void()> beep_;
};

}  // namespace zolt
