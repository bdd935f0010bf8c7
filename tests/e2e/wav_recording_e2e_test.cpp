// --wav end to end, with no sound device: the program in tmux writes its sitting into a
// WAV file, measured as the recorded tests measure the sound card; killed in the middle
// of a tone, the file is still whole up to the kill; a file that cannot be made stops
// the program before its screen.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "e2e/screen_answer.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::answer;
using testing::MeasuredTone;
using testing::shell_quoted;
using testing::TmuxSession;

constexpr double timer_hz = 1193182.0;
// 18 ticks are 594 fast periods of 2048 timer cycles.
constexpr double tone_samples = 594 * 2048 / timer_hz * 48000;

// Waits until the file holds `samples` samples: the writer has passed that much of the
// model's time. False after 15 s.
bool wait_for_samples(const std::string& path, std::size_t samples) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      if (testing::read_wav(path).samples.size() >= samples) return true;
    } catch (const std::runtime_error&) {
      // Not made yet.
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A list run of `tones` (frequency, seconds), started from the menu, with no sweep.
void start_list_run(TmuxSession& tmux,
                    const std::vector<std::pair<std::string, std::string>>& tones) {
  answer(tmux, "Make selection and press ENTER", "1");
  int number = 1;
  for (const auto& [frequency, seconds] : tones) {
    answer(tmux, "Enter frequency #  " + std::to_string(number++), frequency);
    answer(tmux, "Enter duration in seconds?", seconds);
  }
  answer(tmux, "Enter frequency #  " + std::to_string(number), "9");
  answer(tmux, "How many minutes ?", "0");
  answer(tmux, "What % of each frequency do you want to sweep C/R=0 ?", "");
}

TEST(WavRecordingEndToEnd, AListRunIsWrittenAsTheModelTimedIt) {
  TmuxSession tmux(shell_quoted(ZOLT_BINARY) + " --device none --wav run.wav");
  const std::string wav = tmux.folder() + "/run.wav";
  start_list_run(tmux, {{"440", "1"}, {"880", "1"}});
  ASSERT_TRUE(tmux.wait_for_text("Finished with this run. Touch anykey to continue."))
      << tmux.text();
  // The key that leaves the finish screen would cut the second tone short.
  ASSERT_TRUE(wait_for_samples(wav, static_cast<std::size_t>(2 * tone_samples)));
  tmux.type("x");
  answer(tmux, "Make selection and press ENTER", "10");
  EXPECT_EQ(tmux.wait_for_exit(), 0);

  const testing::WavSound sound = testing::read_wav(wav);
  EXPECT_EQ(sound.rate_hz, 48000);
  EXPECT_EQ(sound.channels, 1);
  EXPECT_EQ(sound.bits, 16);
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz / (timer_hz / 2711) - 1, 0, 1e-6);
  EXPECT_NEAR(tones[1].frequency_hz / (timer_hz / 1355) - 1, 0, 1e-6);
  for (const MeasuredTone& tone : tones)
    EXPECT_NEAR(tone.length_seconds * 48000, tone_samples, 0.5);
  EXPECT_NEAR((tones[1].start_seconds - tones[0].start_seconds - tones[0].length_seconds) * 48000,
              0, 0.5);
  // From the first tone's start to the last one's end: the band-limited steps' own
  // spread (well under a millisecond) and nothing more.
  EXPECT_LT(tones[0].start_seconds, 0.001);
  EXPECT_LT(static_cast<double>(sound.samples.size()) / 48000 -
                (tones[1].start_seconds + tones[1].length_seconds),
            0.001);
}

TEST(WavRecordingEndToEnd, KilledInTheMiddleOfAToneTheFileIsWholeUpToTheKill) {
  TmuxSession tmux(shell_quoted(ZOLT_BINARY) + " --device none --wav run.wav");
  const std::string wav = tmux.folder() + "/run.wav";
  start_list_run(tmux, {{"440", "5"}});
  // A tenth of a second past the length checked below: the measure leaves out the last
  // cycle, which the kill may cut anywhere.
  ASSERT_TRUE(wait_for_samples(wav, 52800));
  const auto pid = tmux.program_pid();
  ASSERT_TRUE(pid);
  ASSERT_EQ(std::system(("kill -KILL " + std::to_string(*pid)).c_str()), 0);
  EXPECT_EQ(tmux.wait_for_exit(), 128 + 9);

  const testing::WavSound sound = testing::read_wav(wav);
  EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
  EXPECT_EQ(sound.data_bytes, 2 * sound.samples.size());
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].frequency_hz / (timer_hz / 2711) - 1, 0, 1e-6);
  EXPECT_GE(tones[0].length_seconds, 1.0);
  EXPECT_LT(tones[0].length_seconds, 5.0);
}

TEST(WavRecordingEndToEnd, AFileThatCannotBeWrittenStopsTheProgramBeforeItsScreen) {
  testing::TempFolder folder;
  const std::string path = folder / "missing/run.wav";
  const std::string command = "cd " + shell_quoted(folder.path()) + " && " +
                              shell_quoted(ZOLT_BINARY) + " --wav " + shell_quoted(path) +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(folder.read("out.txt"), "");
  EXPECT_EQ(folder.read("err.txt"), "zolt: cannot write " + path + ": No such file or directory\n");
}

}  // namespace
}  // namespace zolt
