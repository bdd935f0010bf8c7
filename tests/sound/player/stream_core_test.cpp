// The stream core's rules as a table: {where the stream is (how far it has been heard
// when its device stops playing), what the looks see, what the plan holds} and the
// action the rule gives, and when. A small device model plays what it is given from a
// few milliseconds after the first write, reports its delay and room, and stops playing
// (its heard position and its room stand still) from the row's time on.
#include "sound/player/stream_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace zolt {
namespace {

constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t look_every_ns = 5 * ms;
constexpr std::size_t period = 1024;
constexpr std::size_t buffer = 7680;
constexpr std::int64_t start_up_ns = 5 * ms;

// Where the stream is when its device stops playing.
enum class Phase {
  playing,        // it never stops
  not_heard,      // stops before its first sample is heard (a sink that never starts)
  heard,          // stops 300 ms into the stream
  heard_no_room,  // the same, and takes no more samples: its room stands at 0
};

struct Row {
  const char* rule;
  Phase phase;
  std::int64_t tone_ms;  // a tone from M = 0 this long
  bool unpaced;
  std::int64_t until_ms;  // looks up to then
  // The first action that is not `keep`, and the window of time it must come in.
  std::optional<DeviceStep> step;
  std::int64_t from_ms = 0, to_ms = 0;
};

struct Outcome {
  std::optional<DeviceStep> step;
  std::int64_t at_ns = 0;
  std::size_t least_silence_write = buffer;  // after the tone's end
};

Outcome run(const Row& row) {
  StreamCore core(
      {.rate_hz = 48000, .period_frames = period, .buffer_frames = buffer, .unpaced = row.unpaced},
      PlayerTimes{}, 250 * ms);
  TonePlan plan;
  const double end = static_cast<double>(row.tone_ms) * 48;
  plan.tones.push_back(
      {.serial = 1, .start = 0, .end = end, .divisor = 1193, .starts_run = true, .ends_run = true});
  const std::int64_t stops_ns = row.phase == Phase::playing     ? -1
                                : row.phase == Phase::not_heard ? 0
                                                                : 300 * ms;
  std::int64_t written = 0;
  StreamDone done;
  std::vector<float> out(buffer);
  Outcome outcome;
  for (std::int64_t now = 0; now <= row.until_ms * ms; now += look_every_ns) {
    // The device: heard from start_up_ns after the first write, until it stops.
    const std::int64_t playing_to = stops_ns >= 0 ? std::min(now, stops_ns) : now;
    const std::int64_t heard =
        std::clamp<std::int64_t>((playing_to - start_up_ns) * 48 / ms, 0, written);
    const auto held = static_cast<std::size_t>(written - heard);
    PcmOutput::Levels levels{buffer - std::min(buffer, held), row.unpaced ? 0 : held};
    if (row.phase == Phase::heard_no_room && now >= stops_ns) levels.room = 0;
    if (row.unpaced) levels.room = buffer;
    StreamLook look;
    look.now_ns = now;
    look.clock = ModelClock(48000, 0);
    look.tone_active = static_cast<double>(now) * 48 / ms < end;
    look.levels = levels;
    look.done = std::exchange(done, {});
    const StreamAction action = core.look(look, plan);
    if (action.device != DeviceStep::keep) {
      outcome.step = action.device;
      outcome.at_ns = now;
      return outcome;
    }
    const std::size_t frames = core.render(out.data(), action.write_frames, plan, action.limits);
    if (frames > 0) {
      done = {.written = frames, .written_at_ns = now};
      written += static_cast<std::int64_t>(frames);
      if (now > row.tone_ms * ms + 100 * ms)
        outcome.least_silence_write = std::min(outcome.least_silence_write, frames);
    }
  }
  return outcome;
}

TEST(StreamCoreRules, EachRuleActsWhenItSays) {
  const std::vector<Row> rows = {
      // The quiet stop: 3 s after the last sound was heard with nothing planned, a stream
      // on a paced device is stopped; one on an unpaced device runs on.
      {"quiet stop", Phase::playing, 200, false, 4'000, DeviceStep::stop, 3'200, 3'300},
      {"no quiet stop on an unpaced device", Phase::playing, 200, true, 5'000, std::nullopt},
      {"no quiet stop while a tone sounds", Phase::playing, 3'500, false, 3'400, std::nullopt},
      // Drop against leave: the heard position standing still 200 ms while samples wait
      // is a loss (drop: the stream starts again at once).
      {"still 200 ms once heard: drop", Phase::heard, 2'000, false, 2'000, DeviceStep::drop, 495,
       515},
      // First-heard patience: a stream not yet heard may take a second to start; then
      // the device is left.
      {"never heard: left after a second", Phase::not_heard, 2'000, false, 2'000, DeviceStep::leave,
       995, 1'015},
      // Refused room: a device that takes nothing from a full buffer for 200 ms.
      {"no room for 200 ms: drop", Phase::heard_no_room, 2'000, false, 2'000, DeviceStep::drop, 495,
       515},
      // The unpaced device is never lost, whatever its levels say.
      {"unpaced: no loss", Phase::heard, 2'000, true, 2'000, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    const Outcome outcome = run(row);
    ASSERT_EQ(outcome.step.has_value(), row.step.has_value())
        << "at " << outcome.at_ns / ms << " ms";
    if (!row.step) continue;
    EXPECT_EQ(static_cast<int>(*outcome.step), static_cast<int>(*row.step));
    EXPECT_GE(outcome.at_ns, row.from_ms * ms);
    EXPECT_LE(outcome.at_ns, row.to_ms * ms);
  }
}

// Silence after a tone is written in pieces of a quarter period at least (whatever is
// due at a look): a stream is not written at every look.
TEST(StreamCoreRules, SilenceIsWrittenInQuarterPeriods) {
  for (const bool unpaced : {false, true}) {
    SCOPED_TRACE(unpaced ? "unpaced" : "paced");
    const Outcome outcome = run({"silence", Phase::playing, 200, unpaced, 2'500, std::nullopt});
    EXPECT_GE(outcome.least_silence_write, period / 4);
  }
}

}  // namespace
}  // namespace zolt
