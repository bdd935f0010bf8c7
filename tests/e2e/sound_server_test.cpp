// The tests' private sound servers themselves, each kind in turn: what a client plays
// through ALSA's default device is recorded, a paused server holds its clients and the
// recording, and a killed one starts again on the same socket into a fresh recording.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "e2e/sound_server_suite.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

constexpr double tone_seconds = 0.5;
constexpr double tone_hz = 1000;

class SoundServerTest : public testing::SoundServerSuite {
 protected:
  void SetUp() override {
    testing::SoundServerSuite::SetUp();
    if (IsSkipped()) return;
    tone_wav_ = server().folder() + "/square.wav";
    const std::string command = "sox -n -r 48000 -c 1 -b 16 " + tone_wav_ + " synth " +
                                std::to_string(tone_seconds) + " square " +
                                std::to_string(tone_hz) + " vol 0.5";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
  }

  // Starts aplay playing the square tone into ALSA's default device (the server).
  pid_t start_playing() const {
    return testing::spawn({"aplay", "-q", tone_wav_}, testing::child_environment({}, {}),
                          server().folder() + "/aplay.log");
  }

  // aplay's exit status, once it has ended.
  static int exit_status_of(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  static std::vector<testing::MeasuredTone> tones_in(const std::string& wav) {
    const testing::WavSound sound = testing::read_wav(wav);
    return testing::measure_tones(sound.samples, sound.rate_hz);
  }

  std::string tone_wav_;
};

TEST_P(SoundServerTest, RecordsWhatIsPlayedThroughAlsasDefaultDevice) {
  const std::string wav = server().folder() + "/played.wav";
  server().start_recording(wav);
  EXPECT_EQ(exit_status_of(start_playing()), 0);
  usleep(200000);
  server().stop_recording();
  const auto tones = tones_in(wav);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].frequency_hz, tone_hz, 0.01);
  EXPECT_NEAR(tones[0].length_seconds, tone_seconds, 0.002);
}

// aplay would be done in well under a second; it waits while the server is stopped, and
// the recording takes nothing meanwhile.
TEST_P(SoundServerTest, APausedServerHoldsItsClientsAndTheRecording) {
  const std::string wav = server().folder() + "/paused.wav";
  server().start_recording(wav);
  const pid_t aplay = start_playing();
  usleep(200000);
  server().pause();
  usleep(300000);
  const auto recorded_bytes = std::filesystem::file_size(wav);
  usleep(1200000);
  EXPECT_EQ(std::filesystem::file_size(wav), recorded_bytes);
  int status = 0;
  EXPECT_EQ(waitpid(aplay, &status, WNOHANG), 0) << "aplay ended while the server was stopped";
  server().resume();
  EXPECT_EQ(exit_status_of(aplay), 0);
  usleep(200000);
  server().stop_recording();
  const auto tones = tones_in(wav);
  ASSERT_FALSE(tones.empty());
  EXPECT_NEAR(tones[0].frequency_hz, tone_hz, 0.01);
}

TEST_P(SoundServerTest, AKilledServerStartsAgainOnTheSameSocketIntoAFreshRecording) {
  const std::string before = server().folder() + "/before.wav";
  const std::string after = server().folder() + "/after.wav";
  const auto environment = server().environment();
  server().start_recording(before);
  server().kill_server();
  EXPECT_NE(exit_status_of(start_playing()), 0) << "aplay played into a killed server";
  server().restart(after);
  EXPECT_EQ(server().environment(), environment);
  EXPECT_EQ(exit_status_of(start_playing()), 0);
  usleep(200000);
  server().stop_recording();
  EXPECT_TRUE(tones_in(before).empty());
  const auto tones = tones_in(after);
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_NEAR(tones[0].length_seconds, tone_seconds, 0.002);
}

INSTANTIATE_TEST_SUITE_P(SoundServers, SoundServerTest, testing::each_sound_server(),
                         testing::sound_server_test_name);

}  // namespace
}  // namespace zolt
