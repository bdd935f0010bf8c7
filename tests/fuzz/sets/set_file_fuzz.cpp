// Any bytes as a stored set, read entry by entry to its end: the reader either fills the list with
// finite values, the same pairs that reading the fields two by two gives, or fails with an error of
// reading a set (62 for a value missing, 6 or 13 for one that is no single, 7 for too many
// entries).

#include <cmath>
#include <vector>

#include "fuzz_check.h"
#include "program/frequency_list.h"
#include "sets/set_file.h"
#include "system/runtime_error.h"
#include "system/scratch_files.h"

namespace {

using zolt::fuzz::check;
using zolt::fuzz::shown;

// The pairs as the fields give them, up to the first that fails.
std::vector<zolt::FrequencyEntry> pairs_of(zolt::fuzz::ScratchFiles& scratch,
                                           std::string_view bytes) {
  scratch.open_with(bytes);
  zolt::TextFiles& files = scratch.files();
  std::vector<zolt::FrequencyEntry> pairs;
  try {
    while (!files.at_end(1)) {
      zolt::FrequencyEntry entry;
      files.read_fields(1, {&entry.freq, &entry.dur});
      pairs.push_back(entry);
    }
  } catch (const zolt::RuntimeError&) {
  }
  files.close_all_files();
  return pairs;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  zolt::fuzz::ScratchFiles& scratch = zolt::fuzz::scratch_files();
  const std::vector<zolt::FrequencyEntry> pairs = pairs_of(scratch, bytes);

  scratch.open_with(bytes);
  scratch.files().close_all_files();
  zolt::FrequencyList list;
  try {
    zolt::open_set(scratch.files(), zolt::fuzz::ScratchFiles::name);
    while (zolt::read_next_entry(scratch.files(), list)) {
      check(list.count() <= zolt::FrequencyList::max_entries, "a list holds at most its bound",
            shown(bytes));
    }
  } catch (const zolt::RuntimeError& e) {
    const int n = e.number();
    check(n == zolt::error::input_past_end || n == zolt::error::overflow ||
              n == zolt::error::type_mismatch || n == zolt::error::out_of_memory,
          "only the errors of reading a set", shown(bytes) + " raised " + std::to_string(n));
    scratch.files().close_all_files();
    return 0;
  }
  check(list.count() == static_cast<int>(pairs.size()), "a set holds the pairs of its fields",
        shown(bytes));
  for (int k = 1; k <= list.count(); ++k) {
    const zolt::FrequencyEntry& entry = list.entry(k);
    check(std::isfinite(entry.freq) && std::isfinite(entry.dur), "a set's values are finite",
          shown(bytes));
    check(entry.freq == pairs[k - 1].freq && entry.dur == pairs[k - 1].dur,
          "each entry is the pair of its fields", shown(bytes) + " entry " + std::to_string(k));
  }
  scratch.files().close_all_files();
  return 0;
}
