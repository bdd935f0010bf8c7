#include "sound/loss_watch.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt {
namespace {

// A look: when, and how many frames the device has heard by then (48 kHz).
struct Look {
  double at_ms;
  std::int64_t heard;
};

// Feeds the looks in turn, as the player does from the first look that saw the device
// behind; returns the look at which the loss was told (-1: never).
int told_at(const std::vector<Look>& looks) {
  LossWatch watch;
  std::int64_t heard = -1, moved_ns = 0;
  for (std::size_t i = 0; i < looks.size(); ++i) {
    const auto now = static_cast<std::int64_t>(looks[i].at_ms * 1e6) + 1'000'000'000;
    std::int64_t still = 0;
    if (looks[i].heard > heard) {
      still = heard < 0 ? 0 : now - moved_ns;
      heard = looks[i].heard;
      moved_ns = now;
    }
    if (watch.told(now, heard, moved_ns, still, 48000)) return static_cast<int>(i);
  }
  return -1;
}

// Looks every 2 ms from `from_ms` to `to_ms` at a device playing in real time, `base`
// frames heard at 0 ms.
void add_steady(std::vector<Look>& looks, double from_ms, double to_ms, std::int64_t base) {
  for (double t = from_ms; t <= to_ms; t += 2)
    looks.push_back({t, base + static_cast<std::int64_t>(t * 48)});
}

TEST(LossWatch, TellsALossOnlyOnceTheDeviceHasComeBackAndPlaysSteadily) {
  {
    SCOPED_TRACE("a device that plays on steadily behind M: told after the span");
    std::vector<Look> looks;
    add_steady(looks, 0, 40, 1000);
    EXPECT_EQ(told_at(looks), 8);  // 16 ms: the span of 15 ms held
  }
  {
    SCOPED_TRACE("a device back from a stall that catches up in a burst 4 ms later");
    std::vector<Look> looks = {{0, 1000}};
    for (double t = 2; t <= 120; t += 2) looks.push_back({t, 1000});  // standing still
    looks.push_back({122, 1000 + 10});  // back: only a little heard at first
    looks.push_back({124, 1000 + 106});
    add_steady(looks, 126, 200, 1000 + 4000 - 126 * 48);  // the rest of the catching up
    // Told 16 ms after the burst, not on the looks between.
    EXPECT_EQ(told_at(looks), 61 + 2 + 8);
  }
  {
    SCOPED_TRACE("a device that stands still is never told: the stall check takes it");
    std::vector<Look> looks = {{0, 1000}};
    for (double t = 2; t <= 400; t += 2) looks.push_back({t, 1000});
    EXPECT_EQ(told_at(looks), -1);
  }
  {
    SCOPED_TRACE("a device that moves but never steadily: told after 0.1 s of it");
    std::vector<Look> looks;
    for (int i = 0; i <= 100; ++i)
      looks.push_back({2.0 * i, 1000 + 96 * i + (i % 2 == 0 ? 0 : 40)});  // wobbling
    EXPECT_EQ(told_at(looks), 50);                                        // 100 ms
  }
}

TEST(LossWatch, LooksOftenOnlyWhileAWatchedDeviceMoves) {
  LossWatch watch;
  EXPECT_FALSE(watch.looks_often(1'000'000'000, 1'000'000'000));
  EXPECT_FALSE(watch.told(1'000'000'000, 1000, 1'000'000'000, 0, 48000));
  EXPECT_TRUE(watch.looks_often(1'010'000'000, 1'000'000'000));
  EXPECT_FALSE(watch.looks_often(1'020'000'000, 1'000'000'000));  // still for 20 ms
}

}  // namespace
}  // namespace zolt
