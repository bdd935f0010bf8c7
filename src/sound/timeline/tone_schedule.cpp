#include "sound/timeline/tone_schedule.h"

#include <algorithm>
#include <cmath>

#include "sound/timeline/tone_rules.h"

namespace zolt {
namespace {

// The wait rule lets at most two tones wait, each of at most 65535 fast periods: a
// condition that holds at all holds within this many.
constexpr std::int64_t longest_look_ahead = 3 * 65536;

}  // namespace

double ToneSchedule::tick_position(std::int64_t k) const {
  const __int128 numerator = static_cast<__int128>(k) * fast_period_cycles * rate_hz_;
  const auto whole = static_cast<std::int64_t>(numerator / timer_clock_hz);
  const auto remainder = static_cast<std::int64_t>(numerator % timer_clock_hz);
  return static_cast<double>(origin_ + whole) +
         static_cast<double>(remainder) / static_cast<double>(timer_clock_hz);
}

// The handler runs for fast period k once M has passed the sample where it begins: the
// samples up to that one are the previous fast period's.
double ToneSchedule::tick_reached_at(std::int64_t k) const {
  return std::floor(tick_position(k)) + 1;
}

bool ToneSchedule::advance_to(double m) {
  bool changed = false;
  while (timeline_.tone_active() && tick_reached_at(next_tick_) <= m) {
    const bool could_queue = timeline_.caller_may_queue();
    const FastPeriodStep step = timeline_.on_fast_period();
    ++next_tick_;
    if (step == FastPeriodStep::switched_off) {
      // The device goes off only once the queue is empty: at the end of the last tone.
      last_run_end_ = next_serial_ - 1;
      if (!plan_.empty()) plan_.tones.back().ends_run = true;
    }
    changed =
        changed || step != FastPeriodStep::goes_on || timeline_.caller_may_queue() != could_queue;
  }
  return changed;
}

bool ToneSchedule::append(ToneEntry entry, double m) {
  advance_to(m);
  const bool starts_run = !timeline_.tone_active();
  if (starts_run) {
    origin_ = static_cast<std::int64_t>(std::floor(m));
    next_tick_ = 0;
    end_tick_ = 0;
  }
  // The run's first fast period is where M stands: its handler runs below, at once.
  PlannedTone tone{.serial = next_serial_++,
                   .start = tick_position(end_tick_),
                   .end = tick_position(end_tick_ + entry.length_periods),
                   .divisor = entry.divisor,
                   .starts_run = starts_run};
  end_tick_ += entry.length_periods;
  last_end_ = tone.end;
  plan_.tones.push_back(tone);
  timeline_.append(entry);
  if (starts_run) {
    timeline_.on_fast_period();
    next_tick_ = 1;
  }
  return starts_run;
}

void ToneSchedule::cut_at(double m) {
  timeline_.clear();
  plan_.cut_at(m);
  last_end_ = std::min(last_end_, m);
}

std::optional<double> ToneSchedule::position_when(
    const std::function<bool(const ToneTimeline&)>& done) const {
  ToneTimeline ahead = timeline_;
  for (std::int64_t k = next_tick_; k < next_tick_ + longest_look_ahead; ++k) {
    if (!ahead.tone_active()) return std::nullopt;
    ahead.on_fast_period();
    if (done(ahead)) return tick_reached_at(k);
  }
  return std::nullopt;
}

void ToneSchedule::forget_before(double position) {
  std::vector<PlannedTone>& tones = plan_.tones;
  std::size_t done = 0;
  while (done < tones.size() && tones[done].end <= position) ++done;
  tones.erase(tones.begin(), tones.begin() + static_cast<std::ptrdiff_t>(done));
}

}  // namespace zolt
