#include "program/frequency_list.h"

#include <stdexcept>

namespace zolt {

bool FrequencyList::append(float freq, float dur) {
  if (full()) return false;
  entries_.push_back(FrequencyEntry{freq, dur});
  return true;
}

FrequencyEntry& FrequencyList::entry(int k) {
  if (k < 1 || k > count()) throw std::out_of_range("no frequency list entry " + std::to_string(k));
  return entries_[static_cast<std::size_t>(k - 1)];
}

const FrequencyEntry& FrequencyList::entry(int k) const {
  return const_cast<FrequencyList&>(*this).entry(k);
}

void FrequencyList::clear() {
  entries_ = {};
}

}  // namespace zolt
