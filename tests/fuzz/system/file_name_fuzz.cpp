// Any name made into the one full name: only the errors of a bad name are raised (52, 64,
// 68); the full name is on drive C: (or marks another drive), at most 129 characters, in
// upper case, each step a proper 8.3 name; and the full name, given again, is itself.

#include <string>

#include "fuzz_check.h"
#include "system/file_name.h"
#include "system/runtime_error.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

bool is_wildcard_step(const std::string& step) {
  return step.find_first_of("*?") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  const bool wildcards = input.byte() % 2 == 1;
  const std::string_view name = input.rest();
  zolt::FileName normal;
  try {
    normal = zolt::normalise_file_name(name, wildcards);
  } catch (const zolt::RuntimeError& e) {
    const int n = e.number();
    check(n == zolt::error::bad_file_name_or_number || n == zolt::error::bad_file_name ||
              n == zolt::error::device_unavailable,
          "only the errors of a bad name", shown(name) + " raised " + std::to_string(n));
    return 0;
  }
  const std::string what = shown(name) + " -> " + shown(normal.full);
  check(normal.full.size() <= 129, "a full name of at most 129 characters", what);
  check(normal.full.compare(1, 2, ":\\") == 0 && (normal.full[0] == 'C') != normal.other_drive,
        "a full name starts at the root of its drive", what);
  check(normal.full.find_first_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos,
        "a full name is in upper case", what);
  check(!normal.file.empty(), "a full name names a file", what);
  for (const std::string& folder : normal.folders) {
    check(zolt::strict_8_3_form(folder) == folder, "each folder is an 8.3 name", what);
  }
  if (!is_wildcard_step(normal.file)) {
    check(zolt::strict_8_3_form(normal.file) == normal.file, "the file is an 8.3 name", what);
  } else {
    check(wildcards, "wildcards only where they are allowed", what);
  }

  zolt::FileName again;
  try {
    again = zolt::normalise_file_name(normal.full, wildcards);
  } catch (const zolt::RuntimeError& e) {
    // Another drive's root is kept as it was written, and that drive has nothing on it.
    check(normal.other_drive, "a full name is a valid name",
          what + " raised " + std::to_string(e.number()));
    return 0;
  }
  check(again.full == normal.full && again.folders == normal.folders && again.file == normal.file,
        "a full name normalises to itself", what + " -> " + shown(again.full));
  return 0;
}
