#include "sound/timeline/tone_schedule.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zolt {
namespace {

constexpr double fast_period = 2048.0 * 48000 / 1193182;  // samples

ToneEntry tone(std::uint16_t periods, std::uint16_t divisor = 2711) {
  return {.divisor = divisor, .length_periods = periods};
}

// A tone queued while the device is on in M joins the last one exactly at its end; one
// queued once the last has ended in M starts a run where M is: the silence between is
// the time the caller came late.
TEST(ToneSchedule, ATonesPlaceIsDecidedByTheModelsTimeAlone) {
  ToneSchedule schedule(48000);
  EXPECT_TRUE(schedule.append(tone(100), 1000.4));
  ASSERT_EQ(schedule.plan().tones.size(), 1u);
  EXPECT_EQ(schedule.plan().tones[0].start, 1000);
  EXPECT_NEAR(schedule.plan().tones[0].end, 1000 + 100 * fast_period, 1e-9);
  const double first_end = schedule.plan().tones[0].end;

  // Back a fast period before the end: the tone joins.
  EXPECT_FALSE(schedule.append(tone(50, 1355), first_end - fast_period));
  EXPECT_EQ(schedule.plan().tones[1].start, first_end);
  EXPECT_FALSE(schedule.plan().tones[1].starts_run);

  // Back 30 ms after the second has ended: a new run, at the sample of the call.
  const double second_end = schedule.plan().tones[1].end;
  schedule.advance_to(second_end + 1440);
  EXPECT_TRUE(schedule.plan().tones[1].ends_run);
  EXPECT_FALSE(schedule.timeline().tone_active());
  EXPECT_TRUE(schedule.append(tone(10), second_end + 1440));
  EXPECT_EQ(schedule.plan().tones[2].start, std::floor(second_end + 1440));
}

TEST(ToneSchedule, CountsAreThoseOfTheFastPeriodsMHasPassed) {
  ToneSchedule schedule(48000);
  schedule.append(tone(4), 0);
  schedule.append(tone(3), 0);
  struct Row {
    double m;
    std::uint16_t left, waiting;
    bool active;
  };
  // Fast period 0 takes the first tone at once; fast period k > 0 is run once M has
  // passed the sample where it begins.
  const Row rows[] = {{0, 4, 1, true},
                      {1, 4, 1, true},
                      {std::floor(3 * fast_period) + 1, 1, 1, true},
                      {std::floor(4 * fast_period) + 1, 3, 0, true},
                      {std::floor(7 * fast_period), 1, 0, true},
                      {std::floor(7 * fast_period) + 1, 0, 0, false}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message() << "M " << row.m);
    schedule.advance_to(row.m);
    EXPECT_EQ(schedule.timeline().periods_left(), row.left);
    EXPECT_EQ(schedule.timeline().waiting_count(), row.waiting);
    EXPECT_EQ(schedule.timeline().tone_active(), row.active);
  }
}

TEST(ToneSchedule, KnowsWhenAWaitEnds) {
  ToneSchedule schedule(48000);
  schedule.append(tone(594), 0);
  schedule.append(tone(594), 0);
  const auto may_queue = [](const ToneTimeline& t) { return t.caller_may_queue(); };
  const auto off = [](const ToneTimeline& t) { return !t.tone_active(); };
  EXPECT_EQ(schedule.position_when(may_queue), std::floor(593 * fast_period) + 1);
  EXPECT_EQ(schedule.position_when(off), std::floor(1188 * fast_period) + 1);
  schedule.advance_to(1e9);
  EXPECT_EQ(schedule.position_when([](const ToneTimeline& t) { return t.tone_active(); }),
            std::nullopt)
      << "an idle device changes nothing by itself";
}

// silence_tones at M: the tone sounding then ends there, the ones not begun are taken
// back, and a tone queued after it starts a run of its own.
TEST(ToneSchedule, ACutEndsTheSoundingToneAtMAndTakesBackTheRest) {
  ToneSchedule schedule(48000);
  schedule.append(tone(100), 0);
  schedule.append(tone(100), 0);
  const double cut = 40 * fast_period + 0.25;
  schedule.advance_to(cut);
  schedule.cut_at(cut);
  EXPECT_FALSE(schedule.timeline().tone_active());
  ASSERT_EQ(schedule.plan().tones.size(), 1u);
  EXPECT_EQ(schedule.plan().tones[0].end, cut);
  EXPECT_TRUE(schedule.plan().tones[0].ends_run);
  EXPECT_TRUE(schedule.append(tone(10), cut + 100));
  EXPECT_EQ(schedule.plan().tones[1].serial, 3u) << "serials go on past the tone taken back";
  EXPECT_TRUE(schedule.plan().tones[1].starts_run);
}

}  // namespace
}  // namespace zolt
