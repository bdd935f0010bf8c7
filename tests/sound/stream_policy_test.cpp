/*
 * Pins down the arithmetic that decides how a sound stream is fed and followed: how far ahead to
 * run, whether to trust the device's position, how much to write and when to call it stalled. The
 * functions get all they need as arguments, so tables of frame counts at 48 kHz are enough,
 * without a device or a real wait.
 */
#include "sound/stream_policy.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

TEST(StreamPolicy, TheLeadIsWhatTheDeviceReportsAPeriodAndAMargin) {
  // 960-frame periods at 48 kHz; the margin is 480 frames.
  EXPECT_EQ(stream_lead_frames(960, 960, 960, 48000), 1440) << "a card that plays at once";
  // A report below 960 does not shorten the lead: 684 gives 960 + 480, as 960 itself does. A
  // larger one replaces the 960, so 1760 gives 1760 + 480.
  EXPECT_EQ(stream_lead_frames(684, 960, 960, 48000), 1440) << "a server that took some at once";
  EXPECT_EQ(stream_lead_frames(1760, 960, 960, 48000), 2240) << "a server's own latency";
}

TEST(StreamPolicy, TheModelFollowsADeviceThatMovesAndMovesOnPastLostSound) {
  struct Row {
    const char* what;
    bool moved, frozen;
    double model, device;
    Follow action;
    double lost;
  };
  // `frozen` outweighs `moved`: with M frozen, a device 24000 frames behind loses nothing, though
  // the same gap counts as lost when M runs. Once past the tolerance the whole gap is lost, not
  // just the excess: 2000 - 1280 = 720 frames, 15 ms. A gap of 48 frames is still tolerated.
  const Row rows[] = {
      {"the device stands still: the clock runs M", false, false, 1000, 500, Follow::by_clock, 0},
      {"a device in step", true, false, 1000, 1000, Follow::device, 0},
      {"a device ahead", true, false, 1000, 1100, Follow::device, 0},
      {"a device a millisecond behind holds M", true, false, 1000, 952, Follow::device, 0},
      {"a device that stumbled for 15 ms has lost it", true, false, 2000, 1280, Follow::moved_on,
       720},
      {"a device that stood still for half a second has lost it", true, false, 30000, 6000,
       Follow::moved_on, 24000},
      {"M still at a first tone: the silence before it still playing", true, true, 30000, 6000,
       Follow::by_clock, 0},
      {"M still at a first tone the device has reached", false, true, 1000, 1010, Follow::device,
       0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const FollowStep step = follow_step(row.moved, row.frozen, row.model, row.device, 48000);
    EXPECT_EQ(step.action, row.action);
    EXPECT_EQ(step.lost, row.lost);
  }
}

TEST(StreamPolicy, WritesWholePeriodsOfSoundAndNoCrumbsOfSilence) {
  struct Row {
    const char* what;
    std::size_t renderable, room;
    bool sound;
    std::size_t frames;
  };
  // With room for a period or more, the smaller of sound and room is written, not rounded down to
  // 960: 3000 frames into room for 1000 gives 1000. Less room will do if the rest of the sound
  // fits, as 200 frames do in 500. Silence needs at least 480 frames.
  const Row rows[] = {
      {"sound, room for all of it", 3000, 3840, true, 3000},
      {"sound, room for a period", 3000, 1000, true, 1000},
      {"sound, less room than a period: wait for room", 3000, 500, true, 0},
      {"the end of a short tone", 200, 500, true, 200},
      {"silence of half a period", 480, 3840, false, 480},
      {"silence of less", 300, 3840, false, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(frames_to_write(row.renderable, row.room, row.sound, 960), row.frames);
  }
}

TEST(StreamPolicy, OnlyAHeardPositionStandingStillWithSamplesWaitingIsAStall) {
  const StreamTimes times;
  // One second is the limit in the default `StreamTimes`, and it is inclusive: exactly `s` is a
  // stall, a nanosecond less is not.
  constexpr std::int64_t s = 1'000'000'000;
  EXPECT_TRUE(stalled(960, 0, s, times));
  EXPECT_FALSE(stalled(960, 0, s - 1, times)) << "a slow server is not a stall";
  EXPECT_FALSE(stalled(0, 0, 10 * s, times)) << "a stream that has played out is not a stall";
}

}  // namespace
}  // namespace zolt
