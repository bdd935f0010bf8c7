#include "e2e/sound_server_suite.h"

#include <map>
#include <memory>

namespace zolt::testing {
namespace {

std::map<std::string, std::unique_ptr<SoundServer>>& running_servers() {
  static std::map<std::string, std::unique_ptr<SoundServer>> servers;
  return servers;
}

}  // namespace

void SoundServerSuite::SetUp() {
  const std::string missing = sound_server_missing(GetParam());
  if (!missing.empty()) GTEST_SKIP() << "Skipped on " << GetParam() << ": " << missing;
  auto& server = running_servers()[GetParam()];
  if (!server) server = start_sound_server(GetParam());
  server->apply_environment();
}

void SoundServerSuite::TearDownTestSuite() {
  running_servers().clear();
}

SoundServer& SoundServerSuite::server() const {
  return *running_servers().at(GetParam());
}

::testing::internal::ParamGenerator<std::string> each_sound_server() {
  return ::testing::ValuesIn(sound_server_names());
}

std::string sound_server_test_name(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

}  // namespace zolt::testing
