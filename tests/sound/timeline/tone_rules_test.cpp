/*
 * Checks how the numbers given for a tone become what the timer works with: a duration in ticks
 * becomes a count of fast periods, and a frequency becomes a divisor. Values out of range must
 * raise a `RuntimeError` with the right number. Both tests walk a table that mixes good and bad
 * input, with most rows at the edge of a range.
 */
#include "sound/timeline/tone_rules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "system/runtime_error.h"

namespace zolt {
namespace {

struct DurationCase {
  float ticks;
  std::optional<int> error;  // raised instead of a plan
  bool silence;
  std::uint16_t periods;  // n + n/2 of the plan
};

TEST(ToneRules, DurationsBecomeFastPeriodsOrErrors) {
  // The plan's n is the ticks times 22, rounded: 18 ticks give 396, and 396 + 198 = 594 periods.
  // From 2000 ticks on the length stays at 65535, the most 16 bits hold. Exactly 0 is silence,
  // while 0.02 is a tone of no length and -0.0 is an error despite comparing equal to 0.
  const DurationCase cases[] = {
      {18, {}, false, 594},
      {1, {}, false, 33},
      {0.02f, {}, false, 0},  // n = round(0.44) = 0: nothing at all
      {0.0227272f, {}, false, 0},
      {0.023f, {}, false, 1},
      {0.2f, {}, false, 6},
      {9.00009f, {}, false, 297},
      {1985.0f, {}, false, 65505},
      {2000, {}, false, 65535},
      {3600, {}, false, 65535},
      {65535, {}, false, 65535},
      {65535.4f, {}, false, 65535},
      {0, {}, true, 0},
      {65535.5f, error::illegal_function_call, false, 0},
      {70000, error::illegal_function_call, false, 0},
      {-5, error::illegal_function_call, false, 0},
      {-0.0f, error::illegal_function_call, false, 0},
      {-1e-30f, error::illegal_function_call, false, 0},
      {3e9f, error::overflow, false, 0},
      {INFINITY, error::overflow, false, 0},
  };
  for (const DurationCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "duration " << c.ticks);
    try {
      const DurationPlan plan = plan_duration(c.ticks);
      // The error is dereferenced in the message only when the assertion fails, that is, when
      // there is one.
      ASSERT_FALSE(c.error) << "expected error " << *c.error;
      EXPECT_EQ(plan.silence, c.silence);
      EXPECT_EQ(length_in_periods(plan.n), c.periods);
    } catch (const RuntimeError& e) {
      ASSERT_TRUE(c.error) << "unexpected error " << e.number();
      EXPECT_EQ(e.number(), *c.error);
    }
  }
}

TEST(ToneRules, FrequenciesBecomeDivisors) {
  struct Case {
    std::int16_t frequency;
    std::uint16_t divisor;  // 0: error 5
  };
  // The quotient is cut, not rounded: 1193182 / 440 = 2711.8 gives 2711, so the pitch heard is
  // slightly above the one asked for. Frequency 0 does not follow the division and gives 18; 37 is
  // the lowest other one accepted.
  const Case cases[] = {{0, 18}, {37, 32248}, {440, 2711}, {1000, 1193}, {32767, 36},
                        {36, 0}, {1, 0},      {-1, 0},     {-32768, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "frequency " << c.frequency);
    if (c.divisor == 0) {
      try {
        pitch_divisor(c.frequency);
        // Records the failure without throwing, so the handler below does not take it for the
        // expected error.
        ADD_FAILURE() << "no error";
      } catch (const RuntimeError& e) {
        EXPECT_EQ(e.number(), error::illegal_function_call);
      }
    } else {
      EXPECT_EQ(pitch_divisor(c.frequency), c.divisor);
    }
  }
  EXPECT_NEAR(heard_pitch_hz(2711), 440.1261527, 1e-6);
  EXPECT_NEAR(heard_pitch_hz(32248), 37.000186, 1e-6);
  EXPECT_NEAR(heard_pitch_hz(36), 33143.944, 1e-3);
}

}  // namespace
}  // namespace zolt
