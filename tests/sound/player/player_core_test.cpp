// The player (its core, through the real thread's step) on a virtual clock, against model devices
// that replay what the sound servers were measured doing. Each session is a script of the program's
// calls (a run's play_tone, status line and pause); what the virtual listener heard is measured and
// compared with the model's timeline: every tone whole, every gap inside a stream as M has
// it (a new stream may shift as a whole), nothing skipped or dropped, and each play_tone
// released when the tone before it has one fast period left.
#include "sound/player/tone_player.h"

#include "sound/device/alsa_pcm_output.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "sound/timeline/tone_control.h"
#include "sound/timeline/tone_rules.h"
#include "support/player_rig.h"
#include "support/tone_measure.h"

namespace zolt {
namespace {

using testing::Listener;
using testing::MeasuredTone;
using PlayerSession = testing::PlayerRig;
using testing::SessionOptions;
using testing::SoundHabit;
using testing::ToneCall;

constexpr double rate = 48000;
constexpr double fast_period_samples = 2048.0 * rate / 1193182;
constexpr double tolerance_seconds = 1e-4;
constexpr std::int64_t ms = 1'000'000;
// The device's period (as the shipped device asks for it), and the write-ahead the core
// allows past M: a period and its margin.
constexpr double period_seconds = static_cast<double>(wanted_period_frames) / rate;
constexpr double write_ahead_seconds = period_seconds + 0.005;
constexpr double lead_in_seconds = 0.040;

// ---- Servers, as measured ----
// Where a habit's numbers come from is said with it. The tests' own servers are private
// ones on Debian 12 (PulseAudio 16.1, PipeWire 0.3.65) with null sinks.

SoundHabit plain() {
  return {.name = "a device that plays at once"};
}

// The tests' private PulseAudio: a stream's start-up of a few milliseconds, differing
// from stream to stream, as recorded when the player was built. Its delay is reported
// from the first call: measured on that server (three streams of silence written 60 ms
// ahead, snd_pcm_avail_delay read every 5 ms), the report climbs from 64 ms to 90 to
// 125 ms over a stream's first 150 ms as the server takes in its start-up.
SoundHabit pulse_idle() {
  return {.name = "PulseAudio, sink idle",
          .start_ns = {2 * ms, 8'500'000, 200'000, 5 * ms},
          .latency_ns = 1 * ms,
          .no_delay_for_ns = 3 * ms};
}

// PulseAudio as a desktop's server meets a new stream: no delay report for about half a
// second, then a report that climbs to the true delay (the habit the rate lock's start-up
// is built for, as the sound README records it; the private server above does not show
// it).
SoundHabit pulse_desktop() {
  return {.name = "PulseAudio, reports after half a second",
          .start_ns = {5 * ms},
          .latency_ns = 2 * ms,
          .no_delay_for_ns = 500 * ms,
          .delay_climb_ns = 300 * ms};
}

// The tests' private PulseAudio in a first run, as the recorded first runs saw it: no
// delay report for about a second, then a first report of 6 ms where 76 ms were queued,
// and the true delay some 20 ms later.
SoundHabit pulse_first_report_low() {
  return {.name = "PulseAudio, a first report of a few milliseconds",
          .start_ns = {2 * ms},
          .latency_ns = 1 * ms,
          .no_delay_for_ns = 1000 * ms,
          .delay_climb_ns = 20 * ms,
          .delay_climb_from = 0.08};
}

// A PulseAudio stream that the server never times: no delay is ever reported (a model of
// the case the player's "no delay is no report" rule is for, not a measurement).
SoundHabit pulse_no_delay() {
  return {.name = "PulseAudio, a stream with no delay report",
          .start_ns = {4 * ms},
          .latency_ns = 1 * ms,
          .no_delay_report = true};
}

// Another client plays into the sink at `latency_ms`: the server holds that much beyond
// the buffer (a model after the recorded first runs of a shared sink, whose other client
// asks for 20 ms; a busy desktop's sink may hold 200 ms).
SoundHabit pulse_busy_sink(std::int64_t latency_ms) {
  return {.name = "PulseAudio, another client at " + std::to_string(latency_ms) + " ms",
          .start_ns = {(latency_ms + 2) * ms},
          .latency_ns = latency_ms * ms,
          .no_delay_for_ns = 3 * ms};
}

// The tests' private PipeWire: a stream's first sound some 60 ms after its first write,
// differing from stream to stream, and its first quantum played a cycle early, then a
// pause of a cycle (the start-up the sound README describes, recorded when the player
// was built; the quantum is the graph's, 1024 by default).
SoundHabit pipewire_idle(std::size_t quantum) {
  return {.name = "PipeWire, quantum " + std::to_string(quantum),
          .start_ns = {63 * ms, 57 * ms, 69 * ms},
          .latency_ns = static_cast<std::int64_t>(quantum * 1e9 / rate),
          .early_quantum_frames = quantum};
}

// A sound card whose sample clock runs some hundred ppm off the monotonic clock (a
// model: the bound the rate lock is built for).
SoundHabit clock_off(double ppm) {
  return {.name = "a clock " + std::to_string(static_cast<int>(ppm)) + " ppm off",
          .start_ns = {5 * ms},
          .latency_ns = 2 * ms,
          .ppm = ppm};
}

// ALSA's file plugin over its null device: every sample taken at once (what the paced
// device tests record), with its chain of plugins telling so or hidden behind another.
SoundHabit file_plugin(bool tells) {
  return {.name = tells ? "the file plugin" : "the file plugin behind one that hides it",
          .unpaced = true,
          .tells_unpaced = tells};
}

// ---- Sessions: the program's side ----

struct Session {
  const char* name;
  std::function<void(PlayerSession&)> run;
};

// A status line takes the program this long.
constexpr double status_seconds = 0.0003;

void sweep(PlayerSession& s) {  // a continuous sweep of 10.3 ms tones
  for (int i = 0; i < 40; ++i) {
    s.play_tone(i % 2 == 0 ? 2000 : 3000, 0.2f);
    s.pause(status_seconds);
  }
}

void band(PlayerSession& s) {  // twenty 1/19 s tones, the run's pause shorter than a tone
  for (int i = 0; i < 20; ++i) {
    s.play_tone(i % 2 == 0 ? 1000 : 1500, 18.0f / 19);
    s.pause(status_seconds + 0.02);
  }
}

void pulsed(PlayerSession& s) {  // 20 ms bursts a quarter of a second apart
  for (int i = 0; i < 8; ++i) {
    s.play_tone(static_cast<std::int16_t>(1000 + 100 * i), 20 / 55.555f);
    s.pause(status_seconds + 0.25);
  }
}

void long_then_short(PlayerSession& s) {  // 1 s tones, then 0.05 s ones with 0.1 s pauses
  s.play_tone(440, 18);
  s.pause(status_seconds + 0.1);
  s.play_tone(550, 18);
  s.pause(status_seconds + 0.1);
  for (int i = 0; i < 4; ++i) {
    s.play_tone(i % 2 == 0 ? 660 : 990, 0.9f);
    s.pause(status_seconds + 0.1);
  }
}

void slash_after_short(PlayerSession& s) {  // "/" after a 0.05 s tone and the 0.1 s pause
  s.play_tone(800, 0.9f);
  s.pause(status_seconds + 0.1);
  s.silence_tones();
  s.pause(0.3);
  s.play_tone(1200, 0.9f);  // the next run
}

void slash_in_a_long_tone(PlayerSession& s) {  // "/" cuts a tone that still sounds
  s.play_tone(600, 18);
  s.pause(status_seconds + 0.3);
  s.silence_tones();
  s.pause(0.3);
  s.play_tone(900, 0.9f);
}

void quiet_then_tone(PlayerSession& s) {  // quiet of 3 s and more, then a new tone
  s.play_tone(700, 3.6f);
  s.pause(2.5);
  s.play_tone(900, 3.6f);  // within the quiet time: the same stream
  s.pause(3.6);
  s.play_tone(1100, 3.6f);  // a new stream
  s.pause(0.15);
  s.play_tone(1300, 3.6f);
}

const Session sessions[] = {
    {"continuous sweep", sweep},
    {"band run", band},
    {"pulsed bursts", pulsed},
    {"long then short tones", long_then_short},
    {"slash after a short tone", slash_after_short},
    {"slash in a long tone", slash_in_a_long_tone},
    {"quiet, then a tone", quiet_then_tone},
};

// ---- What was heard against the model's timeline ----

struct Expected {
  double start = 0;  // model samples
  double end = 0;
  std::uint16_t divisor = 0;
  bool cut = false;  // ended by silence_tones
  const ToneCall* call = nullptr;
};

std::vector<Expected> expected_tones(const PlayerSession& s) {
  std::vector<Expected> out;
  for (const ToneCall& call : s.calls()) {
    if (!call.queued || call.taken_back || call.planned.end <= call.planned.start) continue;
    const double full =
        call.planned.start +
        fast_period_samples * static_cast<double>(length_in_periods(plan_duration(call.ticks).n));
    out.push_back({call.planned.start, call.planned.end, call.planned.divisor,
                   call.planned.end < full - 0.5, &call});
  }
  return out;
}

// The lead-in of the stream in use when M was at `m` (model samples), in seconds.
double lead_in_at(const PlayerSession& s, double m) {
  double lead = lead_in_seconds;
  for (const PlayerSession::Record::LeadChange& change : s.record().lead_changes)
    if (change.m <= m + 1) lead = static_cast<double>(change.lead_in_ns) * 1e-9;
  return lead;
}

void play_out(PlayerSession& s) {
  // Long enough for every stream to be heard, drained and stopped.
  s.pause(4.5);
}

// Everything the listener heard, checked; `skipped_ok` for sessions where sound was
// really lost (then only what was heard is checked against the timeline).
// `opened_s`: when the device opened; `late_s`: how late the player may wake.
void expect_heard_as_planned(const PlayerSession& s, const SoundHabit& habit, double opened_s,
                             double late_s) {
  const Listener& listener = s.listener();
  const std::vector<float> recording = listener.recording();
  const std::vector<MeasuredTone> heard = testing::measure_tones(recording, 48000);
  const std::vector<Expected> expected = expected_tones(s);
  ASSERT_EQ(heard.size(), expected.size()) << "tones heard against tones played";
  int stream_before = -2;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    SCOPED_TRACE(::testing::Message()
                 << "tone " << i << " heard at " << heard[i].start_seconds << " s");
    const Expected& e = expected[i];
    const double planned_length = (e.end - e.start) / rate;
    if (e.cut) {
      // What the device held up to M is heard; the cut lags by the write-ahead at most.
      EXPECT_GE(heard[i].length_seconds, planned_length - tolerance_seconds);
      EXPECT_LE(heard[i].length_seconds, planned_length + write_ahead_seconds);
    } else {
      EXPECT_NEAR(heard[i].length_seconds, planned_length, tolerance_seconds) << "whole";
    }
    EXPECT_NEAR(heard[i].frequency_hz / heard_pitch_hz(e.divisor), 1, 0.01);
    // A file is one timeline, whatever streams wrote it.
    const int stream = habit.unpaced ? 0 : listener.stream_at(heard[i].start_seconds * rate);
    // A new lead-in taken in the silence before the tone makes that silence longer or
    // shorter by the change, and nothing else.
    const double lead = lead_in_at(s, e.start);
    const double lead_change = i > 0 ? lead - lead_in_at(s, expected[i - 1].start) : 0;
    if (i > 0 && stream == stream_before && expected[i - 1].cut) {
      // After a cut the stream goes on from M after what it had written past it (the cut
      // tone plays on by that much, the write-ahead at most). A tone soon after keeps M's
      // silence; once the stream has rested a while, the stream takes that lag back in
      // the silence, which is then shorter by it.
      const double heard_gap =
          heard[i].start_seconds - heard[i - 1].start_seconds - heard[i - 1].length_seconds;
      const double planned_gap = (e.start - expected[i - 1].end) / rate + lead_change;
      EXPECT_LE(heard_gap, planned_gap + tolerance_seconds) << "silence after a cut";
      EXPECT_GE(heard_gap, planned_gap - write_ahead_seconds - tolerance_seconds)
          << "silence after a cut";
    } else if (i > 0 && stream == stream_before) {
      const double heard_step = heard[i].start_seconds - heard[i - 1].start_seconds;
      const double planned_step = (e.start - expected[i - 1].start) / rate + lead_change;
      EXPECT_NEAR(heard_step, planned_step, tolerance_seconds) << "gap as M has it";
    }
    if ((i == 0 || stream != stream_before) && stream >= 0 && !habit.unpaced) {
      // The first sound of a stream: its start-up and the lead-in, no more.
      const Listener::Stream& st = listener.streams()[static_cast<std::size_t>(stream)];
      const double asked_s = std::max(static_cast<double>(e.call->returned_ns) * 1e-9, opened_s);
      const double after_call = heard[i].start_seconds - asked_s * (1 + habit.ppm * 1e-6);
      const double start_up = (st.heard_ns - static_cast<double>(st.first_write_ns)) * 1e-9;
      EXPECT_LE(after_call, start_up + lead + late_s + 0.005) << "first sound of a stream";
    }
    stream_before = stream;
  }
  std::size_t dropped = 0;
  for (const Listener::Stream& st : listener.streams()) dropped += st.dropped_sound;
  EXPECT_EQ(dropped, 0u) << "samples of sound written and dropped";
}

// play_tone's wait rule on M: a caller is held while (waiting OR left) is 2 or more. With
// the last tone queued before it still waiting, that is until the tone sounding before
// it has one fast period left; with that tone sounding, until it has one left itself;
// the handler's fast period falls within a sample of that. A tone queued after the one
// before it ended starts at M there and then; one queued before, at its end.
void expect_releases_by_the_fast_period(const PlayerSession& s, double late_samples = 1) {
  const ToneCall* last = nullptr;
  for (const ToneCall& call : s.calls()) {
    if (!call.queued) continue;
    SCOPED_TRACE(::testing::Message() << "play_tone at " << call.called_ns * 1e-9 << " s");
    if (last != nullptr && !call.m_held) {
      const double m = call.m_called;
      const PlannedTone& t = last->planned;
      const double target = m < t.start ? t.start - fast_period_samples
                            : m < t.end ? t.end - fast_period_samples
                                        : -1;
      if (m < target) {
        EXPECT_GE(call.m_returned, target - 1e-6) << "released early";
        EXPECT_LE(call.m_returned, target + late_samples + 1e-6) << "released late";
      } else {
        EXPECT_EQ(call.m_returned, m) << "held with no tone to wait for";
      }
      if (call.m_returned < t.end - 1) {
        EXPECT_DOUBLE_EQ(call.planned.start, t.end) << "joins the tone before";
      } else if (call.m_returned >= t.end + 1) {
        EXPECT_EQ(call.planned.start, std::floor(call.m_returned)) << "starts at M";
      }
    }
    if (!call.taken_back) last = &call;
  }
}

// M runs by the clock: between two tones that each start a run, M moved as the clock did
// (within the rate correction).
void expect_m_runs_by_the_clock(const PlayerSession& s) {
  const ToneCall* before = nullptr;
  for (const ToneCall& call : s.calls()) {
    if (!call.queued || !call.planned.starts_run || call.m_held) continue;
    if (before != nullptr) {
      const double by_m = (call.planned.start - before->planned.start) / rate;
      const double by_clock = static_cast<double>(call.returned_ns - before->returned_ns) * 1e-9;
      EXPECT_NEAR(by_m, by_clock, 2 / rate + 600e-6 * by_clock)
          << "M between the runs at " << before->returned_ns * 1e-9 << " and "
          << call.returned_ns * 1e-9 << " s";
    }
    before = &call;
  }
}

void expect_nothing_lost(const PlayerSession& s) {
  const PlayerStats r = s.stats();
  EXPECT_EQ(r.lost_sound, 0u);
  EXPECT_EQ(r.underruns, 0u);
  EXPECT_EQ(r.left, 0u) << s.history().left_reason;
  for (const Listener::Stream& st : s.listener().streams()) EXPECT_FALSE(st.underrun);
}

struct Row {
  SoundHabit habit;
  int late_every = 0;
  std::int64_t open_ns = 0;
  std::int64_t late_min_ns = 20 * ms;
  std::int64_t late_max_ns = 50 * ms;
};

void run_rows(const std::vector<Row>& rows) {
  for (const Row& row : rows)
    for (const Session& session : sessions) {
      SCOPED_TRACE(::testing::Message()
                   << row.habit.name << ", opening in " << row.open_ns / ms << " ms, every "
                   << row.late_every << "th wake-up late by " << row.late_min_ns / ms << " to "
                   << row.late_max_ns / ms << " ms: " << session.name);
      PlayerSession s({.habit = row.habit,
                       .open_ns = row.open_ns,
                       .late_every = row.late_every,
                       .late_min_ns = row.late_min_ns,
                       .late_max_ns = row.late_max_ns,
                       .lateness = {}});
      session.run(s);
      play_out(s);
      const double late_s = row.late_every > 0 ? static_cast<double>(row.late_max_ns) * 1e-9 : 0;
      expect_heard_as_planned(s, row.habit, static_cast<double>(row.open_ns) * 1e-9, late_s);
      expect_releases_by_the_fast_period(s);
      expect_m_runs_by_the_clock(s);
      expect_nothing_lost(s);
      // Within a millisecond: what a clock 300 ppm slow adds before the lock follows it.
      EXPECT_LE(s.record().most_beyond_lead_frames, rate / 1000)
          << "the device holds the lead in use and the write-ahead at most";
      // A player on time never comes near to running the device dry: the lead-in stays.
      if (row.late_every == 0) {
        EXPECT_EQ(s.stats().most_lead_in_ns, stream_lead_in_ns);
      }
    }
}

TEST(PlayerCoreSessions, EveryServerHabitPlaysEveryRunAsTheModelHasIt) {
  run_rows({{plain()},
            {pulse_idle()},
            {pulse_desktop()},
            {pulse_first_report_low()},
            {pulse_no_delay()},
            {pulse_busy_sink(10)},
            {pulse_busy_sink(50)},
            {pulse_busy_sink(200)},
            {pipewire_idle(1024)},
            {pipewire_idle(512)}});
}

TEST(PlayerCoreSessions, AClockAFewHundredPpmOffPlaysEveryRunAsTheModelHasIt) {
  run_rows({{clock_off(300)}, {clock_off(-300)}});
}

TEST(PlayerCoreSessions, APlayerLateByTensOfMillisecondsLosesNothing) {
  run_rows({{pulse_idle(), 3, 0, 20 * ms, 30 * ms},
            {pipewire_idle(1024), 3, 0, 20 * ms, 30 * ms},
            {plain(), 2, 0, 20 * ms, 30 * ms}});
}

// Silence is written only up to M, so the lead-in (40 ms) less a quarter period and a
// little is what a player may be late by while the stream rests in silence; in a tone it
// has the write-ahead too.
TEST(PlayerCoreSessions, APlayerLateByAlmostTheLeadInLosesNothing) {
  run_rows({{pulse_idle(), 3, 0, 28 * ms, 32 * ms},
            {pipewire_idle(1024), 3, 0, 28 * ms, 32 * ms},
            {plain(), 2, 0, 28 * ms, 32 * ms}});
}

TEST(PlayerCoreSessions, ASlowOpeningShiftsTheFirstRunAsAWhole) {
  run_rows({{pulse_idle(), 0, 300 * ms}, {pipewire_idle(1024), 0, 1200 * ms}});
}

TEST(PlayerCoreSessions, AFileThroughTheNullPluginHoldsTheSessionAsMHasIt) {
  run_rows({{file_plugin(true)}, {file_plugin(false)}});
}

// A long tone and a run of short ones around a server's trouble at 0.5 s.
void tones_through_trouble(PlayerSession& s) {
  s.play_tone(440, 36);  // 2 s
  s.pause(0.1);
  for (int i = 0; i < 10; ++i) {
    s.play_tone(i % 2 == 0 ? 660 : 990, 0.9f);
    s.pause(status_seconds + 0.1);
  }
}

// A stall shorter than the loss time ends in a burst of catching up: nothing is lost,
// nothing skipped, nothing dropped.
TEST(PlayerCoreTrouble, AStallThatEndsInABurstOfCatchingUpLosesNothing) {
  for (const std::int64_t stall_ms : {30, 80, 150}) {
    SCOPED_TRACE(::testing::Message() << "stall of " << stall_ms << " ms");
    SoundHabit habit = pulse_idle();
    habit.stall_at_ns = 500 * ms;
    habit.stall_ns = stall_ms * ms;
    PlayerSession s({.habit = habit});
    tones_through_trouble(s);
    play_out(s);
    EXPECT_EQ(s.stats().lost_sound, 0u);
    EXPECT_EQ(s.stats().left, 0u);
    expect_releases_by_the_fast_period(s);
  }
}

// A server stopped (SIGSTOP) past the loss time: the sound is lost once and the stream
// starts again where M is; past the leave time the device is left, the tones go on by
// the clock, and the sound comes back at a tone that starts after it.
TEST(PlayerCoreTrouble, AStoppedServerLosesTheSoundOnceAndTheToneTimingGoesOn) {
  struct Case {
    std::int64_t stall_ms;
    bool left;
  };
  for (const Case c : {Case{400, false}, Case{1500, true}}) {
    SCOPED_TRACE(::testing::Message() << "stopped for " << c.stall_ms << " ms");
    SoundHabit habit = pulse_idle();
    habit.stall_at_ns = 500 * ms;
    habit.stall_ns = c.stall_ms * ms;
    habit.catch_up = 1e9;  // a stopped server skips the time it missed
    PlayerSession s({.habit = habit});
    tones_through_trouble(s);
    play_out(s);
    EXPECT_GE(s.stats().lost_sound, 1u);
    EXPECT_EQ(s.stats().left > 0, c.left);
    expect_releases_by_the_fast_period(s);
    expect_m_runs_by_the_clock(s);
    // The last tones are heard again, whole.
    const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
    ASSERT_FALSE(heard.empty());
    EXPECT_NEAR(heard.back().length_seconds, 30 * fast_period_samples / rate, tolerance_seconds);
  }
}

// One wake-up late by more than the device holds gives one underrun, and the stream
// starts again at M with its lead-in: later wake-ups late by 10 ms lose nothing more.
TEST(PlayerCoreTrouble, AfterOneUnderrunTheNewStreamHoldsItsLeadAgain) {
  PlayerSession s(
      {.habit = pulse_idle(), .lateness = [](std::uint64_t wake, std::int64_t) -> std::int64_t {
         return wake == 20 ? 60 * ms : wake % 3 == 0 ? 10 * ms : 0;
       }});
  tones_through_trouble(s);
  play_out(s);
  EXPECT_EQ(s.stats().underruns, 1u);
  EXPECT_LE(s.stats().lost_sound, 1u);
  // The short tones after it are heard whole.
  const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
  ASSERT_GE(heard.size(), 4u);
  for (std::size_t i = heard.size() - 4; i < heard.size(); ++i)
    EXPECT_NEAR(heard[i].length_seconds, 30 * fast_period_samples / rate, tolerance_seconds)
        << "tone " << i;
}

// A device that dies: every call fails from then on. The device is left with its reason,
// nothing more is heard, and the tones go on being timed by the clock.
TEST(PlayerCoreTrouble, ADeviceThatDiesIsLeftAndTheTonesAreTimedByTheClock) {
  SoundHabit habit = pipewire_idle(1024);
  habit.dies_at_ns = 700 * ms;
  PlayerSession s({.habit = habit});
  tones_through_trouble(s);
  play_out(s);
  ASSERT_EQ(s.stats().left, 1u);
  EXPECT_EQ(s.history().left_reason, "the virtual device died");
  EXPECT_EQ(s.device(), nullptr);
  expect_releases_by_the_fast_period(s);
  expect_m_runs_by_the_clock(s);
  for (const Listener::Stream& st : s.listener().streams()) {
    // The last sample heard (a first quantum's samples are heard before heard_ns).
    const auto size = static_cast<double>(st.samples.size());
    const auto early = static_cast<double>(st.early_frames);
    const double last_ns = st.heard_ns + (size < early ? size - early : size) / rate * 1e9;
    EXPECT_LE(last_ns, static_cast<double>(habit.dies_at_ns) + 1);
  }
}

// A device whose clock is a few hundred ppm off, over ten minutes of tones: the lock
// follows it, so the device's buffer neither fills nor drains and nothing is lost.
// A call to a server's device costs far more than a look (its client library locks, and
// wakes its own thread): a stream of tones is written about once a period, and its levels
// read about as often. Silence, written only as far as M, goes in quarter periods.
TEST(PlayerCoreSessions, AStreamCallsTheDeviceAboutOnceAPeriod) {
  struct Row {
    const char* what;
    std::int16_t frequency;  // 0: silent tones (a run's rests)
    float ticks;
    double pause_seconds;
    double calls_per_period;  // at most, of each kind
  };
  for (const SoundHabit& habit : {pulse_idle(), pipewire_idle(1024)}) {
    for (const Row& row : {Row{"15 kHz tones back to back", 15000, 9, 0, 1.25},
                           Row{"silent tones back to back", 0, 9, 0, 1.25},
                           Row{"short tones and pauses", 1000, 1, 0.1, 4.5}}) {
      SCOPED_TRACE(::testing::Message() << habit.name << ": " << row.what);
      PlayerSession s({.habit = habit, .write_ns = 50'000});
      s.play_tone(row.frequency, row.ticks);
      s.pause(1);
      const PlayerSession::Record before = s.record();
      const double from = s.now_seconds();
      while (s.now_seconds() - from < 10) {
        s.play_tone(row.frequency, row.ticks);
        if (row.pause_seconds > 0) s.pause(row.pause_seconds);
      }
      const double seconds = s.now_seconds() - from;
      const double most = row.calls_per_period * seconds / period_seconds;
      EXPECT_LE(static_cast<double>(s.record().writes - before.writes), most);
      EXPECT_LE(static_cast<double>(s.record().level_reads - before.level_reads), most);
      EXPECT_EQ(s.stats().underruns, 0u);
    }
  }
}

// A 2 s tone cut by "/" 0.3 s in, and the next one 0.3 s after the cut, eight times: what
// was written past M at each cut is taken back in the rest, so every tone is heard as soon
// as the first, and its sound stops at most the write-ahead after M's cut is heard.
TEST(PlayerCoreSessions, CutAfterCutAFewTenthsApartNeverAddsUp) {
  for (const SoundHabit& habit : {pulse_idle(), pipewire_idle(1024)}) {
    SCOPED_TRACE(habit.name);
    PlayerSession s({.habit = habit, .write_ns = 50'000});
    std::vector<double> queued, cuts;
    for (int trial = 0; trial < 8; ++trial) {
      queued.push_back(s.now_seconds());
      s.play_tone(500, 36);
      s.pause(0.3 + 0.013 * trial);
      cuts.push_back(s.now_seconds());
      s.silence_tones();
      s.pause(0.3);
    }
    s.pause(1);
    const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
    ASSERT_EQ(heard.size(), cuts.size());
    const double lead = heard[0].start_seconds - queued[0];
    for (std::size_t i = 0; i < cuts.size(); ++i) {
      SCOPED_TRACE(::testing::Message() << "cut " << i);
      EXPECT_NEAR(heard[i].start_seconds - queued[i], lead, 0.001);
      const double stopped = heard[i].start_seconds + heard[i].length_seconds - cuts[i];
      EXPECT_GE(stopped, lead - tolerance_seconds);
      EXPECT_LE(stopped, lead + write_ahead_seconds + tolerance_seconds);
    }
  }
}

// A caller that play_tone's wait released comes back late, as a thread woken at a
// deadline does on a loaded machine: within the bound its tone still joins the one
// sounding (the timeline stands at the release until it queues, and the player holds
// off the silence after the tone's end); later than the bound it gets the PC's silence.
TEST(PlayerCoreSessions, AReleasedCallerLateByUpToTheBoundStillJoins) {
  const auto released_then_away = [](PlayerSession& s) {
    s.play_tone(440, 18.2f);  // 1 s
    s.play_tone(550, 18.2f);
    for (int i = 0; i < 12; ++i) {
      s.play_tone(i % 2 == 0 ? 1000 : 1100, 3.64f);  // 0.2 s, the caller away 0.19 s
      s.pause(0.19);
    }
  };
  for (const SoundHabit& habit : {plain(), pulse_idle(), pipewire_idle(1024), file_plugin(true)}) {
    for (const std::int64_t late_ms : {0, 1, 5, 15, 25}) {
      SCOPED_TRACE(::testing::Message()
                   << habit.name << ", the caller back " << late_ms << " ms after its release");
      PlayerSession s({.habit = habit, .caller_late_ns = late_ms * ms});
      released_then_away(s);
      play_out(s);
      const bool joins = late_ms * ms <= released_caller_bound_ns;
      for (std::size_t i = 1; i < s.calls().size(); ++i) {
        const ToneCall& before = s.calls()[i - 1];
        const ToneCall& call = s.calls()[i];
        SCOPED_TRACE(::testing::Message() << "tone " << i);
        if (joins) {
          EXPECT_DOUBLE_EQ(call.planned.start, before.planned.end) << "joins the tone before";
        } else {
          EXPECT_TRUE(call.planned.starts_run);
          EXPECT_NEAR((call.planned.start - before.planned.end) / rate,
                      static_cast<double>(late_ms * ms) * 1e-9 - fast_period_samples / rate, 1e-3)
              << "the PC's silence, from the tone's end to the caller";
        }
      }
      expect_heard_as_planned(s, habit, 0, 0);
      expect_m_runs_by_the_clock(s);
      expect_nothing_lost(s);
      EXPECT_EQ(s.stats().late_joins, 0u);
    }
  }
}

// Callers that wait through tones of 20 s on a device whose clock is off, while the rate
// lock moves M's rate: each change of the rate wakes them to work their ends out again,
// so each is released by the fast period, not when the player next looks.
TEST(PlayerCoreSessions, AWaiterIsReleasedByTheFastPeriodWhileMsRateMoves) {
  for (const double ppm : {300.0, -300.0}) {
    SCOPED_TRACE(::testing::Message() << ppm << " ppm");
    PlayerSession s({.habit = clock_off(ppm)});
    for (int i = 0; i < 6; ++i) s.play_tone(i % 2 == 0 ? 600 : 700, 364);
    play_out(s);
    EXPECT_GT(s.record().most_correction, 100e-6);
    expect_releases_by_the_fast_period(s, 10);
  }
}

// A stream rests with nothing to play: 3 s after its last sound was heard it is stopped
// (the server's stream let go); one on a device that takes samples at once runs on.
TEST(PlayerCoreSessions, AStreamQuietForThreeSecondsIsStoppedButOneIntoAFileRunsOn) {
  for (const SoundHabit& habit : {pulse_idle(), pipewire_idle(1024), file_plugin(false)}) {
    SCOPED_TRACE(habit.name);
    PlayerSession s({.habit = habit});
    s.play_tone(700, 3.6f);  // heard by about 0.25 s
    s.pause(3.1);
    ASSERT_NE(s.device(), nullptr);
    EXPECT_TRUE(s.device()->running()) << "before the quiet time";
    s.pause(0.3);
    EXPECT_EQ(s.device()->running(), habit.unpaced) << "after it";
  }
}

// Short tones through a server stopped for 1.5 s: the device is left, tried again when
// a tone starts, and the sound comes back with the tone that was starting as it opened.
TEST(PlayerCoreTrouble, ADeviceOpenedAgainMidRunComesBackWithTheToneStartingThen) {
  SoundHabit habit = pulse_idle();
  habit.stall_at_ns = 500 * ms;
  habit.stall_ns = 1500 * ms;
  habit.catch_up = 1e9;
  PlayerSession s({.habit = habit});
  for (int i = 0; i < 30; ++i) {
    s.play_tone(i % 2 == 0 ? 660 : 990, 0.9f);
    s.pause(status_seconds + 0.1);
  }
  play_out(s);
  ASSERT_EQ(s.stats().left, 1u);
  ASSERT_EQ(s.record().opened_m.size(), 2u);
  const double reopened = s.record().opened_m.back();
  std::size_t not_ended = 0;
  for (const ToneCall& call : s.calls())
    if (call.queued && call.planned.end > reopened) ++not_ended;
  const Listener::Stream& last = s.listener().streams().back();
  std::size_t heard_after = 0;
  for (const MeasuredTone& tone : testing::measure_tones(s.listener().recording(), 48000))
    if (tone.start_seconds * rate >= static_cast<double>(last.position) - 1) {
      ++heard_after;
      EXPECT_NEAR(tone.length_seconds, 30 * fast_period_samples / rate, tolerance_seconds);
    }
  EXPECT_EQ(heard_after, not_ended);
}

// A device that never plays from its first write: the loss is seen only after the first
// sound's patience (leave_ns), in the same look as the leave. Both are told: the sound was
// lost once, the device was left, and the notice says why.
TEST(PlayerCoreTrouble, ALossAndALeaveInOneLookAreBothCounted) {
  SoundHabit habit = pulse_idle();
  habit.stall_at_ns = 1 * ms;  // just after the device opened
  habit.stall_ns = 60'000 * ms;
  PlayerSession s({.habit = habit});
  s.play_tone(440, 36);
  s.pause(3);
  EXPECT_EQ(s.stats().lost_sound, 1u);
  EXPECT_EQ(s.stats().left, 1u);
  EXPECT_FALSE(s.history().lost_reason.empty());
  EXPECT_EQ(s.history().left_reason, "the device stopped taking sound");
}

// A server that is not yet up when the program starts: the tones are timed by the clock,
// the device is tried again when a tone starts (once a second at most), and the sound
// comes once the server answers.
TEST(PlayerCoreTrouble, ADeviceThatCouldNotBeOpenedIsTriedAgainWhenAToneStarts) {
  SoundHabit habit = pulse_idle();
  habit.answers_from_ns = 1500 * ms;
  PlayerSession s({.habit = habit});
  for (int i = 0; i < 40; ++i) {  // 4 s
    s.play_tone(i % 2 == 0 ? 660 : 990, 0.9f);
    s.pause(status_seconds + 0.1);
  }
  play_out(s);
  EXPECT_EQ(s.record().opens_tried, 3u) << "at the start, 1 s on, 2 s on";
  EXPECT_TRUE(s.history().ever_opened);
  expect_releases_by_the_fast_period(s);
  const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
  EXPECT_GE(heard.size(), 19u) << "every tone from 2 s on";
  for (const MeasuredTone& tone : heard)
    EXPECT_NEAR(tone.length_seconds, 30 * fast_period_samples / rate, tolerance_seconds);
}

// ---- The lead-in, as the player's machine needs it ----

// The tones' starts heard against M's, each heard step between two tones less M's, for
// the last `count` tones played (every one of them heard).
std::vector<double> steps_beyond_m(const PlayerSession& s, std::size_t count) {
  const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
  std::vector<const ToneCall*> played;
  for (const ToneCall& call : s.calls())
    if (call.queued) played.push_back(&call);
  EXPECT_GE(heard.size(), count);
  EXPECT_GE(played.size(), count);
  std::vector<double> beyond;
  if (heard.size() < count || played.size() < count) return beyond;
  for (std::size_t k = 1; k < count; ++k) {
    const std::size_t h = heard.size() - count + k, p = played.size() - count + k;
    EXPECT_NEAR(heard[h].length_seconds, (played[p]->planned.end - played[p]->planned.start) / rate,
                tolerance_seconds)
        << "tone " << h << " whole";
    beyond.push_back(heard[h].start_seconds - heard[h - 1].start_seconds -
                     (played[p]->planned.start - played[p - 1]->planned.start) / rate);
  }
  return beyond;
}

// A stream starts with 40 ms of lead-in where the player thread runs at a real-time
// priority, with 80 ms where it does not. Until the answer is in (the request runs beside
// the player), as with one; a stream begun meanwhile takes the answer's in its next
// silence, which is longer or shorter by the change, and nothing else is.
TEST(PlayerCoreLead, TheLeadInStartsAsThePlayersSchedulingAllows) {
  struct Case {
    RealTimeGrant grant;
    std::int64_t known_ms;
    double first_ms, later_ms;  // the lead-in of the first tone, and after the silence
  };
  for (const Case c : {Case{RealTimeGrant::direct, 0, 40, 40},
                       Case{RealTimeGrant::realtime_kit_real_time, 0, 40, 40},
                       Case{RealTimeGrant::realtime_kit_high_priority, 0, 80, 80},
                       Case{RealTimeGrant::none, 0, 80, 80}, Case{RealTimeGrant::none, 300, 40, 80},
                       Case{RealTimeGrant::direct, 300, 40, 40}}) {
    SCOPED_TRACE(::testing::Message()
                 << grant_name(c.grant) << " from " << c.known_ms << " ms on, asking before");
    PlayerSession s(
        {.habit = plain(), .real_time = c.grant, .real_time_known_ns = c.known_ms * ms});
    s.play_tone(440, 9);  // 0.5 s
    s.pause(0.8);
    s.play_tone(660, 9);
    play_out(s);
    const std::vector<MeasuredTone> heard = testing::measure_tones(s.listener().recording(), 48000);
    ASSERT_EQ(heard.size(), 2u);
    // (and the band-limited step's half, 0.83 ms)
    EXPECT_NEAR(heard[0].start_seconds - s.calls()[0].returned_ns * 1e-9, c.first_ms / 1000, 0.002)
        << "the first tone after the lead-in";
    const std::vector<double> beyond = steps_beyond_m(s, 2);
    ASSERT_EQ(beyond.size(), 1u);
    EXPECT_NEAR(beyond[0], (c.later_ms - c.first_ms) / 1000, tolerance_seconds)
        << "the silence between the tones";
    EXPECT_EQ(s.stats().lead_in_ns, static_cast<std::int64_t>(c.later_ms) * ms);
    expect_heard_as_planned(s, plain(), 0, 0);
    expect_nothing_lost(s);
  }
}

// One wake-up late inside a 2 s tone: by more than half the lead-in it is a near miss, and
// the lead-in doubles, but the tone plays on whole; the new lead-in is taken in the
// silence after it, which is longer by the change.
TEST(PlayerCoreLead, AWakeLateByMoreThanHalfTheLeadInDoublesItInTheNextSilence) {
  for (const SoundHabit& habit : {plain(), pulse_idle(), pipewire_idle(1024)}) {
    for (const std::int64_t late_ms : {19, 21}) {
      SCOPED_TRACE(::testing::Message()
                   << habit.name << ", a wake-up late by " << late_ms << " ms");
      bool was_late = false;
      PlayerSession s(
          {.habit = habit, .lateness = [&was_late, late_ms](std::uint64_t, std::int64_t at_ns) {
             if (was_late || at_ns < 1000 * ms) return std::int64_t{0};
             was_late = true;
             return late_ms * ms;
           }});
      s.play_tone(440, 36);  // 2 s
      s.pause(2.3);
      s.play_tone(660, 9);
      play_out(s);
      const bool near_miss = late_ms * 2 > 40;
      const std::vector<double> beyond = steps_beyond_m(s, 2);
      ASSERT_EQ(beyond.size(), 1u);
      EXPECT_NEAR(beyond[0], near_miss ? 0.040 : 0, tolerance_seconds);
      EXPECT_EQ(s.stats().lead_in_ns, near_miss ? 80 * ms : 40 * ms);
      expect_heard_as_planned(s, habit, 0, 0);
      expect_nothing_lost(s);
      EXPECT_LE(s.record().most_beyond_lead_frames, rate / 1000);
    }
  }
}

// An underrun the device reports by itself, with the player on time: the stream that
// starts again has twice the lead-in, and the tones after it are heard whole.
TEST(PlayerCoreLead, AnUnderrunDoublesTheLeadIn) {
  SoundHabit habit = pulse_idle();
  habit.underrun_at_ns = 700 * ms;
  PlayerSession s({.habit = habit});
  tones_through_trouble(s);
  play_out(s);
  EXPECT_EQ(s.stats().underruns, 1u);
  EXPECT_EQ(s.record().late_wakes, 0u);
  EXPECT_EQ(s.stats().lead_in_ns, 80 * ms);
  const std::vector<double> beyond = steps_beyond_m(s, 4);
  for (const double b : beyond) EXPECT_NEAR(b, 0, tolerance_seconds);
}

// A server stopped for 0.4 s in a run of short tones and silences: the sound is lost
// once, and the stream that starts again has twice the lead-in. After a minute without a
// loss or a near miss the lead-in halves, back to its start, in a silence that is that
// much shorter; nothing else moves.
TEST(PlayerCoreLead, ALossDoublesTheLeadInAndACalmMinuteHalvesIt) {
  SoundHabit habit = pulse_idle();
  habit.stall_at_ns = 500 * ms;
  habit.stall_ns = 400 * ms;
  habit.catch_up = 1e9;
  PlayerSession s({.habit = habit});
  std::vector<std::pair<double, std::int64_t>> leads;  // the time, the lead-in then
  while (s.now_seconds() < 130) {
    s.play_tone(static_cast<std::int16_t>(leads.size() % 2 == 0 ? 660 : 990), 4.5f);  // 0.25 s
    s.pause(0.5);
    leads.emplace_back(s.now_seconds(), s.stats().lead_in_ns);
  }
  play_out(s);
  EXPECT_EQ(s.stats().lost_sound, 1u);
  EXPECT_EQ(s.stats().left, 0u);
  EXPECT_EQ(s.stats().most_lead_in_ns, 80 * ms);
  // The loss is seen 0.2 s into the stop; a minute after that the lead-in halves.
  for (const auto& [at, lead] : leads) {
    if (at > 2 && at < 60.6) {
      EXPECT_EQ(lead, 80 * ms) << "at " << at << " s";
    } else if (at > 61.3) {
      EXPECT_EQ(lead, 40 * ms) << "at " << at << " s";
    }
  }
  // The tones from 2 s on: each heard where M has it, but for one silence shorter by 40 ms.
  std::size_t count = 0;
  for (const ToneCall& call : s.calls())
    if (call.called_ns > 2000 * ms) ++count;
  int shorter = 0;
  for (const double beyond : steps_beyond_m(s, count)) {
    if (std::abs(beyond + 0.040) < tolerance_seconds)
      ++shorter;
    else
      EXPECT_NEAR(beyond, 0, tolerance_seconds);
  }
  EXPECT_EQ(shorter, 1);
}

TEST(PlayerCoreTrouble, TenMinutesOnAClockOffByAFewHundredPpmNeitherFillsNorDrains) {
  for (const double ppm : {300.0, -300.0}) {
    SCOPED_TRACE(::testing::Message() << ppm << " ppm");
    PlayerSession s({.habit = clock_off(ppm)});
    std::int64_t least_held = -1;
    for (int i = 0; i < 600; ++i) {
      s.play_tone(i % 2 == 0 ? 500 : 700, 18);
      s.pause(0.5);
      if (i >= 60 && s.device() != nullptr) {
        const std::size_t queued = s.device()->levels().queued;
        least_held = least_held < 0 ? static_cast<std::int64_t>(queued)
                                    : std::min(least_held, static_cast<std::int64_t>(queued));
      }
    }
    EXPECT_EQ(s.stats().lost_sound, 0u);
    EXPECT_EQ(s.stats().underruns, 0u);
    EXPECT_LE(s.record().most_correction, RateLock::max_correction);
    ASSERT_TRUE(s.stats().sound_card);
    // The lead the lock holds: the lead-in and the start-up, within a few ms.
    EXPECT_NEAR(s.stats().lead_frames / rate, lead_in_seconds + 0.005, 0.004);
    EXPECT_GT(least_held, 0);
    EXPECT_NEAR(s.record().most_correction, std::abs(ppm) * 1e-6, 150e-6);
  }
}

}  // namespace
}  // namespace zolt
