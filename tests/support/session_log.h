#pragma once
// The log of the session probe (tests/e2e/probe/session_probe.cpp): the program's own
// timeline of the tones it queued, to put beside what was recorded.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zolt::testing {

struct LoggedTone {
  int frequency = 0;
  float ticks = 0;
  double at = 0;            // the model's time M when the tone was queued (48 kHz samples)
  double previous_end = 0;  // where in M the tone before it ends
  bool starts_run = false;  // the stream was off: the tone starts a new one
  std::int64_t at_ns = 0;   // monotonic time of the queueing

  // The silence before the tone on the program's timeline: none when the caller was back
  // before the previous tone ended (the tone joins it), else M now less its end.
  double gap_seconds() const;
  // The tone's exact length: n + n/2 fast periods of 2048 timer cycles.
  double length_seconds() const;
  // The monotonic time at which the tone ends on the model's timeline, for a tone that
  // started where it was queued or joined its predecessor (M runs with the clock).
  std::int64_t end_ns() const;
};

struct LoggedStats {
  bool present = false;  // the probe ended and wrote them
  std::uint64_t late_joins = 0, underruns = 0, starts = 0, opens = 0;
  std::int64_t lead_frames = 0;
  std::size_t period_frames = 0;
  bool unpaced = false, sound_card = false;
  std::string real_time;                // the player thread's scheduling, as grant_name says it
  std::int64_t worst_wake_late_ns = 0;  // the latest timed wake-up of the player
  std::int64_t lead_in_ns = 0;          // the lead-in of the last stream at the end
  std::int64_t most_lead_in_ns = 0;     // ...and the most a stream had
};

struct SessionLog {
  std::vector<LoggedTone> tones;
  std::vector<std::int64_t> silences_ns;
  LoggedStats stats;
};

// Reads the log as far as it has been written ("" or a missing file: an empty log).
SessionLog read_session_log(const std::string& path);

}  // namespace zolt::testing
