// The program in real use, recorded: one process, several list runs with quiet of
// different lengths between them (at the finish screen, at the menu, after "/"), long and
// short tones. What is heard is put beside the program's own timeline, which the session
// probe logs: for each tone, M when it was queued and where the tone before it ends.
//
// The recording is put on the program's time base by aligning each tone on the one
// before it: only the silence between two recorded tones is compared with the silence
// between them in M, so the server's latency, constant while a stream runs, cancels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "e2e/session_support.h"
#include "e2e/sound_server_suite.h"
#include "sound/timeline/tone_rules.h"

namespace zolt {
namespace {

using testing::Entry;
using testing::list_run_keys;
using testing::LoggedTone;
using testing::MeasuredTone;
using testing::ProbeSession;

constexpr const char* menu = "Make selection and press ENTER";
constexpr const char* finish = "Finished with this run.";

class RecordedSession : public testing::SoundServerSuite {};

// Compares every recorded tone with the logged one: pitch, whole length, and the silence
// before it, which is the program's own gap within 2 ms. After a quiet long enough to
// stop the stream, the silence before the new stream's first tone differs from M's by
// the difference between the two streams' start-ups: up to about 9 ms on PulseAudio and
// 18 ms on PipeWire here, and up to a cycle of the graph (43 ms) on a PipeWire whose
// graph changes its quantum as a stream starts. Such a silence is held to this.
constexpr double stopped_stream_tolerance = 0.040;
constexpr double quiet_stop_seconds = 3;
// A silence_tones between two tones (a run's end, "/") that cut a tone still sounding
// starts the stream again; a tone that comes before that stream's delay has settled (the
// next run typed ahead) is placed from the start-up expected, which wobbles by a few
// milliseconds on PulseAudio. Such a silence is held to this.
constexpr double restarted_stream_tolerance = 0.008;

bool across_a_silence(const testing::SessionLog& log, std::size_t i) {
  for (std::int64_t silenced : log.silences_ns)
    if (silenced > log.tones[i - 1].at_ns && silenced < log.tones[i].at_ns) return true;
  return false;
}

void expect_heard_as_logged(const std::vector<MeasuredTone>& heard,
                            const testing::SessionLog& log) {
  const std::vector<LoggedTone>& logged = log.tones;
  ASSERT_EQ(heard.size(), logged.size());
  double worst_gap = 0, after_silence = 0, after_stop = 0;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    const LoggedTone& t = logged[i];
    SCOPED_TRACE(::testing::Message()
                 << "tone " << i << ": " << t.frequency << " Hz, " << t.ticks << " ticks"
                 << (t.starts_run ? ", queued after the last one ended" : ""));
    const double pitch = heard_pitch_hz(pitch_divisor(static_cast<std::int16_t>(t.frequency)));
    EXPECT_NEAR(heard[i].frequency_hz / pitch - 1, 0, 1e-4);
    EXPECT_NEAR(heard[i].length_seconds, t.length_seconds(), 0.0005);
    if (i == 0) continue;
    const double silence =
        heard[i].start_seconds - heard[i - 1].start_seconds - heard[i - 1].length_seconds;
    const double error = silence - t.gap_seconds();
    if (t.gap_seconds() == 0) {
      EXPECT_NEAR(silence, 0, 0.0002) << "the caller was back in time: a gapless join";
    } else if (t.gap_seconds() > quiet_stop_seconds) {
      after_stop = std::max(after_stop, std::abs(error));
      EXPECT_NEAR(error, 0, stopped_stream_tolerance)
          << "the program's own gap, heard from a stream started after the quiet stop";
    } else if (across_a_silence(log, i)) {
      after_silence = std::max(after_silence, std::abs(error));
      EXPECT_NEAR(error, 0, restarted_stream_tolerance)
          << "the program's own gap, across silence_tones";
    } else {
      worst_gap = std::max(worst_gap, std::abs(error));
      EXPECT_NEAR(error, 0, 0.002) << "the program's own gap";
    }
  }
  std::printf(
      "worst gap error %.2f ms; across silence_tones %.2f ms; after the quiet stop %.2f ms\n",
      worst_gap * 1000, after_silence * 1000, after_stop * 1000);
}

TEST_P(RecordedSession, RunsWithQuietBetweenSoundAsTheProgramTimedThem) {
  const std::string wav = server().folder() + "/session.wav";
  server().start_recording(wav);
  ProbeSession probe(server());
  testing::TmuxSession& tmux = probe.tmux();
  std::size_t queued = 0;
  // Types `before` (a key for the screen shown now) and a list run of `entries` played
  // once, typed ahead; waits until it has queued its tones and shows its finish screen.
  const auto run_once = [&](const std::string& before, const std::vector<Entry>& entries) {
    tmux.type(before + list_run_keys(entries, 0));
    queued += entries.size();
    return probe.wait_for_tones(queued) && tmux.wait_for_text(finish);
  };
  // Leaves the finish screen once the last tone has ended in M, for the menu.
  const auto to_menu = [&] {
    probe.wait_after_last_end(0.15);
    tmux.type("x");
    return tmux.wait_for_text(menu);
  };

  // Long tones, then the first short one after a long one (it joins), then short ones
  // with the run's pause heard between them.
  ASSERT_TRUE(run_once("", {{440, 1}, {550, 1}, {1000, 0.05}, {1500, 0.05}, {2000, 0.05}}))
      << tmux.text();
  // 2.5 s at the finish screen; a 3 s tone, then one about as long as the caller is away.
  probe.wait_after_last_end(2.5);
  ASSERT_TRUE(run_once("x", {{700, 3}, {900, 0.2}, {1100, 0.05}})) << tmux.text();
  // 0.5 s at the menu; short tones pass after pass until "/", then the next run typed
  // ahead: about 0.1 s of quiet.
  ASSERT_TRUE(to_menu()) << tmux.text();
  probe.wait_after_last_end(0.5);
  tmux.type(list_run_keys({{600, 0.05}, {800, 0.05}}, 1));
  ASSERT_TRUE(probe.wait_for_tones(queued + 6)) << tmux.text();
  ASSERT_TRUE(run_once("/", {{1200, 1.5}, {1300, 0.05}})) << tmux.text();
  queued = probe.log().tones.size();
  // 1.5 s at the finish screen, then 10 s at the menu: the stream stops for the quiet
  // and starts again.
  probe.wait_after_last_end(1.5);
  ASSERT_TRUE(run_once("x", {{500, 0.5}, {520, 0.05}, {540, 0.05}})) << tmux.text();
  ASSERT_TRUE(to_menu()) << tmux.text();
  probe.wait_after_last_end(10);
  ASSERT_TRUE(run_once("", {{440, 0.2}, {660, 0.2}})) << tmux.text();
  ASSERT_TRUE(testing::wait_until_heard(wav, queued)) << tmux.text();
  tmux.type("x");
  EXPECT_EQ(probe.quit(), 0);
  server().stop_recording();

  const testing::SessionLog log = probe.log();
  EXPECT_EQ(probe.standard_error(), "");
  ASSERT_TRUE(log.stats.present);
  EXPECT_EQ(log.stats.late_joins, 0u);
  EXPECT_EQ(log.stats.underruns, 0u);
  std::printf("lead L %.1f ms, %llu streams started, real-time scheduling: %s\n",
              log.stats.lead_frames / 48.0, static_cast<unsigned long long>(log.stats.starts),
              log.stats.real_time.c_str());
  expect_heard_as_logged(testing::recorded_tones(wav), log);
}

INSTANTIATE_TEST_SUITE_P(SoundServers, RecordedSession, testing::each_sound_server(),
                         testing::sound_server_test_name);

}  // namespace
}  // namespace zolt
