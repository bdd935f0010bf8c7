// The stream core's rules as a table: {where the stream is (how far it has been heard
// when its device stops playing), what the looks see, what the plan holds} and the
// action the rule gives, and when. A small device model plays what it is given from a
// few milliseconds after the first write, reports its delay and room, and stops playing
// (its heard position and its room stand still) from the row's time on.
#include "sound/player/stream_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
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
    const StreamAction action = core.look(look, plan);
    if (action.device != DeviceStep::keep) {
      outcome.step = action.device;
      outcome.at_ns = now;
      return outcome;
    }
    const std::size_t frames = core.render(out.data(), action.write_frames, plan, action.limits);
    if (frames > 0) {
      core.written(frames, now);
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

// The lead-in in the core's table: {the player's scheduling, what one look sees (a queue
// reported low, a late wake), in the first of two tones} and the lead-in the stream holds
// in that tone, in the silence after it, and where the second tone is heard. The tones
// are M's 0 to 1000 ms and 1300 to 1500 ms; the device plays what it is given from a few
// milliseconds after the first write. Its queue is believed from half a second after its
// first report.
struct LeadRow {
  const char* rule;
  bool real_time;
  std::int64_t at_ms;  // the look that sees it (-1: every look, -2: none)
  std::optional<double> queued_ms;
  double late_ms;
  double in_tone_ms, in_silence_ms;  // the lead-in held then
};

struct LeadOutcome {
  double most_in_tone_ms = 0, least_in_tone_ms = 1e9, in_silence_ms = 0;
  // The first tone's first and last sound, and the second tone's first, from the
  // stream's first sample.
  double first_tone_from_ms = -1, first_tone_to_ms = -1, second_tone_at_ms = -1;
};

LeadOutcome run_lead(const LeadRow& row) {
  StreamCore core({.rate_hz = 48000, .period_frames = period, .buffer_frames = buffer},
                  PlayerTimes{}, 250 * ms);
  TonePlan plan;
  plan.tones.push_back({.serial = 1,
                        .start = 0,
                        .end = 1000 * 48,
                        .divisor = 1193,
                        .starts_run = true,
                        .ends_run = true});
  plan.tones.push_back({.serial = 2,
                        .start = 1300 * 48,
                        .end = 1500 * 48,
                        .divisor = 1193,
                        .starts_run = true,
                        .ends_run = true});
  std::vector<float> heard, out(buffer);
  LeadOutcome outcome;
  for (std::int64_t now = 0; now <= 1700 * ms; now += look_every_ns) {
    const auto written = static_cast<std::int64_t>(heard.size());
    const std::int64_t played = std::clamp<std::int64_t>((now - start_up_ns) * 48 / ms, 0, written);
    const auto held = static_cast<std::size_t>(written - played);
    StreamLook look;
    look.now_ns = now;
    look.clock = ModelClock(48000, 0);
    look.tone_active = now < 1000 * ms || (now >= 1300 * ms && now < 1500 * ms);
    look.levels = {buffer - std::min(buffer, held), held};
    look.real_time = row.real_time;
    if (row.at_ms == -1 || now == row.at_ms * ms) {
      if (row.queued_ms) look.levels.queued = static_cast<std::size_t>(*row.queued_ms * 48);
      look.woke_late_ns = static_cast<std::int64_t>(row.late_ms * 1e6);
    }
    const StreamAction action = core.look(look, plan);
    EXPECT_EQ(static_cast<int>(action.device), static_cast<int>(DeviceStep::keep));
    const std::size_t frames = core.render(out.data(), action.write_frames, plan, action.limits);
    if (frames > 0) core.written(frames, now);
    heard.insert(heard.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(frames));
    const double lead_ms = static_cast<double>(core.lead_in_ns()) / 1e6;
    // M in the first tone, and the stream written no further than inside it.
    if (now < 950 * ms) {
      outcome.most_in_tone_ms = std::max(outcome.most_in_tone_ms, lead_ms);
      outcome.least_in_tone_ms = std::min(outcome.least_in_tone_ms, lead_ms);
    }
    if (now == 1290 * ms) outcome.in_silence_ms = lead_ms;
  }
  // The first tone's last step has long settled by 1200 ms.
  const auto sound_at = [&heard](std::size_t i) { return std::abs(heard[i]) > 1e-3; };
  for (std::size_t i = 0; i < std::min<std::size_t>(heard.size(), 1200 * 48); ++i)
    if (sound_at(i)) {
      if (outcome.first_tone_from_ms < 0) outcome.first_tone_from_ms = static_cast<double>(i) / 48;
      outcome.first_tone_to_ms = static_cast<double>(i) / 48;
    }
  for (std::size_t i = 1200 * 48; i < heard.size(); ++i)
    if (sound_at(i)) {
      outcome.second_tone_at_ms = static_cast<double>(i) / 48;
      break;
    }
  return outcome;
}

TEST(StreamCoreRules, TheLeadInGrowsAfterANearMissInTheSilenceThatFollows) {
  // 200 ms less the write-ahead (a period and its margin) and a server's period.
  const double cap_ms = 200 - (1024.0 / 48 + 5) - 1024.0 / 48;
  const std::vector<LeadRow> rows = {
      {"a real-time priority: 40 ms", true, -2, std::nullopt, 0, 40, 40},
      {"none: 80 ms", false, -2, std::nullopt, 0, 80, 80},
      {"a queue below a quarter of the lead", true, 800, 9, 0, 40, 80},
      {"...a quarter or more is no near miss", true, 800, 11, 0, 40, 40},
      {"...not half a second from the first report", true, 300, 1, 0, 40, 40},
      {"...of the lead in use (doubled, to the cap)", false, 800, 19, 0, 80, cap_ms},
      {"...of the lead in use: a quarter or more", false, 800, 21, 0, 80, 80},
      {"a wake later than half the lead", true, 800, std::nullopt, 21, 40, 80},
      {"...half or less is no near miss", true, 800, std::nullopt, 19, 40, 40},
      {"near misses at every look: the cap", true, -1, 1, 0, 40, cap_ms},
  };
  for (const LeadRow& row : rows) {
    SCOPED_TRACE(row.rule);
    const LeadOutcome outcome = run_lead(row);
    EXPECT_NEAR(outcome.least_in_tone_ms, row.in_tone_ms, 0.03) << "in the first tone";
    EXPECT_NEAR(outcome.most_in_tone_ms, row.in_tone_ms, 0.03) << "in the first tone";
    EXPECT_NEAR(outcome.in_silence_ms, row.in_silence_ms, 0.03) << "in the silence after it";
    // The stream's first sample is M's 0 less the lead-in it began with: the first tone
    // is heard whole, and the silence before the second is longer by the lead-in's growth.
    EXPECT_NEAR(outcome.first_tone_from_ms, row.in_tone_ms, 2) << "the first tone";
    EXPECT_NEAR(outcome.first_tone_to_ms - outcome.first_tone_from_ms, 1000, 2) << "the first tone";
    EXPECT_NEAR(outcome.second_tone_at_ms, 1300 + row.in_silence_ms, 2) << "the second tone";
  }
}

}  // namespace
}  // namespace zolt
