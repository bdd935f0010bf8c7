/*
 * Runs ask_for_real_time against a scripted system and checks both the grant it returns and the
 * exact sequence of requests it makes. Each case scripts the answers; the fake writes every
 * request down as a line of text and keeps the run-time limit it was last given, so later requests
 * are judged against the limit in force by then. Plain reads of the two limits leave no line, so
 * the expected lists hold only changes asked for and calls to RealtimeKit.
 */
#include "sound/player/real_time_priority.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zolt {
namespace {

// The expected call texts below spell this number out, so a change here has to be made there too.
constexpr pid_t player_tid = 4242;
constexpr rlim_t inf = RLIM_INFINITY;

// A system that answers as a case says and writes down every change asked of it, in order.
class ScriptedSystem : public RealTimeSystem {
 public:
  // The defaults describe a system that refuses SCHED_FIFO and has no RealtimeKit, with no bound
  // on the run time; a case names only what differs. Designated initializers must follow the order
  // of these fields.
  struct Script {
    rlimit run_time{inf, inf};
    rlim_t priority_limit = 0;
    bool fifo_allowed = false;
    bool run_time_settable = true;
    std::optional<RealtimeKitLimits> kit = std::nullopt;
    KitAnswer realtime_answer = KitAnswer::granted;
    KitAnswer high_priority_answer = KitAnswer::granted;
  };
  explicit ScriptedSystem(Script script) : s_(script) {}

  rlimit run_time_limit() override { return s_.run_time; }
  // The request is written down before the answer is chosen, so a refused one shows in the list as
  // well. Only an accepted limit is stored, which lets run_time_limit() and the kit's real-time
  // request see it afterwards.
  bool set_run_time_limit(const rlimit& limit) override {
    calls.push_back("rttime " + text(limit.rlim_cur) + "/" + text(limit.rlim_max));
    if (!s_.run_time_settable) return false;
    s_.run_time = limit;
    return true;
  }
  rlim_t priority_limit() override { return s_.priority_limit; }
  // The answer depends on fifo_allowed alone. A priority limit of 3 therefore shows only in the
  // priority asked for, as in "fifo 4242 3".
  bool set_fifo(pid_t tid, int priority) override {
    calls.push_back("fifo " + std::to_string(tid) + " " + std::to_string(priority));
    return s_.fifo_allowed;
  }
  // Written down even when there is no kit to answer, so a case without one still ends in "kit
  // limits".
  std::optional<RealtimeKitLimits> realtime_kit_limits() override {
    calls.push_back("kit limits");
    return s_.kit;
  }
  // Adds the limits in force at this moment, which proves that the bound was already set when the
  // kit was asked, and not merely at some point during the run.
  KitAnswer make_thread_realtime(pid_t tid, std::uint32_t priority) override {
    calls.push_back("kit realtime " + std::to_string(tid) + " " + std::to_string(priority) +
                    " at " + text(s_.run_time.rlim_cur) + "/" + text(s_.run_time.rlim_max));
    return s_.realtime_answer;
  }
  KitAnswer make_thread_high_priority(pid_t tid, std::int32_t nice_level) override {
    calls.push_back("kit high " + std::to_string(tid) + " " + std::to_string(nice_level));
    return s_.high_priority_answer;
  }

  std::vector<std::string> calls;

 private:
  // RLIM_INFINITY is a huge number that differs between platforms; a word keeps the expected texts
  // readable and portable.
  static std::string text(rlim_t value) {
    return value == inf ? std::string("inf") : std::to_string(value);
  }
  Script s_;
};

// RealtimeKit as it comes: real-time priorities up to 20, 200 ms, nice levels down to -15.
constexpr RealtimeKitLimits desktop_kit{20, 200'000, -15};

// The order of the attempts, what each asks for, and the limit set before it.
TEST(RealTimePriority, AsksInOrderAndBoundsTheRunTimeFirst) {
  using Calls = std::vector<std::string>;
  // The calls are compared as a whole list, so an extra, missing or reordered request fails the
  // case.
  struct Case {
    const char* what;
    ScriptedSystem::Script script;
    RealTimeGrant granted;
    Calls calls;
  };
  // Where a hard limit applies, the soft one is three quarters of it: 100000 gives 75000, the
  // kit's 200000 gives 150000 and 80000 gives 60000. After a direct refusal the soft limit goes
  // back to its old value before the kit is asked. The hard limit is lowered only once the kit's
  // limits are known, because an unprivileged process cannot raise it again. The nice level asked
  // for is -10, or the kit's minimum where that is nearer zero, such as -5.
  const Case cases[] = {
      {"allowed directly (CAP_SYS_NICE): the soft limit bounded, the hard one left",
       {.fifo_allowed = true},
       RealTimeGrant::direct,
       {"rttime 200000/inf", "fifo 4242 5"}},
      {"allowed directly below the priority wanted (RLIMIT_RTPRIO 3)",
       {.priority_limit = 3, .fifo_allowed = true},
       RealTimeGrant::direct,
       {"rttime 200000/inf", "fifo 4242 3"}},
      {"allowed directly under a hard limit: the soft a quarter below it",
       {.run_time = {inf, 100'000}, .fifo_allowed = true},
       RealTimeGrant::direct,
       {"rttime 75000/100000", "fifo 4242 5"}},
      {"allowed directly, soft already bounded: nothing to set",
       {.run_time = {100'000, inf}, .fifo_allowed = true},
       RealTimeGrant::direct,
       {"fifo 4242 5"}},
      {"refused directly, RealtimeKit grants: the hard limit lowered to its maximum first",
       {.kit = desktop_kit},
       RealTimeGrant::realtime_kit_real_time,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 150000/200000",
        "kit realtime 4242 5 at 150000/200000"}},
      {"RealtimeKit with a lower maximum priority and run time",
       {.kit = RealtimeKitLimits{3, 80'000, -15}},
       RealTimeGrant::realtime_kit_real_time,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 60000/80000",
        "kit realtime 4242 3 at 60000/80000"}},
      {"a hard limit already below RealtimeKit's is kept",
       {.run_time = {inf, 100'000}, .kit = desktop_kit},
       RealTimeGrant::realtime_kit_real_time,
       {"rttime 75000/100000", "fifo 4242 5", "rttime inf/100000", "kit limits",
        "rttime 75000/100000", "kit realtime 4242 5 at 75000/100000"}},
      {"RealtimeKit refuses real-time (AccessDenied): a higher nice level instead",
       {.kit = desktop_kit, .realtime_answer = KitAnswer::refused},
       RealTimeGrant::realtime_kit_high_priority,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 150000/200000",
        "kit realtime 4242 5 at 150000/200000", "kit high 4242 -10"}},
      {"the nice level asked for is within MinNiceLevel",
       {.kit = RealtimeKitLimits{20, 200'000, -5}, .realtime_answer = KitAnswer::refused},
       RealTimeGrant::realtime_kit_high_priority,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 150000/200000",
        "kit realtime 4242 5 at 150000/200000", "kit high 4242 -5"}},
      {"RealtimeKit refuses both",
       {.kit = desktop_kit,
        .realtime_answer = KitAnswer::refused,
        .high_priority_answer = KitAnswer::refused},
       RealTimeGrant::none,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 150000/200000",
        "kit realtime 4242 5 at 150000/200000", "kit high 4242 -10"}},
      {"RealtimeKit does not answer in time: not asked again",
       {.kit = desktop_kit, .realtime_answer = KitAnswer::unanswered},
       RealTimeGrant::none,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "rttime 150000/200000",
        "kit realtime 4242 5 at 150000/200000"}},
      {"no RealtimeKit: the limits are as they were",
       {},
       RealTimeGrant::none,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits"}},
      {"RealtimeKit gives no real-time priority: the hard limit is not lowered",
       {.kit = RealtimeKitLimits{0, 200'000, -15}},
       RealTimeGrant::realtime_kit_high_priority,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits", "kit high 4242 -10"}},
      {"RealtimeKit gives no higher nice level either",
       {.kit = RealtimeKitLimits{0, 200'000, 0}},
       RealTimeGrant::none,
       {"rttime 200000/inf", "fifo 4242 5", "rttime inf/inf", "kit limits"}},
      {"no limit can be set: never real-time without a bound, a nice level still",
       {.run_time_settable = false, .kit = desktop_kit},
       RealTimeGrant::realtime_kit_high_priority,
       {"rttime 200000/inf", "kit limits", "rttime 150000/200000", "kit high 4242 -10"}},
  };
  for (const Case& c : cases) {
    // A fresh system for each case: the list starts empty and no limit carries over from the case
    // before.
    ScriptedSystem system(c.script);
    // Names are compared in place of enum values so that a mismatch is reported in words.
    EXPECT_EQ(grant_name(ask_for_real_time(system, player_tid)), grant_name(c.granted)) << c.what;
    EXPECT_EQ(system.calls, c.calls) << c.what;
  }
}

}  // namespace
}  // namespace zolt
