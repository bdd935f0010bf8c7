/*
 * Turns the probe's text log into records: the first word of a line chooses how the rest is read,
 * and lines of other kinds are passed over. The tone methods then work out silence, length and end
 * from the logged model times, which count samples at 48000 a second.
 */
#include "support/session_log.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "sound/timeline/tone_rules.h"

namespace zolt::testing {
namespace {

constexpr double model_rate = 48000.0;
// About 1.716 ms.
constexpr double fast_period_seconds = 2048.0 / 1193182;

}  // namespace

double LoggedTone::gap_seconds() const {
  // Queued at 96000 after an end at 72000, the gap is 0.5 s; queued at 48000 before that end, it
  // is 0.
  return std::max(0.0, at - previous_end) / model_rate;
}

double LoggedTone::length_seconds() const {
  return length_in_periods(plan_duration(ticks).n) * fast_period_seconds;
}

std::int64_t LoggedTone::end_ns() const {
  // A tone that joins its predecessor starts at that one's end, not when queued: with at 48000 and
  // previous_end 72000, its length is counted from 0.5 s after at_ns.
  const double start = std::max(at, previous_end);
  const double seconds = (start - at) / model_rate + length_seconds();
  return at_ns + static_cast<std::int64_t>(seconds * 1e9);
}

SessionLog read_session_log(const std::string& path) {
  SessionLog log;
  std::ifstream in(path);
  std::string line;
  // A line still being written has no line feed yet: getline on the last one fails the
  // stream's eof check below, so only whole lines are taken.
  while (std::getline(in, line)) {
    if (in.eof()) break;
    std::istringstream fields(line);
    std::string kind;
    fields >> kind;
    if (kind == "tone") {
      LoggedTone t;
      int starts = 0;
      fields >> t.frequency >> t.ticks >> t.at >> t.previous_end >> starts >> t.at_ns;
      t.starts_run = starts != 0;
      // A tone line with a missing or unreadable field is dropped whole.
      if (fields) log.tones.push_back(t);
    } else if (kind == "silence") {
      std::int64_t at = 0;
      if (fields >> at) log.silences_ns.push_back(at);
    } else if (kind == "stats") {
      LoggedStats& s = log.stats;
      int unpaced = 0, card = 0;
      fields >> s.late_joins >> s.underruns >> s.lead_frames >> s.starts >> s.opens >> unpaced >>
          card >> s.period_frames;
      s.unpaced = unpaced != 0;
      s.sound_card = card != 0;
      // Set only if every field was read.
      s.present = static_cast<bool>(fields);
    } else if (kind == "real_time") {
      // Takes the rest of the line, as this value may contain blanks.
      std::getline(fields >> std::ws, log.stats.real_time);
    } else if (kind == "wake_late") {
      fields >> log.stats.worst_wake_late_ns;
    } else if (kind == "lead_in") {
      fields >> log.stats.lead_in_ns >> log.stats.most_lead_in_ns;
    }
  }
  return log;
}

}  // namespace zolt::testing
