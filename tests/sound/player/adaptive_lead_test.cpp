// The lead-in's rules as a table: {the events, with their times} and the lead wanted at
// the times that follow them.
#include "sound/player/adaptive_lead.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zolt {
namespace {

constexpr std::int64_t ms = 1'000'000;
constexpr std::int64_t minute = 60'000 * ms;
// With these limits, doubling from 40 goes 80, 160, then 170, since 320 would pass the cap; from
// 80 it goes 160, then 170.
constexpr LeadLimits limits{.real_time_ns = 40 * ms, .ordinary_ns = 80 * ms, .most_ns = 170 * ms};

// One input to the lead. Which fields count depends on the kind: a loss uses the time and the lead
// in use, a look adds the queue and the lateness, and a scheduling answer uses real_time alone.
struct Event {
  enum Kind { lost, look, scheduled } kind;
  std::int64_t at_ns = 0;
  // Given by the row, not read back from the object under test, so a row can have the stream still
  // on 40 ms while 80 is already wanted.
  std::int64_t in_use_ms = 40;  // the stream's lead then
  // Empty means the device gave no report, which differs from 0: an empty queue would be below a
  // quarter of any lead and count as a near miss.
  std::optional<double> queued_ms = std::nullopt;
  double late_ms = 0;
  bool real_time = true;
};

Event lost_at(std::int64_t at_ns, std::int64_t in_use_ms) {
  return {.kind = Event::lost, .at_ns = at_ns, .in_use_ms = in_use_ms};
}
Event queue_at(std::int64_t at_ns, std::int64_t in_use_ms, double queued_ms) {
  return {.kind = Event::look, .at_ns = at_ns, .in_use_ms = in_use_ms, .queued_ms = queued_ms};
}
// Leaves the queue unreported, so that lateness alone can cause the near miss.
Event late_at(std::int64_t at_ns, std::int64_t in_use_ms, double late_ms) {
  return {.kind = Event::look, .at_ns = at_ns, .in_use_ms = in_use_ms, .late_ms = late_ms};
}
// The time only documents the row, as the call it leads to takes none; its place in the list is
// what orders it.
Event scheduled(std::int64_t at_ns, bool real_time) {
  return {.kind = Event::scheduled, .at_ns = at_ns, .real_time = real_time};
}

struct Wanted {
  std::int64_t at_ns;
  std::int64_t lead_ms;
};

struct Row {
  const char* rule;
  std::vector<Event> events;
  std::vector<Wanted> wanted;
};

TEST(AdaptiveLead, EachRuleGivesTheLeadItSays) {
  // The calm minute is counted from the latest event: with losses at 0 and 1 ns, 160 still holds
  // at a minute less 1 ns, and falls to 80 at a minute and 1 ns. A near miss at 30 s that raises
  // nothing still moves the halving to 90 s.
  const std::vector<Row> rows = {
      {"starts low with a real-time priority", {}, {{0, 40}, {10 * minute, 40}}},
      {"starts high without", {scheduled(0, false)}, {{0, 80}}},
      {"comes down to the low start once granted",
       {scheduled(0, false), scheduled(5 * ms, true)},
       {{5 * ms, 40}}},
      {"a loss doubles the lead in use", {lost_at(1000 * ms, 40)}, {{1000 * ms, 80}}},
      {"...from the high start without a real-time priority",
       {scheduled(0, false), lost_at(1000 * ms, 80)},
       {{1000 * ms, 160}}},
      {"a queue below a quarter of the lead is a near miss",
       {queue_at(10 * ms, 40, 9.9)},
       {{10 * ms, 80}}},
      {"...a queue at a quarter or more is not", {queue_at(10 * ms, 40, 10.1)}, {{10 * ms, 40}}},
      {"...against the lead in use", {queue_at(10 * ms, 80, 19.9)}, {{10 * ms, 160}}},
      {"a wake more than half the lead late is a near miss",
       {late_at(10 * ms, 40, 20.1)},
       {{10 * ms, 80}}},
      {"...half or less is not", {late_at(10 * ms, 40, 19.9)}, {{10 * ms, 40}}},
      {"no report of the queue is none",
       {{.kind = Event::look, .at_ns = 10 * ms}},
       {{10 * ms, 40}}},
      {"events before the doubled lead is in use do not double it again",
       {lost_at(1000 * ms, 40), queue_at(1010 * ms, 40, 1), late_at(1020 * ms, 40, 30)},
       {{1020 * ms, 80}}},
      {"with the doubled lead in use it doubles again",
       {lost_at(1000 * ms, 40), lost_at(2000 * ms, 80)},
       {{2000 * ms, 160}}},
      {"never beyond the cap", {lost_at(0, 40), lost_at(1, 80), lost_at(2, 160)}, {{2, 170}}},
      {"halves after each calm minute, down to its start",
       {lost_at(0, 40), lost_at(1, 80)},
       {{minute - 1, 160}, {minute + 1, 80}, {2 * minute + 1, 40}, {5 * minute, 40}}},
      {"a near miss starts the minute again",
       {lost_at(0, 40), queue_at(30'000 * ms, 40, 1)},
       {{minute + 1, 80}, {90'000 * ms + 1, 40}}},
      {"a raise lasts past the grant",
       {scheduled(0, false), lost_at(0, 80), scheduled(1, true)},
       {{1, 160}, {minute + 1, 80}, {2 * minute + 1, 40}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.rule);
    // Made anew for each row, so no raise carries over into the next.
    AdaptiveLead lead(limits);
    for (const Event& e : row.events) {
      switch (e.kind) {
        case Event::lost:
          lead.lost(e.at_ns, e.in_use_ms * ms);
          break;
        case Event::look: {
          std::optional<std::int64_t> queued;
          // Fractions of a millisecond must survive the conversion: 9.9 becomes 9,900,000 ns, just
          // under a quarter of 40 ms.
          if (e.queued_ms) queued = static_cast<std::int64_t>(*e.queued_ms * 1e6);
          lead.look(e.at_ns, e.in_use_ms * ms, queued, static_cast<std::int64_t>(e.late_ms * 1e6));
          break;
        }
        case Event::scheduled:
          lead.scheduled(e.real_time);
          break;
      }
    }
    // One object answers all of a row's times, which are listed in ascending order after its
    // events.
    for (const Wanted& w : row.wanted)
      EXPECT_EQ(lead.wanted_ns(w.at_ns), w.lead_ms * ms) << "at " << w.at_ns / ms << " ms";
  }
}

}  // namespace
}  // namespace zolt
