/*
 * Steps a countdown of tones one fast period at a time, with no clock or samples involved.
 * Appended tones wait until a fast period takes them up, each follows the last without a gap, and
 * the device goes off when none is left. The tests also pin down when a caller may queue another
 * tone.
 */
#include "sound/timeline/tone_timeline.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(ToneTimeline, CountsDownAndChainsTonesAtTheExactFastPeriod) {
  ToneTimeline t;
  EXPECT_FALSE(t.tone_active());
  EXPECT_TRUE(t.caller_may_queue());
  t.append({2711, 3});
  t.append({1355, 2});
  EXPECT_TRUE(t.tone_active());
  EXPECT_FALSE(t.caller_may_queue());  // waiting 2

  // {step, periods_left, waiting_count, divisor, caller may queue} after each fast period.
  struct After {
    FastPeriodStep step;
    std::uint16_t left, waiting;
    bool may_queue;
  };
  const After expected[] = {
      {FastPeriodStep::next_tone, 3, 1, false},  // 1 | 3 = 3
      {FastPeriodStep::goes_on, 2, 1, false},    // 1 | 2 = 3
      {FastPeriodStep::goes_on, 1, 1, true},     // 1 | 1 = 1
      {FastPeriodStep::next_tone, 2, 0, false},   {FastPeriodStep::goes_on, 1, 0, true},
      {FastPeriodStep::switched_off, 0, 0, true},
  };
  int k = 0;
  // Tones of 3 and 2 periods sound for five steps, and the sixth switches off. The fourth step
  // takes the second tone in the very period in which the first runs out.
  for (const After& e : expected) {
    SCOPED_TRACE(::testing::Message() << "fast period " << k++);
    // Asked before the step, because it foretells what the coming fast period will do and that
    // call changes the counts.
    const bool ends = t.ends_here();
    EXPECT_EQ(t.on_fast_period(), e.step);
    EXPECT_EQ(ends, e.step == FastPeriodStep::switched_off);
    EXPECT_EQ(t.periods_left(), e.left);
    EXPECT_EQ(t.waiting_count(), e.waiting);
    EXPECT_EQ(t.caller_may_queue(), e.may_queue);
  }
  EXPECT_FALSE(t.tone_active());
}

TEST(ToneTimeline, TheWaitRuleIsTheBitwiseOrOfTheCounts) {
  // waiting 2 with 1 left: 2 | 1 = 3 holds; waiting 1 with 0 left passes (1 | 0 = 1).
  ToneTimeline t;
  t.append({100, 1});
  EXPECT_TRUE(t.caller_may_queue());  // 1 | 0
  t.on_fast_period();                 // sounding: left 1, waiting 0
  t.append({100, 1});
  // Passes because the counts are or-ed: their sum would be 2, over the limit of 1.
  EXPECT_TRUE(t.caller_may_queue());  // 1 | 1
  t.append({100, 1});
  EXPECT_FALSE(t.caller_may_queue());  // 2 | 1
  // Drops the sounding tone together with the two still waiting.
  t.clear();
  EXPECT_FALSE(t.tone_active());
  EXPECT_EQ(t.waiting_count(), 0);
  EXPECT_EQ(t.periods_left(), 0);
}

}  // namespace
}  // namespace zolt
