// The sound server in trouble in the middle of a run, in real use: stopped for five
// seconds (SIGSTOP, as a machine too busy to run it) or killed and started again. The
// run's timing goes on, checked on the program's own timeline (the recorder stops or dies
// with its server), and the sound comes back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "e2e/session_support.h"
#include "e2e/sound_server_suite.h"
#include "sound/timeline/tone_rules.h"
#include "sound/wake_signal.h"

namespace zolt {
namespace {

using testing::LoggedTone;

constexpr const char* menu = "Make selection and press ENTER";
// Tones of 0.2 s that the caller is back for (its status line and pause take 0.1 s), so
// each joins the last, pass after pass until "/".
const std::vector<testing::Entry> joined_tones = {{440, 0.2}, {550, 0.2}, {660, 0.2}};

class ServerTrouble : public testing::SoundServerSuite {
 protected:
  void sleep_seconds(double seconds) {
    WakeSignal::sleep_until(monotonic_ns() + static_cast<std::int64_t>(seconds * 1e9));
  }
};

// Every tone joined the last on the model's timeline, and between two of them M moved as
// far as the monotonic clock did: the timeline never froze nor jumped.
void expect_timeline_on_time(const std::vector<LoggedTone>& tones) {
  double worst = 0;
  for (std::size_t i = 2; i < tones.size(); ++i) {
    const LoggedTone& a = tones[i - 1];
    const LoggedTone& b = tones[i];
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    EXPECT_EQ(b.gap_seconds(), 0) << "the caller was back in time";
    const double error = (b.at - a.at) / 48000.0 - (b.at_ns - a.at_ns) / 1e9;
    worst = std::max(worst, std::abs(error));
    EXPECT_NEAR(error, 0, 0.005);
  }
  std::printf("%zu tones, worst difference of M from the clock between two: %.2f ms\n",
              tones.size(), worst * 1000);
}

// The recorded tones, but the last (cut by "/"), are whole and at their pitches.
void expect_whole(const std::vector<testing::MeasuredTone>& heard, std::size_t at_least) {
  ASSERT_GE(heard.size(), at_least + 1);
  const double length = LoggedTone{.ticks = 0.2f * 18}.length_seconds();
  for (std::size_t i = 0; i + 1 < heard.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "recorded tone " << i);
    EXPECT_NEAR(heard[i].length_seconds, length, 0.0005);
    EXPECT_NEAR(heard[i + 1].start_seconds, heard[i].start_seconds + heard[i].length_seconds,
                0.0002);
  }
}

// The device left after a second of standing still, and one opened while the server is
// stopped stands still as well: the sound is back once a device opened after the server
// went on has been tried, within about two seconds.
TEST_P(ServerTrouble, AStoppedServerHoldsNeitherTheTimelineNorTheSound) {
  const std::string wav = server().folder() + "/stopped.wav";
  server().start_recording(wav);
  testing::ProbeSession probe(server());
  probe.tmux().type(testing::list_run_keys(joined_tones, 1));
  ASSERT_TRUE(probe.wait_for_tones(4)) << probe.tmux().text();
  server().pause();
  sleep_seconds(5);
  server().resume();
  const std::size_t after_resume = probe.log().tones.size();
  ASSERT_TRUE(probe.wait_for_tones(after_resume + 12)) << probe.tmux().text();
  probe.tmux().type("/");
  ASSERT_TRUE(probe.tmux().wait_for_text(menu)) << probe.tmux().text();
  sleep_seconds(0.2);
  EXPECT_EQ(probe.quit(), 0);
  server().stop_recording();

  const testing::SessionLog log = probe.log();
  expect_timeline_on_time(log.tones);
  std::printf("standard error: \"%s\"\n", probe.standard_error().c_str());
  // The sound is back after the server: the last tones before "/" are heard whole,
  // back to back.
  auto heard = testing::recorded_tones(wav);
  ASSERT_GE(heard.size(), 4u);
  heard.erase(heard.begin(), heard.end() - 4);
  expect_whole(heard, 3);
}

TEST_P(ServerTrouble, AKilledServerStartedAgainIsHeardAgainWithinASecond) {
  server().start_recording(server().folder() + "/before.wav");
  testing::ProbeSession probe(server());
  probe.tmux().type(testing::list_run_keys(joined_tones, 1));
  ASSERT_TRUE(probe.wait_for_tones(4)) << probe.tmux().text();
  server().kill_server();
  sleep_seconds(1);
  const std::string wav = server().folder() + "/after.wav";
  server().restart(wav);
  const std::size_t after_restart = probe.log().tones.size();
  ASSERT_TRUE(probe.wait_for_tones(after_restart + 10)) << probe.tmux().text();
  probe.tmux().type("/");
  ASSERT_TRUE(probe.tmux().wait_for_text(menu)) << probe.tmux().text();
  sleep_seconds(0.2);
  EXPECT_EQ(probe.quit(), 0);
  server().stop_recording();

  const testing::SessionLog log = probe.log();
  expect_timeline_on_time(log.tones);
  std::printf("standard error: \"%s\"\n", probe.standard_error().c_str());
  // The device is tried again when a tone starts, at most once a second: the sound is
  // back in the fresh recording within about a second, from the start of a tone.
  const auto heard = testing::recorded_tones(wav);
  ASSERT_FALSE(heard.empty());
  EXPECT_LT(heard.front().start_seconds, 1.3);
  expect_whole(heard, 4);
}

INSTANTIATE_TEST_SUITE_P(SoundServers, ServerTrouble, testing::each_sound_server(),
                         testing::sound_server_test_name);

}  // namespace
}  // namespace zolt
