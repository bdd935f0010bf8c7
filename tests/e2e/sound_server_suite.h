#pragma once
// A test suite run once for each kind of sound server: each test gets a fresh server of
// the kind its parameter names (they start in tens of milliseconds), with this process's
// ALSA pointed at it. A server that this machine does not have skips the test with a
// notice saying what is missing.
//
//   class SoundCardTest : public testing::SoundServerSuite {};
//   TEST_P(SoundCardTest, ...) { server().start_recording(...); ... }
//   INSTANTIATE_TEST_SUITE_P(SoundServers, SoundCardTest, testing::each_sound_server(),
//                            testing::sound_server_test_name);

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "support/sound_server.h"

namespace zolt::testing {

class SoundServerSuite : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;
  // The running server of this test's kind.
  SoundServer& server() const { return *server_; }

 private:
  std::unique_ptr<SoundServer> server_;
};

// Every kind of server, as the suite's parameters.
::testing::internal::ParamGenerator<std::string> each_sound_server();

// Names each test after its server ("PulseAudio", "PipeWire").
std::string sound_server_test_name(const ::testing::TestParamInfo<std::string>& info);

}  // namespace zolt::testing
