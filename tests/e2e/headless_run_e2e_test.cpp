// The headless runs end to end: the program started with a run's options and no
// terminal, heard through the real sound path (ALSA's default device into a private
// sound server's null sink, PulseAudio and PipeWire in turn) and measured as the
// recorded tests measure the screen's runs; SIGINT in the middle of a run; the exit
// statuses and the one line of each usage error.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/sound_server_suite.h"
#include "support/helper_process.h"
#include "support/pc_tone_timing.h"
#include "support/recording_wait.h"
#include "support/temp_folder.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::MeasuredTone;
using testing::shell_quoted;
using testing::TempFolder;

using testing::played_hz;
using testing::tone_seconds;

struct Ended {
  int status = -1;  // the exit status, or 128 + the signal
  std::string out, err;
};

// Runs zolt in `folder` with `arguments` (and `environment` before it, as a shell's
// assignments), standard input from /dev/null, to its end.
Ended run_zolt(const TempFolder& folder, const std::string& arguments,
               const std::string& environment = "") {
  const std::string command = "cd " + shell_quoted(folder.path()) + " && " + environment + " " +
                              shell_quoted(ZOLT_BINARY) + " " + arguments +
                              " </dev/null >out.txt 2>err.txt";
  const int status = std::system(command.c_str());
  Ended ended;
  if (WIFEXITED(status)) ended.status = WEXITSTATUS(status);
  ended.out = folder.read("out.txt");
  ended.err = folder.read("err.txt");
  return ended;
}

class HeadlessRunEndToEnd : public testing::SoundServerSuite {
 protected:
  // Plays `arguments` headless into the server and gives the tones heard, once `count`
  // have been heard; `environment`: more assignments for the program.
  std::vector<MeasuredTone> heard(const TempFolder& folder, const std::string& arguments,
                                  std::size_t count, const std::string& environment = "") {
    const std::string wav = server().folder() + "/heard.wav";
    server().start_recording(wav);
    const Ended ended =
        run_zolt(folder, arguments, server().shell_assignments() + " " + environment);
    EXPECT_EQ(ended.status, 0) << ended.err;
    EXPECT_EQ(ended.out, "");
    EXPECT_EQ(ended.err, "");
    // The program ended once its tones had been heard; the recording may lag behind.
    EXPECT_TRUE(testing::wait_until_heard(wav, count));
    server().stop_recording();
    const testing::WavSound sound = testing::read_wav(wav);
    return testing::measure_tones(sound.samples, sound.rate_hz);
  }

  void expect_back_to_back(const std::vector<MeasuredTone>& tones) {
    for (std::size_t k = 1; k < tones.size(); ++k) {
      EXPECT_NEAR(tones[k].start_seconds, tones[k - 1].start_seconds + tones[k - 1].length_seconds,
                  0.001)
          << k;
    }
  }
};

TEST_P(HeadlessRunEndToEnd, AStoredSetPlaysAsTheViewers99) {
  TempFolder folder;
  folder.write("TWO.ZLT", "440,1\r\n880,.5\r\n");
  const std::vector<MeasuredTone> tones = heard(folder, "--play=two", 2);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz, played_hz(440), 0.05);
  EXPECT_NEAR(tones[1].frequency_hz, played_hz(880), 0.1);
  EXPECT_NEAR(tones[0].length_seconds, tone_seconds(18), 0.001);
  EXPECT_NEAR(tones[1].length_seconds, tone_seconds(9), 0.001);
  expect_back_to_back(tones);
}

TEST_P(HeadlessRunEndToEnd, ATypedListWithABandSweepsEachEntry) {
  TempFolder folder;
  // 2 % of 100: up 1.02 and down 0.98 in single precision give 101 and 98, so four tones
  // of 0.3 / 3 s each, the band's last two still queued when the run is over.
  const std::vector<MeasuredTone> tones = heard(folder, "--tones=100:.3 --band=2", 4);
  ASSERT_EQ(tones.size(), 4u);
  for (std::size_t k = 0; k < tones.size(); ++k) {
    EXPECT_NEAR(tones[k].frequency_hz, played_hz(98 + static_cast<int>(k)), 0.05) << k;
    EXPECT_NEAR(tones[k].length_seconds, tone_seconds(0.1f * 18), 0.001) << k;
  }
  expect_back_to_back(tones);
}

TEST_P(HeadlessRunEndToEnd, APulsedSetPlaysItsBurstsBackToBack) {
  TempFolder folder;
  folder.write("TWO.ZLT", "440,30\r\n660,7\r\n");
  // 0.01 minutes: the one pass of two half-second bursts starts within them.
  const std::vector<MeasuredTone> tones = heard(folder, "--play=two --pulse= --minutes=.01", 2);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz, played_hz(440), 0.05);
  EXPECT_NEAR(tones[1].frequency_hz, played_hz(660), 0.1);
  // 500 ms are 9.00009 ticks.
  for (const MeasuredTone& tone : tones) EXPECT_NEAR(tone.length_seconds, tone_seconds(9), 0.001);
  expect_back_to_back(tones);
}

TEST_P(HeadlessRunEndToEnd, AContinuousSweepIsOneGlideOfItsTones) {
  TempFolder folder;
  // Ten tones of 0.2 ticks, 1 cycle apart: heard as one sound. A minute's ten-thousandth
  // is over after the first pass.
  const std::vector<MeasuredTone> tones = heard(folder, "--range=2000:2009 --minutes=.0001", 1);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].length_seconds, 10 * tone_seconds(0.2f), 0.001);
  EXPECT_GT(tones[0].frequency_hz, played_hz(2000) - 1);
  EXPECT_LT(tones[0].frequency_hz, played_hz(2009) + 1);
}

// The pauses after each tone. The device is opened before the run's first tone, so that
// a device that takes 0.6 s to open (a busy server) takes nothing from the first pause,
// as it did when the first tone waited for the opening with the pause's clock running.
TEST_P(HeadlessRunEndToEnd, ASteppedSweepPausesAfterEachTone) {
  std::vector<double> first_silences;
  for (const int open_delay_ms : {0, 600}) {
    SCOPED_TRACE(::testing::Message() << "the device opens in " << open_delay_ms << " ms or more");
    TempFolder folder;
    const std::vector<MeasuredTone> tones =
        heard(folder, "--range=400:800:200:.2:.3 --minutes=.0001", 3,
              "LD_PRELOAD=" + shell_quoted(ZOLT_SLOW_OPEN_SHIM) +
                  " ZOLT_TEST_OPEN_DELAY_MS=" + std::to_string(open_delay_ms));
    ASSERT_EQ(tones.size(), 3u);
    for (std::size_t k = 0; k < tones.size(); ++k) {
      EXPECT_NEAR(tones[k].frequency_hz, played_hz(400 + 200 * static_cast<int>(k)), 0.1) << k;
      EXPECT_NEAR(tones[k].length_seconds, tone_seconds(0.2f * 18), 0.001) << k;
    }
    const auto silence_before = [&tones](std::size_t k) {
      return tones[k].start_seconds - tones[k - 1].start_seconds - tones[k - 1].length_seconds;
    };
    first_silences.push_back(silence_before(1));
    // The pause of 0.3 s counts from the hundredth of the tone's queueing, and ends on a
    // whole hundredth: the first may be up to a hundredth shorter, and shorter by the
    // moment the first tone holds the model's time until the stream's first samples are
    // written: the device is open and the band-limiting table made by then, so a few
    // milliseconds, 10 at most on a busy machine (the table made then took 45 ms, 80 on
    // a busy machine). The next tones are queued on a whole hundredth.
    std::printf("the first silence: %.2f ms\n", silence_before(1) * 1000);
    EXPECT_GT(silence_before(1), 0.3 - tone_seconds(0.2f * 18) - 0.01 - 0.01);
    for (std::size_t k = 2; k < tones.size(); ++k) {
      EXPECT_GT(silence_before(k), 0.3 - tone_seconds(0.2f * 18) - 0.002) << k;
      EXPECT_LT(silence_before(k), 0.3 - tone_seconds(0.2f * 18) + 0.02) << k;
    }
  }
  // What the first tone's start takes from its pause does not grow with the opening: a
  // hundredth (where the first tone fell in its hundredth) and a few milliseconds.
  ASSERT_EQ(first_silences.size(), 2u);
  EXPECT_NEAR(first_silences[1], first_silences[0], 0.015) << "the opening took from the pause";
}

TEST_P(HeadlessRunEndToEnd, SigintSilencesTheRunLeavesTheFileWholeAndEndsByTheSignal) {
  TempFolder folder;
  const std::string heard_wav = server().folder() + "/heard.wav";
  server().start_recording(heard_wav);
  pid_t pid =
      testing::spawn({ZOLT_BINARY, "--tones=440:10", "--wav=" + (folder / "run.wav")},
                     testing::child_environment(server().environment(), {}), folder / "err.txt");
  // Well into the tone, as written and as heard: a busy server may start the stream late.
  ASSERT_TRUE(testing::poll_until(
      [&] {
        try {
          if (testing::read_wav(folder / "run.wav").samples.size() <= 48000) return false;
          const testing::WavSound heard = testing::read_wav(heard_wav);
          const std::vector<MeasuredTone> so_far =
              testing::measure_tones(heard.samples, heard.rate_hz);
          return !so_far.empty() && so_far[0].length_seconds > 0.5;
        } catch (const std::runtime_error&) {
          return false;
        }
      },
      15000));
  ASSERT_EQ(::kill(pid, SIGINT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGINT);
  EXPECT_EQ(folder.read("err.txt"), "");
  ASSERT_TRUE(testing::wait_until_heard(heard_wav, 1));
  server().stop_recording();

  const testing::WavSound written = testing::read_wav(folder / "run.wav");
  EXPECT_EQ(written.declared_data_bytes, written.data_bytes);
  const std::vector<MeasuredTone> timed = testing::measure_tones(written.samples, written.rate_hz);
  ASSERT_EQ(timed.size(), 1u);
  EXPECT_GT(timed[0].length_seconds, 1.0);
  EXPECT_LT(timed[0].length_seconds, 9.0);
  const testing::WavSound sound = testing::read_wav(heard_wav);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 1u);
  // Silent at once: at most the sound written ahead of the cut (a period and 5 ms) is
  // heard after it, and what the device still held unheard at the end is dropped.
  EXPECT_GT(tones[0].length_seconds, timed[0].length_seconds - 0.15);
  EXPECT_LT(tones[0].length_seconds, timed[0].length_seconds + 0.03);
}

// Ctrl+Z, then fg: the run stops as any program does and goes on; the time it was
// stopped counts in its minutes, and the sound lost meanwhile is no fault to report.
TEST_P(HeadlessRunEndToEnd, StoppedAndContinuedTheRunGoesOnAndReportsNoLoss) {
  TempFolder folder;
  pid_t pid =
      testing::spawn({ZOLT_BINARY, "--tones=440:1", "--minutes=.03"},
                     testing::child_environment(server().environment(), {}), folder / "err.txt");
  ::usleep(500'000);
  ASSERT_EQ(::kill(pid, SIGTSTP), 0);
  ::usleep(1'000'000);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(folder.read("err.txt"), "");
}

INSTANTIATE_TEST_SUITE_P(SoundServers, HeadlessRunEndToEnd, testing::each_sound_server(),
                         testing::sound_server_test_name);

struct StatusCase {
  std::string arguments;
  int status;
  std::string err;
};

// With no device: the statuses, and the one line on standard error.
TEST(HeadlessStatusEndToEnd, EachEndHasItsStatusAndItsLine) {
  const StatusCase cases[] = {
      {"-D none --tones=440:.1", 0, ""},
      {"-D none --play=two --minutes=0", 0, ""},
      {"-D none -v --tones=440:.1", 0, "zolt: pass 1, 0.0 minutes remaining\n"},
      {"-D none --play=gone", 1, "zolt: cannot read the set GONE.ZLT: File not found\n"},
      {"-D none --play=odd", 1, "zolt: cannot read the set ODD.ZLT: Input past end of file\n"},
      {"-D none --play=low", 1, "zolt: Illegal function call\n"},
      {"-D none --play=high", 1, "zolt: Overflow\n"},
      {"-D none --tones=440:.1 --wav=missing/a.wav", 1,
       "zolt: cannot write missing/a.wav: No such file or directory\n"},
      {"-D none --tones=440:1 --minuts=10", 2,
       "zolt: --minuts=10: not an option of zolt's; see zolt --help\n"},
      {"-D none --tones=36:1", 2,
       "zolt: --tones: \"36\" is no frequency of a list (37 or more, not 9); see zolt --help\n"},
      {"-D none --range=100:40000", 2,
       "zolt: --range: the end \"40000\" is outside 0 to 32767; see zolt --help\n"},
      {"-D none --play=two --pulse=1000", 2,
       "zolt: --pulse: \"1000\" is above 999 milliseconds; see zolt --help\n"},
      {"-D none --play=two --range=100:200", 2,
       "zolt: --play, --tones and --range: one run at a time; see zolt --help\n"},
      {"-D none --minutes=3", 2,
       "zolt: --minutes needs a run: --play, --tones or --range; see zolt --help\n"},
      {"-D none --tones", 2, "zolt: --tones needs a value; see zolt --help\n"},
      {"-D none --render --tones=440:.1", 2,
       "zolt: --render: a render plays nothing: it needs --wav=FILE; see zolt --help\n"},
      {"-D none --render --wav=a.wav", 2,
       "zolt: --render needs a run: --play, --tones or --range; see zolt --help\n"},
      {"-D none --render --play=two --minutes=0 --wav=two.wav", 0, ""},
      {"-D none --render --play=high --wav=high.wav", 1, "zolt: Overflow\n"},
      {"-D none --wav=-", 2,
       "zolt: --wav=-: only a headless run writes to standard output; see zolt --help\n"},
  };
  TempFolder folder;
  folder.write("TWO.ZLT", "440,.1\r\n880,.1\r\n");
  folder.write("ODD.ZLT", "440,.1\r\n880\r\n");
  folder.write("LOW.ZLT", "440,.1\r\n20,.1\r\n");
  folder.write("HIGH.ZLT", "40000,.1\r\n");
  for (const StatusCase& c : cases) {
    SCOPED_TRACE(c.arguments);
    const Ended ended = run_zolt(folder, c.arguments);
    EXPECT_EQ(ended.status, c.status);
    EXPECT_EQ(ended.err, c.err);
    EXPECT_EQ(ended.out, "");
  }
}

// --wav=- into a pipe: a WAV stream of unknown sizes, the run's tones and nothing else
// on standard output.
TEST(HeadlessStatusEndToEnd, TheWavGoesToStandardOutputForAPipe) {
  TempFolder folder;
  const std::string command = "cd " + shell_quoted(folder.path()) + " && " +
                              shell_quoted(ZOLT_BINARY) +
                              " -D none --tones=440:.5,880:.5 --wav=- </dev/null 2>err.txt | cat "
                              ">piped.wav";
  ASSERT_EQ(std::system(command.c_str()), 0);
  EXPECT_EQ(folder.read("err.txt"), "");
  const std::string bytes = folder.read("piped.wav");
  ASSERT_GT(bytes.size(), 80u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(4, 4), "\xFF\xFF\xFF\xFF");
  EXPECT_EQ(bytes.substr(76, 4), "\xFF\xFF\xFF\xFF");
  const testing::WavSound sound = testing::read_wav(folder / "piped.wav");
  EXPECT_EQ(sound.data_bytes, bytes.size() - 80);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_NEAR(tones[0].frequency_hz / played_hz(440) - 1, 0, 1e-6);
  EXPECT_NEAR(tones[1].frequency_hz / played_hz(880) - 1, 0, 1e-6);
  for (const MeasuredTone& tone : tones)
    EXPECT_NEAR(tone.length_seconds * 48000, tone_seconds(9) * 48000, 0.5);
}

}  // namespace
}  // namespace zolt
