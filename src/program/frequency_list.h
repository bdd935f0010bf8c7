#pragma once
// The frequency list: the entries the runs play and the sets hold, numbered from 1, each
// a frequency in cycles per second and a duration in seconds. It holds at most
// max_entries; an entry past them is refused, and the caller decides what a full list
// means to the user (the beep and the question again when typing, error 7 when a file
// is read).

#include <cstddef>
#include <vector>

namespace zolt {

struct FrequencyEntry {
  float freq = 0;  // cycles per second
  float dur = 0;   // seconds
};

class FrequencyList {
 public:
  static constexpr int max_entries = 10000;

  // Adds an entry after the last; false, and the list unchanged, when it is full.
  bool append(float freq, float dur);

  // Entry k, 1 to count(); std::out_of_range for any other k.
  FrequencyEntry& entry(int k);
  const FrequencyEntry& entry(int k) const;

  int count() const { return static_cast<int>(entries_.size()); }
  bool full() const { return count() >= max_entries; }

  // No entries, and the storage given back.
  void clear();

 private:
  std::size_t index_of(int k) const;
  std::vector<FrequencyEntry> entries_;
};

}  // namespace zolt
