/*
 * Starts the sound server that a test's parameter names before the test body runs and destroys it
 * afterwards.
 */
#include "e2e/sound_server_suite.h"

namespace zolt::testing {

void SoundServerSuite::SetUp() {
  const std::string missing = sound_server_missing(GetParam());
  // GTEST_SKIP returns from SetUp, so server_ stays null and server() must not be called.
  if (!missing.empty()) GTEST_SKIP() << "Skipped on " << GetParam() << ": " << missing;
  server_ = start_sound_server(GetParam());
  server_->apply_environment();
}

void SoundServerSuite::TearDown() {
  server_.reset();
}

::testing::internal::ParamGenerator<std::string> each_sound_server() {
  return ::testing::ValuesIn(sound_server_names());
}

std::string sound_server_test_name(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace zolt::testing
