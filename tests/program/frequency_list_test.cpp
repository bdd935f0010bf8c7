/*
 * Checks that the list counts its entries from one, hands them out for change in place and refuses
 * to grow past its bound until cleared.
 */
#include "program/frequency_list.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zolt {
namespace {

TEST(FrequencyList, NumbersItsEntriesFromOne) {
  FrequencyList list;
  EXPECT_TRUE(list.append(440, 1));
  EXPECT_TRUE(list.append(880, 2.5f));
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.entry(1).freq, 440);
  EXPECT_EQ(list.entry(2).dur, 2.5f);
  list.entry(2).dur = 3;
  EXPECT_EQ(list.entry(2).dur, 3);
  for (int k : {0, 3, -1}) EXPECT_THROW(list.entry(k), std::out_of_range) << k;
}

TEST(FrequencyList, RefusesAnEntryPastTheBoundAndEmptiesOnClear) {
  FrequencyList list;
  // Each frequency equals its entry's number, so reading 10000 back from the last one pins the
  // bound at 10000 and shows that the refused 37 did not overwrite it.
  for (int k = 1; k <= FrequencyList::max_entries; ++k) {
    ASSERT_TRUE(list.append(static_cast<float>(k), 1)) << k;
  }
  EXPECT_TRUE(list.full());
  EXPECT_FALSE(list.append(37, 1));
  EXPECT_EQ(list.count(), FrequencyList::max_entries);
  EXPECT_EQ(list.entry(FrequencyList::max_entries).freq, 10000);
  list.clear();
  EXPECT_EQ(list.count(), 0);
  EXPECT_FALSE(list.full());
  EXPECT_TRUE(list.append(37, 1));
}

}  // namespace
}  // namespace zolt
