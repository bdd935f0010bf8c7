// The stream core's rules, in two tables. The first runs a stream on a small device
// model that stops playing at a row's time, and gives the first action that is not
// `keep` and when it comes. The second is {the stream's phase, one look, the plan} and
// the action that look gives.
#include "sound/player/stream_core.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <sstream>
#include <string>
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

// A device model plays what it is given from a few milliseconds after the first write,
// reports its delay and room, and stops playing (its heard position and its room stand
// still) from the row's time on.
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

// Ctrl+Z and fg: the player is away a second in a tone, its device runs dry meanwhile
// and, given sound again, takes 300 ms to start playing (a server starting a stream
// again). The stream is dropped at the first look back and starts anew, with a new
// stream's patience: no loss is counted, and the device is kept.
TEST(StreamCoreRules, AStreamThatRanDryWhileThePlayerWasAwayStartsAgainWithoutALoss) {
  StreamCore core({.rate_hz = 48000, .period_frames = period, .buffer_frames = buffer},
                  PlayerTimes{}, 250 * ms);
  TonePlan plan;
  plan.tones.push_back({.serial = 1,
                        .start = 0,
                        .end = 3'000 * 48,
                        .divisor = 1193,
                        .starts_run = true,
                        .ends_run = true});
  constexpr std::int64_t away_from_ns = 500 * ms, back_ns = 1'500 * ms;
  std::int64_t written = 0, stream_start_ns = start_up_ns;
  std::optional<std::int64_t> first_write_ns;
  StreamDone done;
  std::vector<float> out(buffer);
  std::vector<DeviceStep> steps;
  for (std::int64_t now = 0; now <= 2'500 * ms; now += look_every_ns) {
    if (now > away_from_ns && now < back_ns) continue;
    const std::int64_t playing = first_write_ns ? now - *first_write_ns - stream_start_ns : 0;
    const std::int64_t heard = std::clamp<std::int64_t>(playing * 48 / ms, 0, written);
    const auto held = static_cast<std::size_t>(written - heard);
    StreamLook look;
    look.now_ns = now;
    look.clock = ModelClock(48000, 0);
    look.tone_active = true;
    look.levels = {buffer - std::min(buffer, held), held};
    look.woke_late_ns = now == back_ns ? back_ns - away_from_ns - look_every_ns : 0;
    look.done = std::exchange(done, {});
    const StreamAction action = core.look(look, plan);
    if (action.device != DeviceStep::keep) steps.push_back(action.device);
    if (action.device == DeviceStep::drop) {
      // Flushed: the device plays the next write 300 ms after it.
      written = 0;
      first_write_ns.reset();
      stream_start_ns = 300 * ms;
      done.dropped = true;
      continue;
    }
    const std::size_t frames = core.render(out.data(), action.write_frames, plan, action.limits);
    if (frames == 0) continue;
    if (!first_write_ns) first_write_ns = now;
    done = {.written = frames, .written_at_ns = now};
    written += static_cast<std::int64_t>(frames);
  }
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(static_cast<int>(steps[0]), static_cast<int>(DeviceStep::drop));
  EXPECT_EQ(core.counts().lost_sound, 0u);
  EXPECT_EQ(core.counts().starts, 2u);
  EXPECT_EQ(core.phase(), StreamPhase::heard);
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
  StreamDone done;  // what the last step wrote, for the next look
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
    look.done = done;
    if (row.at_ms == -1 || now == row.at_ms * ms) {
      if (row.queued_ms) look.levels.queued = static_cast<std::size_t>(*row.queued_ms * 48);
      look.woke_late_ns = static_cast<std::int64_t>(row.late_ms * 1e6);
    }
    const StreamAction action = core.look(look, plan);
    EXPECT_EQ(static_cast<int>(action.device), static_cast<int>(DeviceStep::keep));
    const std::size_t frames = core.render(out.data(), action.write_frames, plan, action.limits);
    done = {.written = frames, .written_at_ns = now};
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

// The rules as one table: {the stream's phase, one look, the plan} and the action. A
// row's set-up looks every 6 ms from M = 0 (more than a quarter period: each look after
// the first writes what is due, as the thread does) on a device that the phase names:
// begun: one look, its write not carried out; written: the device plays in real time
// from 5 ms after the first write and reports no delay; reporting: it reports a delay
// and plays nothing; heard: it plays and reports. The row's look comes `after_ms` past
// the set-up's last, and carries its write.
namespace table {

constexpr std::int64_t set_up_every_ns = 6 * ms;
constexpr std::size_t lead_in_frames = 1920;  // 40 ms at 48 kHz
constexpr std::size_t write_ahead_frames = period + 240;

struct Tone {
  std::int64_t start_ms, end_ms;
};

struct SetUp {
  StreamPhase phase;
  std::int64_t until_ms = 0;
  bool unpaced_device = false;  // told by its plugins
};

// What the device holds unheard at the row's look.
enum class Held {
  played,  // as the set-up's device has it, up to the look
  still,   // it has played nothing since the set-up, and reports what it holds
  none,    // it reports no delay
};

struct Look {
  std::int64_t after_ms = 0;
  Held held = Held::played;
  std::optional<std::size_t> room = std::nullopt;  // else the buffer less what it holds
  bool measured = true;
  std::uint64_t underruns = 0;
  std::int64_t woke_late_ms = 0;  // the player woke this long past its deadline
};

struct Expect {
  DeviceStep device = DeviceStep::keep;
  std::size_t least_frames = 0, most_frames = 0;
  std::int64_t wake_from_ms = -1, wake_to_ms = -1;  // none: -1, -1
  std::optional<bool> heard = std::nullopt;
  std::optional<bool> begins = std::nullopt;
};

struct Row {
  const char* rule;
  SetUp set_up;
  std::optional<Tone> tone;
  Look look;
  Expect expect;
};

class Rig {
 public:
  explicit Rig(const Row& row)
      : set_up_(row.set_up),
        core_({.rate_hz = 48000,
               .period_frames = period,
               .buffer_frames = buffer,
               .unpaced = row.set_up.unpaced_device},
              PlayerTimes{}, 250 * ms) {
    if (row.tone)
      plan_.tones.push_back({.serial = 1,
                             .start = static_cast<double>(row.tone->start_ms) * 48,
                             .end = static_cast<double>(row.tone->end_ms) * 48,
                             .divisor = 1193,
                             .starts_run = true,
                             .ends_run = true});
  }

  // True when every set-up look kept the device.
  bool set_up() {
    if (set_up_.phase == StreamPhase::idle) return true;
    for (std::int64_t now = 0; now <= set_up_.until_ms * ms; now += set_up_every_ns) {
      const StreamAction action = look_at(now, levels_at(now, Held::played), true, 0);
      if (action.device != DeviceStep::keep) return false;
      last_ns_ = now;
      if (set_up_.phase == StreamPhase::begun) return true;
      write(action, now);
    }
    played_at_set_up_ = played(last_ns_);
    return true;
  }

  StreamAction look(const Look& look) {
    const std::int64_t now = last_ns_ + look.after_ms * ms;
    PcmOutput::Levels levels = levels_at(now, look.held);
    if (look.room) levels.room = *look.room;
    return look_at(now, levels, look.measured, look.underruns, look.woke_late_ms * ms);
  }

  StreamPhase phase() const { return core_.phase(); }

 private:
  StreamAction look_at(std::int64_t now, PcmOutput::Levels levels, bool measured,
                       std::uint64_t underruns, std::int64_t woke_late_ns = 0) {
    StreamLook look;
    look.now_ns = now;
    look.clock = ModelClock(48000, 0);
    const double m = static_cast<double>(now) * 48 / ms;
    look.tone_active = !plan_.empty() && plan_.tones[0].start <= m && m < plan_.tones[0].end;
    look.levels = levels;
    look.measured = measured;
    look.underruns = underruns;
    look.woke_late_ns = woke_late_ns;
    look.done = std::exchange(done_, {});
    return core_.look(look, plan_);
  }

  void write(const StreamAction& action, std::int64_t now) {
    std::vector<float> out(buffer);
    const std::size_t frames =
        core_.render(out.data(), std::min(action.write_frames, buffer), plan_, action.limits);
    if (frames == 0) return;
    if (!first_write_ns_) first_write_ns_ = now;
    written_ += static_cast<std::int64_t>(frames);
    done_ = {.written = frames, .written_at_ns = now};
  }

  std::int64_t played(std::int64_t now) const {
    if (!first_write_ns_ || set_up_.phase == StreamPhase::reporting) return 0;
    return std::clamp<std::int64_t>((now - *first_write_ns_ - start_up_ns) * 48 / ms, 0, written_);
  }

  PcmOutput::Levels levels_at(std::int64_t now, Held held) const {
    const std::int64_t heard = held == Held::still ? played_at_set_up_ : played(now);
    const auto holds = static_cast<std::size_t>(written_ - heard);
    PcmOutput::Levels levels{buffer - std::min(buffer, holds), holds};
    const bool reports =
        held == Held::still || (held == Held::played && set_up_.phase != StreamPhase::written);
    if (!reports) levels.queued = 0;
    if (set_up_.unpaced_device) levels.room = buffer;
    return levels;
  }

  SetUp set_up_;
  StreamCore core_;
  TonePlan plan_;
  std::int64_t written_ = 0;
  std::optional<std::int64_t> first_write_ns_;
  std::int64_t last_ns_ = 0;
  std::int64_t played_at_set_up_ = 0;
  StreamDone done_;
};

using P = StreamPhase;
using D = DeviceStep;
constexpr Tone long_tone{0, 2'000};
constexpr Tone short_tone{0, 20};

// clang-format off
const std::vector<Row> rows = {
  // Idle: a stream begins with a tone that begins about now, its lead-in first.
  {"idle: waits for a tone that begins later", {P::idle}, Tone{100, 300}, {},
   {.wake_from_ms = 100, .wake_to_ms = 101, .heard = false}},
  {"idle: a tone at M begins the stream, the lead-in first", {P::idle}, long_tone, {},
   {.least_frames = lead_in_frames, .most_frames = lead_in_frames + write_ahead_frames,
    .wake_from_ms = 20, .wake_to_ms = 22, .begins = true}},
  {"idle, nothing planned: all heard", {P::idle}, std::nullopt, {}, {.heard = true}},
  {"begun, nothing written: still the stream's first write", {P::begun}, long_tone, {},
   {.least_frames = lead_in_frames, .most_frames = lead_in_frames + write_ahead_frames,
    .wake_from_ms = 20, .wake_to_ms = 22, .begins = true}},
  // The quiet stop: 3 s after the last sound was heard with nothing planned (heard by
  // about 70 ms: the lead-in, the tone, 5 ms of start-up and the heard margin).
  {"quiet 3 s: stop", {P::heard, 3'096}, short_tone, {}, {.device = D::stop}},
  {"quiet 2.9 s: keep", {P::heard, 2'994}, short_tone, {},
   {.wake_from_ms = 2'995, .wake_to_ms = 3'080, .heard = true}},
  {"quiet 3 s on an unpaced device: keep", {P::written, 3'096, true}, short_tone, {},
   {.wake_from_ms = 3'105, .wake_to_ms = 3'107, .heard = true}},
  // The unpaced device: a stream that has reported no delay for its start-up (0.5 s)
  // is on a device that takes samples faster than real time.
  {"never reported a delay: no quiet stop", {P::written, 3'096}, short_tone, {},
   {.wake_from_ms = 3'105, .wake_to_ms = 3'107, .heard = true}},
  {"no report in the start-up: silence in quarter periods", {P::written, 300}, short_tone, {},
   {.wake_from_ms = 300, .wake_to_ms = 306}},
  {"no report after the start-up: in half periods", {P::written, 600}, short_tone, {},
   {.wake_from_ms = 606, .wake_to_ms = 612}},
  {"unpaced: no loss whatever its levels say", {P::written, 300, true}, long_tone,
   {.after_ms = 1'000, .held = Held::still, .room = 0},
   {.wake_from_ms = 1'300, .wake_to_ms = 1'330}},
  // Drop against leave: the heard position still for lost_ns while samples wait is a
  // loss (drop); a device no stream has been heard on for leave_ns is left.
  {"still 190 ms: keep, look again by the loss", {P::heard, 300}, long_tone,
   {.after_ms = 190, .held = Held::still},
   {.most_frames = buffer, .wake_from_ms = 490, .wake_to_ms = 500}},
  {"still 200 ms: drop", {P::heard, 300}, long_tone, {.after_ms = 200, .held = Held::still},
   {.device = D::drop}},
  {"still a second: leave", {P::heard, 300}, long_tone, {.after_ms = 1'000, .held = Held::still},
   {.device = D::leave}},
  {"still a second, not measured: keep", {P::heard, 300}, long_tone,
   {.after_ms = 1'000, .held = Held::still, .measured = false},
   {.most_frames = buffer, .wake_from_ms = 1'300, .wake_to_ms = 1'330}},
  // First-heard patience: a stream not yet heard may take leave_ns to start.
  {"not yet heard, still 300 ms: keep", {P::reporting, 12}, long_tone,
   {.after_ms = 300, .held = Held::still},
   {.most_frames = buffer, .wake_from_ms = 312, .wake_to_ms = 340}},
  {"not yet heard, still 980 ms: keep", {P::reporting, 12}, long_tone,
   {.after_ms = 980, .held = Held::still},
   {.most_frames = buffer, .wake_from_ms = 992, .wake_to_ms = 1'020}},
  {"not yet heard, still a second: leave", {P::reporting, 12}, long_tone,
   {.after_ms = 1'000, .held = Held::still}, {.device = D::leave}},
  // Refused room: a device that takes nothing into a full buffer (and reports no delay).
  {"no room for 190 ms: keep", {P::heard, 300}, long_tone,
   {.after_ms = 190, .held = Held::none, .room = 0},
   {.wake_from_ms = 490, .wake_to_ms = 500}},
  {"no room for 200 ms: drop", {P::heard, 300}, long_tone,
   {.after_ms = 200, .held = Held::none, .room = 0}, {.device = D::drop}},
  // Quarter-period writes: less than a quarter period is not written, unless it is all
  // the plan holds (the tone's end, held until M reaches it).
  {"3 ms due in a tone: not written", {P::heard, 300}, long_tone, {.after_ms = 3},
   {.wake_from_ms = 303, .wake_to_ms = 330}},
  {"6 ms due in a tone: written", {P::heard, 300}, long_tone, {.after_ms = 6},
   {.least_frames = period / 4, .most_frames = period / 2, .wake_from_ms = 306,
    .wake_to_ms = 330}},
  {"the tone's last 1 ms, its end not yet due: not written", {P::heard, 72}, Tone{0, 100},
   {.after_ms = 1}, {.wake_from_ms = 73, .wake_to_ms = 100}},
  {"the tone's last ms up to its end: written", {P::heard, 72}, Tone{0, 100}, {.after_ms = 2},
   {.least_frames = 1, .most_frames = period / 4 - 1, .wake_from_ms = 74, .wake_to_ms = 110}},
  // An underrun: the device started again by itself; a new stream at M, its lead-in
  // first, doubled after the loss (80 ms: the whole buffer).
  {"underrun: a new stream", {P::heard, 300}, long_tone, {.underruns = 1},
   {.least_frames = 2 * lead_in_frames, .most_frames = buffer,
    .wake_from_ms = 300, .wake_to_ms = 330, .begins = true}},
  // The player away past its deadline longer than the device holds sound (200 ms: the
  // lead-in's cap, the write-ahead and a period): the device ran dry; it is dropped and
  // a new stream starts. Less, and the device still held sound.
  {"woke 190 ms late: the stream goes on", {P::heard, 300}, long_tone,
   {.after_ms = 190, .woke_late_ms = 190},
   {.least_frames = period / 4, .most_frames = buffer, .wake_from_ms = 490, .wake_to_ms = 520}},
  {"woke 200 ms late: drop", {P::heard, 300}, long_tone, {.after_ms = 200, .woke_late_ms = 200},
   {.device = D::drop}},
  {"woke a second late on an unpaced device: keep", {P::written, 300, true}, long_tone,
   {.after_ms = 1'000, .woke_late_ms = 1'000},
   {.most_frames = buffer, .wake_from_ms = 1'300, .wake_to_ms = 1'330}},
};
// clang-format on

std::string show(const StreamAction& action) {
  std::ostringstream text;
  text << "device " << static_cast<int>(action.device) << ", " << action.write_frames
       << " frames, wake " << (action.wake_at_ns < 0 ? -1 : action.wake_at_ns / ms) << " ms, heard "
       << action.heard << ", begins " << action.begins_stream;
  return text.str();
}

TEST(StreamCoreTable, PhaseLookPlanGiveTheAction) {
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    Rig rig(row);
    ASSERT_TRUE(rig.set_up());
    ASSERT_EQ(static_cast<int>(rig.phase()), static_cast<int>(row.set_up.phase));
    const StreamAction action = rig.look(row.look);
    const Expect& e = row.expect;
    SCOPED_TRACE(show(action));
    EXPECT_EQ(static_cast<int>(action.device), static_cast<int>(e.device));
    EXPECT_GE(action.write_frames, e.least_frames);
    EXPECT_LE(action.write_frames, e.most_frames);
    if (e.device == DeviceStep::keep && e.wake_from_ms < 0) {
      EXPECT_EQ(action.wake_at_ns, -1);
    }
    if (e.wake_from_ms >= 0) {
      EXPECT_GE(action.wake_at_ns, e.wake_from_ms * ms);
      EXPECT_LE(action.wake_at_ns, e.wake_to_ms * ms);
    }
    if (e.heard) {
      EXPECT_EQ(action.heard, *e.heard);
    }
    if (e.begins) {
      EXPECT_EQ(action.begins_stream, *e.begins);
    }
  }
}

}  // namespace table

}  // namespace
}  // namespace zolt
