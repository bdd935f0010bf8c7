#pragma once
// The lead-in Λ of the player's streams, as the machine that runs the player needs it: the
// silence a stream starts with, which is the player's room to be late while the stream
// rests in silence. It grows when the player came close to running the device dry, and
// comes back down while it plays well, as a sound server raises its wake-up watermark
// after an underrun and lowers it again.
//
// The rules:
// - It starts at `real_time_ns` where the player thread runs at a real-time priority (or
//   while that is still being asked for: the answer comes in milliseconds), else at
//   `ordinary_ns`.
// - It doubles, from the lead the stream had, after a real loss (an underrun, a stall)
//   and after a near miss: the device's queue below a quarter of the lead, or the player
//   awake more than half the lead past its deadline. Events while the doubled lead is not
//   yet in use do not double it again.
// - It is never more than `most_ns`, so that silence_tones is heard within its bound.
// - After each rest_ns without a loss or a near miss it halves, down to its start.
// Where the stream takes a new lead (only at its start or in a silence) is StreamCore's.
//
// Pure: events with their times in, the lead wanted now out.

#include <cstdint>
#include <optional>

namespace zolt {

// What silence_tones may take to be heard as silence. What is heard after the cut is what
// the device holds: the lead and what was written past M (the write-ahead at most), and
// the server's own cycle (PipeWire runs its graph at the stream's period; measured at the
// cap, 7 ms more than the lead and the write-ahead): the lead is capped at this less the
// write-ahead and a period.
inline constexpr std::int64_t cut_heard_within_ns = 200'000'000;
// Without a loss or a near miss this long, the lead halves.
inline constexpr std::int64_t lead_rest_ns = 60'000'000'000;

struct LeadLimits {
  std::int64_t real_time_ns = 40'000'000;  // the start with a real-time priority
  std::int64_t ordinary_ns = 80'000'000;   // ...and without
  std::int64_t most_ns = 170'000'000;      // the cap
};

class AdaptiveLead {
 public:
  explicit AdaptiveLead(LeadLimits limits);

  // The player thread runs at a real-time priority (or it is still asking), or not.
  void scheduled(bool real_time) { real_time_ = real_time; }
  // Sound was lost at `now_ns` in a stream whose lead was `in_use_ns`.
  void lost(std::int64_t now_ns, std::int64_t in_use_ns);
  // A look at a stream whose lead is `in_use_ns`: the device's queue (none: no report)
  // and how late the player woke for this look. Returns true for a near miss.
  bool look(std::int64_t now_ns, std::int64_t in_use_ns, std::optional<std::int64_t> queued_ns,
            std::int64_t woke_late_ns);

  // The lead a stream should have at `now_ns`.
  std::int64_t wanted_ns(std::int64_t now_ns) const;
  std::int64_t start_ns() const;

 private:
  void raise(std::int64_t now_ns, std::int64_t in_use_ns);

  LeadLimits limits_;
  bool real_time_ = true;
  std::int64_t raised_ns_ = 0;  // the lead at the last loss or near miss (0: none yet)
  std::int64_t calm_since_ns_ = 0;
};

}  // namespace zolt
