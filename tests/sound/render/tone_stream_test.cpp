// The tone device's behaviour on the render harness: what each request queues, when
// callers are released, where every tone begins and ends, in exact samples.
#include "sound/render/tone_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "sound/timeline/tone_rules.h"
#include "support/render_harness.h"
#include "support/tone_measure.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

using testing::RenderHarness;

std::optional<int> error_of(RenderHarness& h, std::int16_t frequency, float ticks) {
  try {
    h.play_tone(frequency, ticks);
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return std::nullopt;
}

// The length in fast periods of the tone a request queued on an idle device, read from
// the counts once the tone has started; 0 when nothing was queued.
TEST(ToneStream, EachRequestQueuesItsLengthOrNothing) {
  struct Case {
    std::int16_t frequency;
    float ticks;
    std::uint16_t periods;
    std::optional<int> error;
  };
  const Case cases[] = {
      {440, 18, 594, {}},
      {1000, 0.02f, 0, {}},
      {1000, 0.023f, 1, {}},
      {1000, 0.2f, 6, {}},
      {1000, 9.00009f, 297, {}},
      {1000, 2000, 65535, {}},
      {1000, 3600, 65535, {}},
      {1000, 65535, 65535, {}},
      {0, 18, 594, {}},
      {32767, 1, 33, {}},
      {37, 1, 33, {}},
      {1000, 65535.5f, 0, error::illegal_function_call},
      {1000, 70000, 0, error::illegal_function_call},
      {1000, -5, 0, error::illegal_function_call},
      {1000, -0.0f, 0, error::illegal_function_call},
      {36, 18, 0, error::illegal_function_call},
      {-1, 18, 0, error::illegal_function_call},
      {36, 0, 0, {}},      // zero duration: silence, the frequency is not looked at
      {36, 0.02f, 0, {}},  // n = 0: nothing, the frequency is not looked at
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "play_tone(" << c.frequency << ", " << c.ticks << ")");
    RenderHarness h;
    EXPECT_EQ(error_of(h, c.frequency, c.ticks), c.error);
    EXPECT_EQ(h.position(), 0) << "an idle device never waits";
    // The run's first fast period takes the tone from the queue at once.
    const ToneTimeline& t = h.timeline();
    EXPECT_EQ(t.tone_active(), c.periods > 0);
    EXPECT_EQ(t.waiting_count(), 0);
    EXPECT_EQ(t.periods_left(), c.periods);
  }
}

// The render position just after fast period k's exact start: the counts change there.
std::int64_t just_after(std::int64_t k) {
  return static_cast<std::int64_t>(std::floor(k * 2048 * 48000.0 / 1193182)) + 1;
}

TEST(ToneStream, ASecondCallerIsReleasedWithOneFastPeriodLeft) {
  RenderHarness h;
  h.play_tone(440, 18);
  // The first tone was taken at once: the second waits until it has one fast period left.
  h.play_tone(880, 18);
  EXPECT_EQ(h.position(), just_after(593));
  h.play_tone(1000, 18);  // queued behind the 880 tone, without a wait: 1 | 1 < 2
  EXPECT_EQ(h.position(), just_after(593));
  h.play_tone(37, 18);  // then until the 880 tone has one left
  EXPECT_EQ(h.position(), just_after(594 + 593));
}

TEST(ToneStream, ARefusedFrequencyWaitsFirstAndLeavesTheToneToPlayOut) {
  for (const std::int16_t bad : {36, -1, 1}) {
    SCOPED_TRACE(::testing::Message() << "frequency " << bad);
    RenderHarness h;
    h.play_tone(440, 18);
    h.pause(0.5);
    EXPECT_EQ(error_of(h, bad, 18), error::illegal_function_call);
    EXPECT_EQ(h.position(), just_after(593));
    EXPECT_EQ(h.timeline().waiting_count(), 0);
    EXPECT_TRUE(h.timeline().tone_active());
    h.finish();
    const auto tones = testing::measure_tones(h.samples(), 48000);
    ASSERT_EQ(tones.size(), 1u);
    EXPECT_NEAR(tones[0].length_seconds * 48000, 594 * 2048 * 48000.0 / 1193182, 0.1);
  }
}

TEST(ToneStream, ToneBoundariesFallOnTheExactFastPeriodPositions) {
  // 440, 880 and 1000 Hz back to back, a silent entry, then 1000 Hz again.
  for (const int rate : {48000, 44100}) {
    SCOPED_TRACE(::testing::Message() << "rate " << rate);
    RenderHarness h(rate);
    h.play_tone(440, 18);
    h.play_tone(880, 9);
    h.play_tone(1000, 4);
    h.play_tone(0, 2);
    h.play_tone(1000, 3);
    h.finish();
    const double per_period = 2048.0 * rate / 1193182;
    const double lat = static_cast<double>(h.latency());
    struct Expected {
      double start_periods, length_periods, pitch_hz;
    };
    const Expected expected[] = {{0, 594, 1193182.0 / 2711},
                                 {594, 297, 1193182.0 / 1355},
                                 {891, 132, 1193182.0 / 1193},
                                 {1089, 99, 1193182.0 / 1193}};
    const auto tones = testing::measure_tones(h.samples(), rate);
    ASSERT_EQ(tones.size(), std::size(expected));
    for (std::size_t i = 0; i < tones.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "tone " << i);
      EXPECT_NEAR(tones[i].start_seconds * rate, lat + expected[i].start_periods * per_period,
                  0.05);
      EXPECT_NEAR(tones[i].length_seconds * rate, expected[i].length_periods * per_period, 0.1);
      EXPECT_NEAR(tones[i].frequency_hz / expected[i].pitch_hz - 1, 0, 1e-6);
    }
  }
}

TEST(ToneStream, ACallerThatComesBackInTimeHearsNoGap) {
  // Tones of 0.2 s with 0.1 s of the caller's own work between calls follow back to
  // back; tones of 0.05 s leave a gap of the time the caller was away.
  struct Case {
    float ticks;
    double away_seconds;
    std::size_t stretches;  // sounding stretches between silences
  };
  const Case cases[] = {{3.6f, 0.1, 1}, {0.9f, 0.1, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "ticks " << c.ticks);
    RenderHarness h;
    for (const std::int16_t f : {500, 700, 900}) {
      h.play_tone(f, c.ticks);
      h.pause(c.away_seconds);
    }
    h.finish();
    const auto tones = testing::measure_tones(h.samples(), 48000);
    ASSERT_EQ(tones.size(), 3u);
    std::size_t stretches = 1;
    for (std::size_t i = 1; i < tones.size(); ++i) {
      const double gap =
          tones[i].start_seconds - tones[i - 1].start_seconds - tones[i - 1].length_seconds;
      if (gap > 1e-4) ++stretches;
    }
    EXPECT_EQ(stretches, c.stretches);
  }
}

// A caller back around a tone's end: a moment before it, the next tone joins without a
// gap; a moment after it, the silence heard is exactly the time it was late.
TEST(ToneStream, TheGapAfterAToneIsTheTimeTheCallerWasLate) {
  const double tone_seconds = 118 * 2048.0 / 1193182;  // 3.6 ticks: 0.2025 s
  for (const double late_seconds : {-0.010, -0.002, 0.002, 0.010}) {
    SCOPED_TRACE(::testing::Message() << "back " << late_seconds * 1000 << " ms after the end");
    RenderHarness h;
    h.play_tone(500, 3.6f);
    h.pause(tone_seconds + late_seconds);
    h.play_tone(700, 3.6f);
    h.finish();
    const auto tones = testing::measure_tones(h.samples(), 48000);
    ASSERT_EQ(tones.size(), 2u);
    const double gap = tones[1].start_seconds - tones[0].start_seconds - tones[0].length_seconds;
    EXPECT_NEAR(tones[0].length_seconds, tone_seconds, 1e-4);
    EXPECT_NEAR(gap, std::max(late_seconds, 0.0), 1e-4);
  }
}

TEST(ToneStream, ASilentEntryOccupiesItsLength) {
  RenderHarness h;
  h.play_tone(0, 18);
  h.play_tone(440, 1);  // waits through the silent tone
  EXPECT_EQ(h.position(), just_after(593));
  h.finish();
  for (std::int64_t i = 0; i < testing::fast_period_sample(594, 48000); ++i)
    ASSERT_EQ(h.samples()[static_cast<std::size_t>(i)], 0.0f) << "sample " << i;
}

TEST(ToneStream, BeepRingsAfterTheLastQueuedTone) {
  RenderHarness h;
  h.beep();
  ASSERT_EQ(h.bells().size(), 1u);
  EXPECT_EQ(h.bells()[0], 0) << "an idle device rings at once";
  h.play_tone(440, 18);
  h.play_tone(880, 18);
  h.beep();
  ASSERT_EQ(h.bells().size(), 2u);
  EXPECT_GE(h.bells()[1], testing::fast_period_sample(2 * 594, 48000));
  EXPECT_FALSE(h.timeline().tone_active());
}

TEST(ToneStream, SilenceCutsTheToneOffAtOnce) {
  for (const bool by_zero_duration : {false, true}) {
    RenderHarness h;
    h.play_tone(440, 18);
    h.play_tone(880, 18);
    h.pause(0.25);
    if (by_zero_duration) {
      h.play_tone(36, 0);
    } else {
      h.silence_tones();
    }
    // The wave stops at M with a band-limited step: its tail has died away by then.
    const std::int64_t cut_at = h.position() + 2 * h.latency();
    h.pause(0.25);
    EXPECT_FALSE(h.timeline().tone_active());
    EXPECT_EQ(h.timeline().waiting_count(), 0);
    for (std::int64_t i = cut_at; i < h.position(); ++i)
      ASSERT_EQ(h.samples()[static_cast<std::size_t>(i)], 0.0f) << "sample " << i;
    h.play_tone(1000, 1);  // the device starts afresh, without waiting
    EXPECT_EQ(h.position(), cut_at - 2 * h.latency() + 12000);
  }
}

}  // namespace
}  // namespace zolt

namespace zolt {
namespace {

// The first sample that is not silent, from `from` on, or -1.
std::int64_t first_sound(const std::vector<float>& samples, std::size_t from = 0) {
  for (std::size_t i = from; i < samples.size(); ++i)
    if (std::abs(samples[i]) > 1e-4f) return static_cast<std::int64_t>(i);
  return -1;
}

// Known tones are rendered up to the sound limit, silence only up to the silence limit,
// and the last known tone of a run is held at its end until the plan says what follows.
TEST(ToneStream, RendersWithinItsLimitsAndHoldsAtTheLastKnownTonesEnd) {
  ToneSchedule schedule(48000);
  ToneStream stream(48000, 48000);
  stream.begin_at(1000, 1);
  schedule.append({.divisor = pitch_divisor(440), .length_periods = 100}, 1200);
  const PlannedTone tone = schedule.plan().tones[0];
  std::vector<float> out(20000, 0.0f);
  // Silence before a known tone is known: it is rendered as far as the sound limit.
  std::size_t done =
      stream.render(out.data(), out.size(), schedule.plan(), {.silence = 1100, .sound = 3000});
  EXPECT_EQ(done, 2000u);
  EXPECT_NEAR(static_cast<double>(first_sound(out)), 200.0 + stream.latency(),
              static_cast<double>(stream.latency()));
  // However far the limit, the run is held at the tone's end while the model may join it.
  done += stream.render(out.data() + done, out.size() - done, schedule.plan(),
                        {.silence = 1e6, .sound = 1e6});
  EXPECT_EQ(static_cast<double>(done), std::floor(tone.end) + 1 - 1000);
  ASSERT_TRUE(stream.held_at(schedule.plan()));
  // The model ends the run: the tone ends, and silence follows as far as the silence limit.
  schedule.advance_to(tone.end + 10);
  EXPECT_FALSE(stream.held_at(schedule.plan()));
  done += stream.render(out.data() + done, out.size() - done, schedule.plan(),
                        {.silence = 12000, .sound = 1e6});
  EXPECT_EQ(done, 11000u);
  EXPECT_EQ(first_sound(out, static_cast<std::size_t>(std::floor(tone.end)) - 1000 +
                                 2 * static_cast<std::size_t>(stream.latency())),
            -1);
}

}  // namespace
}  // namespace zolt
