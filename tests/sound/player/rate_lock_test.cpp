// The loop that locks M's rate to a device's sample clock, on a simulated device: the
// lead of M over what the device has played moves by (correction - the device's error)
// every second, and the device reports it with noise, as servers do.
#include "sound/player/rate_lock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>

namespace zolt {
namespace {

constexpr std::int64_t look_ns = 20'000'000;  // the player looks about once a period
constexpr double start_lead = 0.045;          // the lead-in and a server's start-up

struct Run {
  double device_ppm = 0;
  double noise_seconds = 0;     // each report off by up to this, either way
  double step_seconds = 0;      // the lead jumps by this, for good...
  double step_at_seconds = -1;  // ...at this time
  bool take_up = false;         // the player takes up a lasting offset
  double seconds = 3600;
};

struct Outcome {
  // After the first minute (and 10 s after a step taken up), from the measured lead.
  double worst_lead_error = 0;
  double final_correction = 0;
  double worst_correction = 0;
  double noise_correction = 0;  // the largest correction in size
  std::optional<double> first_offset;
  double first_offset_at = -1;
  std::optional<double> final_offset;
};

Outcome simulate(const Run& run) {
  RateLock lock;
  std::mt19937 random(7);
  std::uniform_real_distribution<double> noise(-run.noise_seconds, run.noise_seconds);
  Outcome out;
  double lead = start_lead;
  bool stepped = false;
  const auto looks = static_cast<std::int64_t>(run.seconds * 1e9 / look_ns);
  for (std::int64_t k = 0; k <= looks; ++k) {
    const std::int64_t now = k * look_ns;
    const double t = static_cast<double>(now) * 1e-9;
    if (!stepped && run.step_at_seconds >= 0 && t >= run.step_at_seconds) {
      lead += run.step_seconds;
      stepped = true;
    }
    lock.look(now, now, lead + (run.noise_seconds > 0 ? noise(random) : 0));
    const std::optional<double> offset = lock.lasting_offset();
    if (offset && !out.first_offset) {
      out.first_offset = offset;
      out.first_offset_at = t;
    }
    if (offset && run.take_up) {
      // Silence left out (a late device) or added: the stream moves against M.
      lead -= *offset;
      lock.moved(-*offset);
    }
    out.worst_correction = std::max(out.worst_correction, std::abs(lock.correction()));
    const bool step_settled = !stepped || (run.take_up && t > run.step_at_seconds + 10);
    if (t > 60 && lock.locked() && step_settled)
      out.worst_lead_error = std::max(out.worst_lead_error, std::abs(lead - lock.measured_lead()));
    // Over one look the lead moves by what M gains on the device.
    lead += (lock.correction() - run.device_ppm * 1e-6) * static_cast<double>(look_ns) * 1e-9;
  }
  out.final_correction = lock.correction();
  out.final_offset = lock.lasting_offset();
  return out;
}

TEST(RateLock, ADeviceAFewHundredPpmOffIsFollowedAndTheLeadHoldsForAnHour) {
  struct Case {
    double ppm;
    double noise;
  };
  for (const Case c : {Case{300, 0}, Case{-300, 0}, Case{300, 0.002}, Case{-450, 0.002}}) {
    SCOPED_TRACE(::testing::Message() << c.ppm << " ppm, noise " << c.noise * 1e3 << " ms");
    const Outcome out = simulate({.device_ppm = c.ppm, .noise_seconds = c.noise});
    // The loop's proportional part follows the filtered noise a little.
    EXPECT_NEAR(out.final_correction, c.ppm * 1e-6, c.noise > 0 ? 40e-6 : 2e-6);
    EXPECT_LE(out.worst_correction, RateLock::max_correction + 1e-12);
    EXPECT_LE(out.worst_lead_error, 0.003) << "the lead over the hour";
    EXPECT_FALSE(out.first_offset) << "a drift followed is no lasting offset";
  }
}

TEST(RateLock, ACorrectionBeyondTheLimitStaysAtTheLimit) {
  const Outcome out = simulate({.device_ppm = 800, .seconds = 600});
  EXPECT_NEAR(out.final_correction, RateLock::max_correction, 1e-9);
  EXPECT_LE(out.worst_correction, RateLock::max_correction + 1e-12);
}

TEST(RateLock, NoiseOfTwoMillisecondsInTheReportsHardlyMovesTheCorrection) {
  for (const double noise : {0.001, 0.002}) {
    SCOPED_TRACE(::testing::Message() << "noise " << noise * 1e3 << " ms");
    const Outcome out = simulate({.noise_seconds = noise, .seconds = 1800});
    EXPECT_LE(out.worst_correction, 60e-6);
    EXPECT_LE(out.worst_lead_error, 0.0015);
    EXPECT_FALSE(out.first_offset) << *out.first_offset;
  }
}

TEST(RateLock, AStepThatLastsIsToldAsALastingOffset) {
  struct Case {
    double step;
  };
  for (const Case c : {Case{0.010}, Case{-0.010}, Case{0.030}}) {
    SCOPED_TRACE(::testing::Message() << "a step of " << c.step * 1e3 << " ms");
    // Told within a few seconds, about as large as it is.
    const Outcome told = simulate(
        {.noise_seconds = 0.001, .step_seconds = c.step, .step_at_seconds = 120, .seconds = 240});
    ASSERT_TRUE(told.first_offset);
    EXPECT_GE(told.first_offset_at, 120);
    EXPECT_LE(told.first_offset_at, 125);
    EXPECT_GT(*told.first_offset * c.step, 0) << "its sign";
    // Taken up by the player, it leaves the lock as it was: the correction back near 0.
    const Outcome taken = simulate({.noise_seconds = 0.001,
                                    .step_seconds = c.step,
                                    .step_at_seconds = 120,
                                    .take_up = true,
                                    .seconds = 600});
    EXPECT_NEAR(taken.final_correction, 0, 20e-6);
    EXPECT_FALSE(taken.final_offset);
    EXPECT_LE(taken.worst_lead_error, 0.006);
  }
}

// A stream's start-up is not measured: reports in its first half second (a server's
// early ones) do not set the lead the lock aims at.
TEST(RateLock, TheStartUpsReportsAreNotTheLead) {
  RateLock lock;
  for (std::int64_t now = 0; now < RateLock::start_up_ns; now += look_ns)
    lock.look(now, now, 0.0);  // a server that reports no delay at first
  for (std::int64_t now = RateLock::start_up_ns; now <= 2'000'000'000; now += look_ns)
    lock.look(now, now, start_lead);
  ASSERT_TRUE(lock.locked());
  EXPECT_NEAR(lock.measured_lead(), start_lead, 1e-9);
  EXPECT_FALSE(lock.lasting_offset());
  lock.new_stream();
  EXPECT_FALSE(lock.locked());
}

}  // namespace
}  // namespace zolt
