// The player thread's real-time scheduling, asked for by the program's own tone device
// (the real-time probe) on a private system bus with a stand-in RealtimeKit. As user
// nobody the process may not set it directly, so RealtimeKit is asked, and the stand-in
// writes down how: for which thread, at which priority or nice level, with which
// RLIMIT_RTTIME. As root the process sets it directly and RealtimeKit is never asked.
#include <fcntl.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/child_process.h"
#include "support/helper_process.h"
#include "support/private_system_bus.h"
#include "support/temp_folder.h"

namespace zolt {
namespace {

using testing::TempFolder;

// The stand-in's properties: each below what the program would ask for by itself, so
// that the request shows it kept within them.
constexpr int kit_max_priority = 3;
constexpr long kit_rttime_max_us = 150'000;
constexpr int kit_min_nice = -5;

// What the probe wrote, and what the stand-in was asked.
struct Outcome {
  std::string granted;
  std::string policy;
  std::string rttime;
  std::string tone;    // when the player first looked at the probe's tone
  std::string errors;  // the probe's standard error
  std::vector<std::string> asked;
};

// The value after "key " on the line that begins with it in `text`.
std::string line_value(const std::string& text, const std::string& key) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(key + " ", 0) == 0) return line.substr(key.size() + 1);
  return "<no " + key + " line>";
}

// The field `name=` of a stand-in's log line, as a number.
std::optional<long> field(const std::string& line, const std::string& name) {
  const auto at = line.find(" " + name + "=");
  if (at == std::string::npos) return std::nullopt;
  return std::strtol(line.c_str() + at + name.size() + 2, nullptr, 10);
}

// Whether this process may set SCHED_FIFO itself, as the probe's user (nobody, or the
// unprivileged user the test runs as) or as this process's own.
bool direct_allowed(bool as_nobody) {
  const auto body = [] {
    sched_param param{};
    param.sched_priority = 1;
    return sched_setscheduler(0, SCHED_FIFO, &param) == 0 ? 0 : 1;
  };
  return (as_nobody ? testing::run_as_nobody(body) : testing::run_in_child(body)) == 0;
}

class RealTimeScheduling : public ::testing::Test {
 protected:
  void SetUp() override {
    // The probe, as nobody, reaches the bus's socket in the folder and nothing else.
    chmod(folder_.path().c_str(), 0711);
    bus_.emplace(folder_.path());
  }
  void TearDown() override {
    testing::stop_process(stand_in_pid_, SIGTERM);
    bus_.reset();
  }

  // Starts the stand-in RealtimeKit answering MakeThreadRealtime with `realtime` and
  // MakeThreadHighPriority with `high` (grant, deny, silent).
  void start_realtime_kit(const std::string& realtime, const std::string& high) {
    stand_in_pid_ = testing::spawn(
        {ZOLT_REALTIME_KIT_STAND_IN, bus_->address(), log_path(), realtime, high,
         std::to_string(kit_max_priority), std::to_string(kit_rttime_max_us),
         std::to_string(kit_min_nice)},
        testing::child_environment({}, {"DBUS_SYSTEM_BUS_ADDRESS"}), folder_ / "stand_in.out");
    const bool ready = testing::poll_until(
        [&] { return testing::read_text(log_path()).find("ready\n") != std::string::npos; }, 5000);
    ASSERT_TRUE(ready) << "the stand-in RealtimeKit did not start: "
                       << testing::read_text(folder_ / "stand_in.out");
  }

  // Runs the probe with the private bus as its system bus, as nobody or as this process's
  // user, and reads what it and the stand-in wrote.
  Outcome run_probe(bool as_nobody) {
    const auto env = testing::child_environment({{"DBUS_SYSTEM_BUS_ADDRESS", bus_->address()}}, {});
    std::vector<char*> vars;
    for (const auto& entry : env) vars.push_back(const_cast<char*>(entry.c_str()));
    vars.push_back(nullptr);
    const int out = open((folder_ / "probe.out").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const int err = open((folder_ / "probe.err").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    const auto body = [&] {
      dup2(out, STDOUT_FILENO);
      dup2(err, STDERR_FILENO);
      char* args[] = {const_cast<char*>(ZOLT_REAL_TIME_PROBE), nullptr};
      execve(args[0], args, vars.data());
      return 127;
    };
    const int status = as_nobody ? testing::run_as_nobody(body) : testing::run_in_child(body);
    close(out);
    close(err);
    EXPECT_EQ(status, 0) << "the probe failed";
    const std::string written = testing::read_text(folder_ / "probe.out");
    Outcome outcome{.granted = line_value(written, "granted"),
                    .policy = line_value(written, "policy"),
                    .rttime = line_value(written, "rttime"),
                    .tone = line_value(written, "tone"),
                    .errors = testing::read_text(folder_ / "probe.err"),
                    .asked = {}};
    std::istringstream log(testing::read_text(log_path()));
    for (std::string line; std::getline(log, line);)
      if (line != "ready") outcome.asked.push_back(line);
    return outcome;
  }

  std::string log_path() const { return folder_ / "realtime_kit.log"; }

 private:
  TempFolder folder_;
  std::optional<testing::PrivateSystemBus> bus_;
  pid_t stand_in_pid_ = -1;
};

struct KitCase {
  const char* name;
  const char* realtime;  // the stand-in's answer to MakeThreadRealtime
  const char* high;      // ...and to MakeThreadHighPriority
  const char* granted;
  std::vector<std::string> asked;  // the methods called, in order
};

void PrintTo(const KitCase& c, std::ostream* out) {
  *out << c.name;
}

class RealtimeKitAnswers : public RealTimeScheduling,
                           public ::testing::WithParamInterface<KitCase> {};

// As nobody: the methods asked in order, each for the player thread, within the
// service's bounds, with the hard RLIMIT_RTTIME lowered before the real-time request and
// the soft one below it; the path granted; nothing printed.
TEST_P(RealtimeKitAnswers, AskForThePlayerThreadWithinTheServicesBounds) {
  if (direct_allowed(true)) GTEST_SKIP() << "this user may set real-time scheduling itself";
  const KitCase& c = GetParam();
  ASSERT_NO_FATAL_FAILURE(start_realtime_kit(c.realtime, c.high));
  const Outcome outcome = run_probe(true);

  EXPECT_EQ(outcome.granted, c.granted);
  EXPECT_EQ(outcome.errors, "");
  ASSERT_EQ(outcome.asked.size(), c.asked.size()) << ::testing::PrintToString(outcome.asked);
  for (std::size_t k = 0; k < c.asked.size(); ++k) {
    const std::string& line = outcome.asked[k];
    SCOPED_TRACE(line);
    EXPECT_EQ(line.substr(0, line.find(' ')), c.asked[k]);
    EXPECT_NE(line.find(" thread=zolt-sound "), std::string::npos);
    if (c.asked[k] == "MakeThreadRealtime") {
      EXPECT_GE(field(line, "priority").value_or(0), 1);
      EXPECT_LE(field(line, "priority").value_or(99), kit_max_priority);
      const std::string limits = line.substr(line.find("rttime=") + 7);
      const long soft = std::strtol(limits.c_str(), nullptr, 10);
      const long hard = std::strtol(limits.c_str() + limits.find('/') + 1, nullptr, 10);
      EXPECT_GT(hard, 0);
      EXPECT_LE(hard, kit_rttime_max_us);
      EXPECT_GT(soft, 0);
      EXPECT_LT(soft, hard);
    } else {
      EXPECT_GE(field(line, "nice").value_or(-99), kit_min_nice);
      EXPECT_LT(field(line, "nice").value_or(0), 0);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    RealtimeKit, RealtimeKitAnswers,
    ::testing::Values(
        KitCase{"Grants", "grant", "grant", "RealtimeKit real-time", {"MakeThreadRealtime"}},
        KitCase{"DeniesRealTime",
                "deny",
                "grant",
                "RealtimeKit high priority",
                {"MakeThreadRealtime", "MakeThreadHighPriority"}},
        KitCase{
            "DeniesBoth", "deny", "deny", "none", {"MakeThreadRealtime", "MakeThreadHighPriority"}},
        KitCase{"DoesNotAnswer", "silent", "grant", "none", {"MakeThreadRealtime"}}),
    [](const ::testing::TestParamInfo<KitCase>& info) { return std::string(info.param.name); });

// A RealtimeKit that does not answer holds its caller for the call's timeout of 0.5 s;
// the player's first tone is not held with it (the request is made on a thread of its own,
// and the probe's tone is looked at within some 50 ms of its start).
TEST_F(RealTimeScheduling, ARealtimeKitThatDoesNotAnswerDoesNotHoldTheFirstTone) {
  if (direct_allowed(true)) GTEST_SKIP() << "this user may set real-time scheduling itself";
  ASSERT_NO_FATAL_FAILURE(start_realtime_kit("silent", "silent"));
  const Outcome outcome = run_probe(true);
  EXPECT_EQ(outcome.granted, "none");
  EXPECT_EQ(outcome.tone, "while asking");
}

// As nobody on a bus without RealtimeKit: nothing granted, nothing changed, nothing said.
TEST_F(RealTimeScheduling, WithoutRealtimeKitNothingChanges) {
  if (direct_allowed(true)) GTEST_SKIP() << "this user may set real-time scheduling itself";
  const Outcome outcome = run_probe(true);
  EXPECT_EQ(outcome.granted, "none");
  EXPECT_EQ(outcome.policy.substr(0, 6), "other ");
  EXPECT_EQ(outcome.rttime, "inf inf");
  EXPECT_EQ(outcome.errors, "");
}

// As root (CI): set directly, bounded by the soft RLIMIT_RTTIME, RealtimeKit not asked.
TEST_F(RealTimeScheduling, AsRootItIsSetDirectlyAndRealtimeKitIsNotAsked) {
  if (geteuid() != 0) GTEST_SKIP() << "the direct path is tested as root";
  if (!direct_allowed(false)) GTEST_SKIP() << "this system refuses real-time scheduling to root";
  ASSERT_NO_FATAL_FAILURE(start_realtime_kit("grant", "grant"));
  const Outcome outcome = run_probe(false);
  EXPECT_EQ(outcome.granted, "direct");
  EXPECT_EQ(outcome.policy, "fifo+reset-on-fork 0");
  EXPECT_EQ(outcome.rttime, "200000 inf");
  EXPECT_EQ(outcome.errors, "");
  EXPECT_TRUE(outcome.asked.empty()) << ::testing::PrintToString(outcome.asked);
}

}  // namespace
}  // namespace zolt
