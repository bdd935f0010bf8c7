// The list run from the menu to the finish screen in a real terminal, heard through the
// real sound path: ALSA's default device into a private PulseAudio null sink.

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "e2e/screen_answer.h"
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
// 18 ticks (1 s at 18 ticks per second) are 594 fast periods of 2048 timer cycles.
constexpr double tone_seconds = 594 * 2048 / timer_hz;

TEST(ListRunEndToEnd, TwoTypedTonesPlayBackToBackAndTheRunFinishes) {
  PulseServer server;
  const std::string wav = server.folder() + "/run.wav";
  server.start_recording(wav);
  {
    TmuxSession tmux(server.shell_assignments() + " " + testing::shell_quoted(ZOLT_BINARY));
    answer(tmux, "Make selection and press ENTER", "1");
    answer(tmux, "Enter frequency #  1  9=Finished?", "440");
    answer(tmux, "Enter duration in seconds?", "1");
    answer(tmux, "Enter frequency #  2  9=Finished?", "880");
    answer(tmux, "Enter duration in seconds?", "1");
    answer(tmux, "Enter frequency #  3  9=Finished?", "9");
    answer(tmux, "How many minutes ?", "0");
    answer(tmux, "What % of each frequency do you want to sweep C/R=0 ?", "");
    ASSERT_TRUE(tmux.wait_for_text("Finished with this run. Touch anykey to continue."))
        << tmux.text();
    EXPECT_NE(tmux.text().find(" 880    1"), std::string::npos) << tmux.text();
    // The second tone is still sounding on the finish screen; the key that leaves it
    // would cut it off, so it waits until both tones have been heard.
    ASSERT_TRUE(testing::wait_until_heard(wav, 2));
    tmux.type("x");
    answer(tmux, "Make selection and press ENTER", "10");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
  }
  server.stop_recording();

  const testing::WavSound sound = testing::read_wav(wav);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz, timer_hz / 2711, 0.05);
  EXPECT_NEAR(tones[1].frequency_hz, timer_hz / 1355, 0.1);
  for (const MeasuredTone& tone : tones) EXPECT_NEAR(tone.length_seconds, tone_seconds, 0.001);
  EXPECT_NEAR(tones[1].start_seconds, tones[0].start_seconds + tones[0].length_seconds, 0.001);
}

}  // namespace
}  // namespace zolt
