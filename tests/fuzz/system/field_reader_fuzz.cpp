// A file of any bytes read by any mix of number fields, string fields, lines and end
// tests: only the errors of reading (62, and 6 or 13 for a number) are raised; 62 comes
// exactly when the end test says so; a failed read leaves its variable as it was; every
// read that succeeds moves on; and no field or line holds what ends one.

#include <cmath>
#include <string>

#include "fuzz_check.h"
#include "system/runtime_error.h"
#include "system/scratch_files.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

constexpr std::uint8_t end_mark = 26;

bool holds_any(const std::string& text, std::string_view bytes) {
  return text.find_first_of(bytes) != std::string::npos;
}

// The bytes that reading can reach: those before the first Ctrl+Z.
std::string_view data_of(std::string_view bytes) {
  return bytes.substr(0, bytes.find(static_cast<char>(end_mark)));
}

template <typename Describe>
void check_field(char kind, const std::string& text, const Describe& what) {
  check(!holds_any(text, std::string_view("\0\x1a", 2)), "no byte 0 and no Ctrl+Z is read", what);
  if (kind == 'l') {
    check(!holds_any(text, "\r\n"), "a line holds no line end", what);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  // Each read is two bits of these bytes: n a number, s a string, l a line, e the end test.
  std::string reads;
  for (int i = 0; i < 2; ++i) {
    const std::uint8_t pattern = input.byte();
    for (int bit = 0; bit < 8; bit += 2) reads += "nsle"[pattern >> bit & 3];
  }
  const std::string_view bytes = input.rest();
  zolt::fuzz::ScratchFiles& scratch = zolt::fuzz::scratch_files();
  scratch.open_with(bytes);
  zolt::TextFiles& files = scratch.files();
  const auto what_file = [&] { return shown(bytes) + " reads " + reads; };

  std::size_t successful = 0;
  for (std::size_t round = 0; round <= data_of(bytes).size() + 1; ++round) {
    const char kind = reads[round % reads.size()];
    const bool was_at_end = files.at_end(1);
    if (kind == 'e') continue;
    float number = -1.5f;
    std::string text = "<unread>";
    int error = 0;
    try {
      if (kind == 'n') files.read_fields(1, {&number});
      if (kind == 's') files.read_fields(1, {&text});
      if (kind == 'l') text = files.read_line(1);
    } catch (const zolt::RuntimeError& e) {
      error = e.number();
    }
    const auto what = [&] {
      return what_file() + ", read " + std::to_string(round) + " " + std::string(1, kind);
    };
    if (error != 0) {
      const bool conversion =
          kind == 'n' && (error == zolt::error::overflow || error == zolt::error::type_mismatch);
      check(conversion || error == zolt::error::input_past_end, "only the errors of reading",
            [&] { return what() + " raised " + std::to_string(error); });
      check(number == -1.5f && text == "<unread>", "a failed read leaves its variable", what);
      if (error == zolt::error::input_past_end) {
        check(files.at_end(1), "62 only at the end of the data", what);
        break;
      }
    } else {
      check(!was_at_end, "at the end of the data a read raises 62", what);
      check(std::isfinite(number), "a number read is finite", what);
      check_field(kind, text, [&] { return what() + " gave " + shown(text); });
    }
    ++successful;
  }
  check(successful <= data_of(bytes).size(), "every read moves on", what_file);
  files.close_all_files();
  return 0;
}
