/*
 * Reads a set entry by entry into a frequency list and writes a whole list back, both through the
 * same file number.
 */
#include "sets/set_file.h"

#include "system/runtime_error.h"

namespace zolt {

void open_set(TextFiles& files, std::string_view name) {
  files.open_input(set_file_number, name);
}

bool read_next_entry(TextFiles& files, FrequencyList& list) {
  if (files.at_end(set_file_number)) return false;
  // Tested before reading, so a full list is an error only when more data follows.
  if (list.full()) {
    files.close_file(set_file_number);
    raise_error(error::out_of_memory);
  }
  float freq = 0;
  float dur = 0;
  // Read into locals first, so that a failed read leaves the list unchanged.
  files.read_fields(set_file_number, {&freq, &dur});
  list.append(freq, dur);
  return true;
}

void write_set(TextFiles& files, std::string_view name, const FrequencyList& list) {
  files.open_output(set_file_number, name);
  for (int j = 1; j <= list.count(); ++j) {
    const FrequencyEntry& entry = list.entry(j);
    files.write_record(set_file_number, {entry.freq, entry.dur});
  }
  files.close_all();
}

}  // namespace zolt
