// A file of any bytes read line by line to its end: the lines hold every byte of the data
// but the line ends and byte 0, in order, and as many lines come as the data has line
// ends (a carriage return with its line feed, or either alone), plus one for what follows
// the last.

#include <string>
#include <vector>

#include "fuzz_check.h"
#include "system/runtime_error.h"
#include "system/scratch_files.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

// The lines of `data` by the line ends, before any Ctrl+Z, byte 0 dropped from each.
std::vector<std::string> lines_of(std::string_view bytes) {
  const std::string_view data = bytes.substr(0, bytes.find('\x1a'));
  std::vector<std::string> lines;
  std::string line;
  bool open = false;  // something of the current line has been seen
  for (std::size_t i = 0; i < data.size(); ++i) {
    const char c = data[i];
    if (c == '\r' || c == '\n') {
      if (c == '\r' && i + 1 < data.size() && data[i + 1] == '\n') ++i;
      lines.push_back(line);
      line.clear();
      open = false;
      continue;
    }
    open = true;
    if (c != '\0') line += c;
  }
  if (open) lines.push_back(line);
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zolt::fuzz::ScratchFiles& scratch = zolt::fuzz::scratch_files();
  scratch.open_with(bytes);
  zolt::TextFiles& files = scratch.files();

  std::vector<std::string> lines;
  while (!files.at_end(1)) {
    lines.push_back(files.read_line(1));
    check(lines.size() <= size, "every line moves on", [&] { return shown(bytes); });
  }
  int error = 0;
  try {
    files.read_line(1);
  } catch (const zolt::RuntimeError& e) {
    error = e.number();
  }
  check(error == zolt::error::input_past_end, "a line past the end raises 62", shown(bytes));
  check(lines == lines_of(bytes), "the lines are the data between its line ends", shown(bytes));
  files.close_all_files();
  return 0;
}
