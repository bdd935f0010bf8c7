// Stored sets as their reader takes them: values in pairs, frequency then duration, until
// the end test says the data is over.
//
// - Any bytes as a set: each pair read either fills both values or fails with a reading
//   error (62, 6, 13) that leaves the value it failed on as it was; the pairs come to an
//   end within the data.
// - Any values written as a set by write_record: they read back as the values their
//   written form means, pair by pair, and the file is at its end right after the last.
//
// The set file reader (src/sets/set_file.*) reads through these same calls; its own
// harness, over read_set, goes beside this one as tests/fuzz/sets/set_file_fuzz.cpp with
// its seeds in tests/fuzz/sets/set_file/, and is built and run like the others.

#include <cmath>
#include <string>
#include <vector>

#include "console/number_format.h"
#include "console/number_parse.h"
#include "fuzz_check.h"
#include "system/runtime_error.h"
#include "system/scratch_files.h"
#include "system/single_real.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

void read_any_bytes(std::string_view bytes) {
  zolt::fuzz::ScratchFiles& scratch = zolt::fuzz::scratch_files();
  scratch.open_with(bytes);
  zolt::TextFiles& files = scratch.files();
  std::size_t pairs = 0;
  while (!files.at_end(1)) {
    float freq = -1.5f, dur = -1.5f;
    try {
      files.read_fields(1, {&freq, &dur});
    } catch (const zolt::RuntimeError& e) {
      const int n = e.number();
      check(n == zolt::error::input_past_end || n == zolt::error::overflow ||
                n == zolt::error::type_mismatch,
            "only the errors of reading",
            [&] { return shown(bytes) + " raised " + std::to_string(n); });
      check(dur == -1.5f, "the failed value stays as it was", [&] { return shown(bytes); });
      break;
    }
    check(std::isfinite(freq) && std::isfinite(dur), "the values read are finite",
          [&] { return shown(bytes); });
    ++pairs;
    check(pairs * 2 <= bytes.size() + 1, "every pair moves on", [&] { return shown(bytes); });
  }
  files.close_all_files();
}

void write_and_read(zolt::fuzz::InputBytes& input) {
  std::vector<float> values;
  while (input.size() >= 4) {
    const float value = input.float_bits();
    if (std::isfinite(value)) values.push_back(value);
  }
  if (values.size() % 2 == 1) values.pop_back();
  zolt::fuzz::ScratchFiles& scratch = zolt::fuzz::scratch_files();
  zolt::TextFiles& files = scratch.files();
  files.close_all_files();
  files.open_output(1, zolt::fuzz::ScratchFiles::name);
  for (std::size_t i = 0; i < values.size(); i += 2)
    files.write_record(1, {values[i], values[i + 1]});
  files.close_file(1);
  files.open_input(1, zolt::fuzz::ScratchFiles::name);
  for (std::size_t i = 0; i < values.size(); i += 2) {
    check(!files.at_end(1), "a pair written is there to read", std::to_string(i));
    float freq = 0, dur = 0;
    files.read_fields(1, {&freq, &dur});
    for (const auto& [written, read] :
         {std::pair{values[i], freq}, std::pair{values[i + 1], dur}}) {
      const float meant = zolt::to_single(zolt::number_from_text(zolt::format_written(written)));
      check(read == meant, "a value reads back as its written form",
            zolt::format_written(written) + " read as " + zolt::format_written(read));
    }
  }
  check(files.at_end(1), "the set ends after its last pair", std::to_string(values.size()));
  files.close_all_files();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  if (input.byte() % 2 == 0) {
    read_any_bytes(input.rest());
  } else {
    write_and_read(input);
  }
  return 0;
}
