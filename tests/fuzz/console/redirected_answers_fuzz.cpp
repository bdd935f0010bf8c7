// Numeric questions answered from redirected standard input of any bytes: each answer is
// the number of the next line that is one, as the line editor leaves it (a carriage
// return, a line feed or both end a line once); lines that are none are asked again; the
// end of the input raises error 62, Ctrl+C ends the program.

#include <sys/mman.h>
#include <unistd.h>

#include <vector>

#include "console/line_editor.h"
#include "console/line_input.h"
#include "console/number_parse.h"
#include "console/text_screen.h"
#include "fuzz_check.h"
#include "keys/byte_key_source.h"
#include "system/restart_or_end.h"
#include "system/runtime_error.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

// What the answers are to be: the values of the lines that are numbers, and whether the
// input ends with Ctrl+C rather than its end.
struct Expected {
  std::vector<float> values;
  bool breaks = false;
};

Expected expected_of(std::string_view bytes) {
  Expected expected;
  zolt::LineEditor editor;
  bool after_return = false;
  for (unsigned char byte : bytes) {
    const bool skip = after_return && byte == '\n';
    after_return = byte == '\r';
    if (skip) continue;
    const zolt::EditOutcome outcome =
        editor.apply(zolt::Key::character(byte == '\n' ? '\r' : byte));
    if (outcome == zolt::EditOutcome::break_key) {
      expected.breaks = true;
      return expected;
    }
    if (outcome == zolt::EditOutcome::enter) {
      const zolt::NumberAnswer answer = zolt::parse_number_answer(editor.line());
      if (answer.status == zolt::AnswerStatus::ok) expected.values.push_back(answer.value);
      editor = zolt::LineEditor();
    }
  }
  return expected;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const int fd = memfd_create("answers", 0);
  check(fd >= 0, "a memory file for the input");
  check(write(fd, data, size) == static_cast<ssize_t>(size), "the input fits the memory file");
  lseek(fd, 0, SEEK_SET);

  const Expected expected = expected_of(bytes);
  zolt::TextScreen screen;
  zolt::ByteKeySource keys(fd, false);
  zolt::LineInput input(screen, keys, nullptr);
  std::size_t answered = 0;
  bool broke = false;
  int error = 0;
  try {
    for (;;) {
      const float value = input.input_number("N");
      check(answered < expected.values.size(), "no answer the input does not hold",
            [&] { return shown(bytes); });
      check(value == expected.values[answered], "each answer is the next line's number",
            [&] { return shown(bytes) + " answer " + std::to_string(answered); });
      ++answered;
    }
  } catch (const zolt::RuntimeError& e) {
    error = e.number();
  } catch (const zolt::ProgramEnd&) {
    broke = true;
  }
  close(fd);
  check(broke == expected.breaks, "Ctrl+C and only Ctrl+C ends the program", shown(bytes));
  check(broke || error == zolt::error::input_past_end, "the end of the input raises 62",
        shown(bytes) + " raised " + std::to_string(error));
  check(answered == expected.values.size(), "every number line is an answer", shown(bytes));
  return 0;
}
