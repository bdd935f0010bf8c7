// The program with a sound device slow to open (a busy sound server), through the
// preloaded shim: the tone that opens it is heard whole, and the second play_tone still
// waits for it, however long the open takes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "e2e/session_support.h"
#include "e2e/sound_server_suite.h"

namespace zolt {
namespace {

constexpr double fast_period_samples = 48000.0 * 2048 / 1193182;

// A sound server by name and the open's delay in milliseconds.
class SlowOpenSession : public ::testing::TestWithParam<std::tuple<std::string, int>> {};

TEST_P(SlowOpenSession, TheSecondToneWaitsForTheFirstHeardWhole) {
  const auto& [name, delay_ms] = GetParam();
  if (const std::string missing = testing::sound_server_missing(name); !missing.empty())
    GTEST_SKIP() << "Skipped on " << name << ": " << missing;
  const auto started = testing::start_sound_server(name);
  testing::SoundServer& server = *started;
  const std::string wav = server.folder() + "/slow.wav";
  server.start_recording(wav);
  testing::ProbeSession probe(server, std::string("LD_PRELOAD='") + ZOLT_SLOW_OPEN_SHIM +
                                          "' ZOLT_TEST_OPEN_DELAY_MS=" + std::to_string(delay_ms));
  probe.tmux().type(testing::list_run_keys({{440, 1}, {550, 1}}, 0));
  ASSERT_TRUE(probe.wait_for_tones(2)) << probe.tmux().text();
  ASSERT_TRUE(probe.tmux().wait_for_text("Finished with this run.")) << probe.tmux().text();
  ASSERT_TRUE(testing::wait_until_heard(wav, 2));
  probe.tmux().type("x");
  EXPECT_EQ(probe.quit(), 0);
  server.stop_recording();

  const auto log = probe.log();
  ASSERT_EQ(log.tones.size(), 2u);
  // The caller is released when the first tone has two fast periods left in M, not
  // before, and M ran with the clock while it waited.
  const auto& second = log.tones[1];
  EXPECT_GE(second.at, second.previous_end - 2 * fast_period_samples - 1);
  EXPECT_LE(second.at, second.previous_end);
  // M takes in the server's own latency beyond its buffer once, when the stream is first
  // heard (the lead L less its period and margin).
  const double server_latency = log.stats.lead_frames / 48000.0 - 0.030;
  EXPECT_GE((second.at_ns - log.tones[0].at_ns) / 1e9,
            log.tones[0].length_seconds() - 0.004 - std::max(server_latency, 0.0));
  const auto heard = testing::recorded_tones(wav);
  ASSERT_EQ(heard.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i)
    EXPECT_NEAR(heard[i].length_seconds, log.tones[i].length_seconds(), 0.0005) << "tone " << i;
  EXPECT_NEAR(heard[1].start_seconds, heard[0].start_seconds + heard[0].length_seconds, 0.0002);
  EXPECT_EQ(probe.standard_error(), "");
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowOpenSession,
                         ::testing::Combine(testing::each_sound_server(),
                                            ::testing::Values(100, 400, 2000)),
                         [](const auto& info) {
                           return std::get<0>(info.param) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "ms";
                         });

}  // namespace
}  // namespace zolt
