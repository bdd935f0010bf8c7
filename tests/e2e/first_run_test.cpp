// The first run of a sitting, heard through every sound path: a fresh server and a fresh
// program for each run, so that nothing before it has warmed the path. Every tone is
// heard whole, every join and every silence as the program's own timeline has it,
// nothing is skipped, and the program ends without a notice. Where the whole run is heard
// is free: a stream's start-up shifts the whole stream.
//
// The same on a busy machine, with every core taken.
//
// Also: quitting while the server is stopped ends the program.
#include <gtest/gtest.h>

#include <sched.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <tuple>
#include <vector>

#include "e2e/first_run_cases.h"
#include "support/busy_machine.h"
#include "support/child_process.h"
#include "support/sound_server.h"

namespace zolt::testing {

void PrintTo(const SoundPath& path, std::ostream* out) {
  *out << path.name;
}

void PrintTo(const FirstRun& run, std::ostream* out) {
  *out << run.name;
}

}  // namespace zolt::testing

namespace zolt {
namespace {

using testing::FirstRun;
using testing::HeardAgainstLog;
using testing::HeardGroup;
using testing::SoundPath;

// A tone is whole to the measure's precision and then some: its edges are found to a
// hundredth of a sample, and the band-limited steps at its ends ring for a millisecond.
constexpr double whole_seconds = 0.0005;
// Where the caller was back in time the tones join: no silence the measure can find.
constexpr double join_seconds = 0.0002;
// A silence on the program's timeline is heard as long within this.
constexpr double gap_seconds = 0.002;
// M runs by the monotonic clock, its rate locked to the device's within 500 ppm: between
// two queueings a second or two apart they differ by well under a millisecond. It stands
// still only for a tone that waits for the device to open, and the user looks at the
// menu for a second first, by which time the device is open.
constexpr double model_drift_seconds = 0.002;
// The pitch, 1,193,182 Hz over the divisor, of a tone long enough to measure it so well
// (on a tone of a few milliseconds the measure is good to a few 1e-4 only).
constexpr double pitch_share = 1e-4;
constexpr double pitch_measured_seconds = 0.04;

using Case = std::tuple<SoundPath, FirstRun>;

class FirstRunHeard : public ::testing::TestWithParam<Case> {};

std::string summary(const SoundPath& path, const FirstRun& run, const HeardAgainstLog& h,
                    std::size_t tones) {
  char text[400];
  std::snprintf(text, sizeof text,
                "%s %s: %zu tones in %zu sounds; worst: whole %.2f ms, join %.2f ms, silence "
                "%.2f ms, M against the clock %.2f ms; %zu jumps, %.2f ms of silence inside",
                path.name, run.name, tones, h.groups.size(), h.worst_length_error_seconds() * 1000,
                h.worst_join_silence_seconds() * 1000, h.worst_gap_error_seconds() * 1000,
                h.worst_model_drift_seconds * 1000, h.jumps.size(),
                h.silence_inside_seconds() * 1000);
  return text;
}

void expect_group_as_logged(const HeardGroup& g, bool first) {
  SCOPED_TRACE(::testing::Message()
               << "tones " << g.first_tone << ".." << g.first_tone + g.tone_count - 1 << " ("
               << g.first_frequency << ".." << g.last_frequency << " Hz)");
  EXPECT_NEAR(g.length_error_seconds(), 0, whole_seconds) << "the sound heard, against M";
  EXPECT_EQ(g.pieces, 1u) << g.silence_inside_seconds * 1000 << " ms of silence inside";
  if (g.tone_count == 1 && g.logged_seconds >= pitch_measured_seconds) {
    EXPECT_NEAR(g.frequency_hz / g.expected_frequency_hz - 1, 0, pitch_share);
  }
  if (first) return;
  if (g.logged_gap_seconds == 0) {
    EXPECT_NEAR(g.heard_gap_seconds, 0, join_seconds) << "a join heard with silence";
  } else {
    EXPECT_NEAR(g.gap_error_seconds(), 0, gap_seconds) << "the silence heard, against M";
  }
}

// Plays `run` through `path` and holds what was heard to the program's own timeline.
// `caller_joins`: a caller released by the wait and back within the bound joins the tone
// sounding; on a busy machine the caller (the program's thread, at the ordinary priority)
// may come later than the bound and get the silence the timeline then has.
void expect_heard_as_timed(const SoundPath& path, const FirstRun& run, bool caller_joins) {
  if (path.server != nullptr) {
    const std::string missing = testing::sound_server_missing(path.server);
    if (!missing.empty()) GTEST_SKIP() << "Skipped on " << path.server << ": " << missing;
  }
  const testing::FirstRunResult result = testing::play_first_run(path, run);
  const HeardAgainstLog& heard = result.heard;
  const std::string table = heard.table();
  std::printf("%s; the player's scheduling: %s\n",
              summary(path, run, heard, result.log.tones.size()).c_str(),
              result.log.stats.real_time.c_str());
  ASSERT_EQ(result.failure, "");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_EQ(result.standard_error, "") << "no notice at the end";
  if (run.tones > 0) {
    EXPECT_EQ(result.log.tones.size(), run.tones) << "tones queued";
  }
  ASSERT_EQ(heard.paired, "") << table;
  if (run.caller_late_ms > 0 && caller_joins) {
    // A caller released by the wait and back within the bound joins the tone sounding,
    // however late (heard as the timeline has it, below: without a gap).
    for (std::size_t i = 1; i < result.log.tones.size(); ++i)
      EXPECT_FALSE(result.log.tones[i].starts_run) << "tone " << i << " joins the one before";
  }
  for (std::size_t i = 0; i < heard.groups.size(); ++i)
    expect_group_as_logged(heard.groups[i], i == 0);
  EXPECT_TRUE(heard.jumps.empty()) << "sound skipped";
  EXPECT_NEAR(heard.worst_model_drift_seconds, 0, model_drift_seconds)
      << "M between two queueings, against the clock (tone " << heard.worst_model_drift_tone << ")";
  if (::testing::Test::HasFailure()) std::printf("%s", table.c_str());
}

TEST_P(FirstRunHeard, EveryToneAndSilenceAsTheProgramTimedIt) {
  const auto& [path, run] = GetParam();
  expect_heard_as_timed(path, run, true);
}

std::string case_name(const ::testing::TestParamInfo<Case>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(SoundPaths, FirstRunHeard,
                         ::testing::Combine(::testing::ValuesIn(testing::sound_paths()),
                                            ::testing::ValuesIn(testing::first_runs())),
                         case_name);

// The same runs on a busy machine: a busy loop on every core, at the ordinary priority,
// from before the server starts to the end. The servers' threads and the player's take a
// real-time priority (here: directly), as on a desktop; the program's thread, the caller,
// does not. Where this user may not set one, the servers would be starved as much as
// the player, and the test is skipped.
class BusyFirstRunHeard : public ::testing::TestWithParam<Case> {};

bool real_time_allowed() {
  return testing::run_in_child([] {
           sched_param param{};
           param.sched_priority = 1;
           return sched_setscheduler(0, SCHED_FIFO, &param) == 0 ? 0 : 1;
         }) == 0;
}

TEST_P(BusyFirstRunHeard, EveryToneAndSilenceAsTheProgramTimedIt) {
  if (!real_time_allowed()) GTEST_SKIP() << "no real-time priority for this user";
  const auto& [path, run] = GetParam();
  const testing::BusyMachine busy;
  expect_heard_as_timed(path, run, false);
}

std::vector<SoundPath> idle_servers() {
  std::vector<SoundPath> paths;
  for (const SoundPath& path : testing::sound_paths())
    if (path.server != nullptr && !path.other_client) paths.push_back(path);
  return paths;
}

INSTANTIATE_TEST_SUITE_P(SoundPaths, BusyFirstRunHeard,
                         ::testing::Combine(::testing::ValuesIn(idle_servers()),
                                            ::testing::ValuesIn(testing::first_runs())),
                         case_name);

// The program's end does not wait for a stopped server: what the device does not give
// back at once is left behind. The time is printed; the program is given ten seconds,
// far more than the half second asked of it, so that a loaded machine cannot fail this.
constexpr double generous_seconds = 10;

class StoppedServerQuit : public ::testing::TestWithParam<std::tuple<std::string, bool>> {};

TEST_P(StoppedServerQuit, TheProgramEnds) {
  const auto& [server, after_slash] = GetParam();
  const std::string missing = testing::sound_server_missing(server);
  if (!missing.empty()) GTEST_SKIP() << "Skipped on " << server << ": " << missing;
  const testing::StoppedServerQuit result =
      testing::quit_with_server_stopped(server, after_slash, generous_seconds);
  std::printf("%s, %s: the program ended %.3f s after 10 was typed (-1: not within %.0f s)\n",
              server.c_str(), after_slash ? "after \"/\"" : "at the menu after a run",
              result.seconds, result.waited);
  ASSERT_EQ(result.failure, "");
  EXPECT_GE(result.seconds, 0) << "it ended only once the server went on";
}

INSTANTIATE_TEST_SUITE_P(SoundServers, StoppedServerQuit,
                         ::testing::Combine(::testing::ValuesIn(testing::sound_server_names()),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           return std::get<0>(info.param) +
                                  (std::get<1>(info.param) ? "_AfterSlash" : "_AtTheMenu");
                         });

}  // namespace
}  // namespace zolt
