// The preloaded library that makes opening an ALSA device slow: a program that opens one
// takes at least the delay asked for, and still opens and plays.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "support/helper_process.h"

namespace zolt {
namespace {

class SlowPcmOpen : public ::testing::TestWithParam<int> {};

// aplay opens ALSA's null device and plays an empty stream: almost no time but the open.
TEST_P(SlowPcmOpen, DelaysOpeningADeviceByTheMillisecondsAsked) {
  const auto env =
      testing::child_environment({{"LD_PRELOAD", ZOLT_SLOW_OPEN_SHIM},
                                  {"ZOLT_TEST_OPEN_DELAY_MS", std::to_string(GetParam())}},
                                 {});
  const auto start = std::chrono::steady_clock::now();
  pid_t aplay = testing::spawn({"aplay", "-q", "-D", "null", "-t", "raw", "-f", "S16_LE", "-r",
                                "48000", "-c", "1", "/dev/null"},
                               env, "/dev/null");
  int status = -1;
  while (waitpid(aplay, &status, 0) < 0 && errno == EINTR) {
  }
  const double elapsed_ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_GE(elapsed_ms, GetParam());
}

INSTANTIATE_TEST_SUITE_P(Delays, SlowPcmOpen, ::testing::Values(100, 400, 2000),
                         [](const auto& info) { return std::to_string(info.param) + "ms"; });

}  // namespace
}  // namespace zolt
