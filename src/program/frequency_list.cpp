/*
 * Keeps the entries in a vector; both lookups turn a number into a position through one checked
 * conversion.
 */
#include "program/frequency_list.h"

#include <stdexcept>
#include <string>

namespace zolt {

bool FrequencyList::append(float freq, float dur) {
  if (full()) return false;
  entries_.push_back(FrequencyEntry{freq, dur});
  return true;
}

std::size_t FrequencyList::index_of(int k) const {
  // Checked while k is still signed: with three entries, 3 gives position 2, and 0 or 4 throws.
  if (k < 1 || k > count()) throw std::out_of_range("no frequency list entry " + std::to_string(k));
  return static_cast<std::size_t>(k - 1);
}

FrequencyEntry& FrequencyList::entry(int k) {
  return entries_[index_of(k)];
}

const FrequencyEntry& FrequencyList::entry(int k) const {
  return entries_[index_of(k)];
}

void FrequencyList::clear() {
  entries_ = {};
}

}  // namespace zolt
