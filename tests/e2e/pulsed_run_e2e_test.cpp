// The pulsed run in a real terminal, heard through the real sound path: ALSA's default
// device into a private sound server's null sink (PulseAudio and PipeWire in turn). The
// program is started at the run with a list loaded, as the set viewer hands it over.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/screen_answer.h"
#include "e2e/sound_server_suite.h"
#include "support/pulse_server.h"
#include "support/recording_wait.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::answer;
using testing::MeasuredTone;
using testing::PulseServer;
using testing::TmuxSession;

constexpr double timer_hz = 1193182.0;
// 500 ms are 9.00009 ticks, played as 297 fast periods of 2048 timer cycles.
constexpr double burst_seconds = 297 * 2048 / timer_hz;

class PulsedRunEndToEnd : public testing::SoundServerSuite {};

TEST_P(PulsedRunEndToEnd, HalfSecondBurstsPlayBackToBackAndTheRunFinishes) {
  const std::string wav = server().folder() + "/pulsed.wav";
  server().start_recording(wav);
  {
    // 0.02 minutes: the one pass of three bursts starts within them and ends after them.
    TmuxSession tmux(server().shell_assignments() + " " + testing::shell_quoted(ZOLT_PULSED_PROBE) +
                     " 440 30 660 7 880 1");
    answer(tmux, "How many minutes ?", ".02");
    answer(tmux, "Pulse length in milliseconds. (999 max)?", "");
    ASSERT_TRUE(tmux.wait_for_text("Finished with this run. Touch anykey to continue."))
        << tmux.text();
    const std::string screen = tmux.text();
    EXPECT_NE(screen.find("Frequency   880"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Duration    1 seconds."), std::string::npos) << screen;
    ASSERT_TRUE(testing::wait_until_heard(wav, 3));
    tmux.type("x");
    answer(tmux, "Make selection and press ENTER", "10");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
  }
  server().stop_recording();

  const testing::WavSound sound = testing::read_wav(wav);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 3u);
  EXPECT_NEAR(tones[0].frequency_hz, timer_hz / 2711, 0.05);
  EXPECT_NEAR(tones[1].frequency_hz, timer_hz / 1807, 0.1);
  EXPECT_NEAR(tones[2].frequency_hz, timer_hz / 1355, 0.1);
  for (const MeasuredTone& tone : tones) EXPECT_NEAR(tone.length_seconds, burst_seconds, 0.001);
  for (std::size_t k = 1; k < tones.size(); ++k) {
    EXPECT_NEAR(tones[k].start_seconds, tones[k - 1].start_seconds + tones[k - 1].length_seconds,
                0.001)
        << k;
  }
}

INSTANTIATE_TEST_SUITE_P(SoundServers, PulsedRunEndToEnd, testing::each_sound_server(),
                         testing::sound_server_test_name);

// Trapping is off from the header on: a frequency the speaker cannot play ends the
// program with the report, at the pulsed run's numbered point.
TEST(PulsedRunOnTheTerminal, ATwentyHertzEntryEndsTheProgramWithTheReportOfError5) {
  PulseServer server;
  TmuxSession tmux(server.shell_assignments() + " " + testing::shell_quoted(ZOLT_PULSED_PROBE) +
                   " 20 3");
  answer(tmux, "How many minutes ?", "");
  answer(tmux, "Pulse length in milliseconds. (999 max)?", "");
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system")) << tmux.text();
  const std::string screen = tmux.text();
  EXPECT_NE(screen.find("Pulsing in  500  millisecond bursts for  1  minutes."), std::string::npos)
      << screen;
  EXPECT_NE(screen.find("Frequency    20"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Illegal function call in line 112 of module ZOLT     at address "),
            std::string::npos)
      << screen;
  ASSERT_TRUE(tmux.wait_for_key_read());
  tmux.press("Enter");
  EXPECT_EQ(tmux.wait_for_exit(), 1);
  EXPECT_EQ(tmux.stty_before(), tmux.stty_after());
}

}  // namespace
}  // namespace zolt
