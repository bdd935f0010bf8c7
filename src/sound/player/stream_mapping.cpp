#include "sound/player/stream_mapping.h"

#include <algorithm>
#include <cmath>

#include "sound/timeline/model_clock.h"

namespace zolt {
namespace {

// The rest in silence after which what a cut left the stream behind M is taken back.
constexpr std::int64_t cut_rest_ns = 250'000'000;

}  // namespace

StreamMapping::StreamMapping(int rate_hz, std::int64_t lead_in_frames)
    : ratio_(static_cast<double>(rate_hz) / model_rate_hz),
      lead_in_(lead_in_frames),
      stream_(model_rate_hz, rate_hz) {}

void StreamMapping::begin(double m, const PlannedTone& first, std::int64_t now_ns) {
  stream_.begin_at(std::min(m, first.start) - to_model(lead_in_), first.serial);
  start(now_ns);
}

// What could not be heard is not played late: the stream goes on from where M is, after
// the lead-in, as every stream begins.
void StreamMapping::restart_at(double m, const TonePlan& plan, std::int64_t now_ns) {
  stream_.skip_to(m, plan);
  stream_.begin_again_after(lead_in_, plan);
  start(now_ns);
}

void StreamMapping::start(std::int64_t now_ns) {
  origin_ = stream_.position();
  cut_shift_ = 0;
  resting_since_ns_ = now_ns;
}

// What the stream wrote past M plays (the cut lags by the write-ahead at most), and the
// stream goes on from M after it, so that the next tone is heard whole; the stream now
// runs that much later against M.
double StreamMapping::cut_at(double cut, const TonePlan& plan) {
  // A tone queued since the cut, before this look, begins where M was then.
  double to = cut;
  for (const PlannedTone& tone : plan.tones)
    if (tone.starts_run && tone.serial >= stream_.next_serial()) to = std::min(to, tone.start);
  const std::int64_t back = stream_.cut_back_to(to);
  origin_ -= back;
  cut_shift_ += back;
  return seconds_of(back);
}

// Taken back once the stream has rested in silence for a while with nothing to play (the
// user back at the menu), counted from the cut, not from when its sound was heard: a tone
// queued soon after the cut keeps M's silence, and cut after cut a few tenths of a second
// apart never adds up.
double StreamMapping::take_back_cut_shift(bool resting, std::int64_t now_ns, const TonePlan& plan,
                                          double m) {
  if (!resting) resting_since_ns_ = now_ns;
  if (cut_shift_ == 0 || !resting || now_ns - resting_since_ns_ < cut_rest_ns) return 0;
  const std::int64_t moved = stream_.leave_out_silence(cut_shift_, plan, m);
  origin_ += moved;
  cut_shift_ -= moved;
  return -seconds_of(moved);
}

double StreamMapping::change_lead_in(std::int64_t change, const TonePlan& plan, double m) {
  const std::int64_t moved =
      change > 0 ? stream_.add_silence(change) : -stream_.leave_out_silence(-change, plan, m);
  origin_ -= moved;
  lead_in_ += moved;
  return seconds_of(moved);
}

// Silence is left out when the sound comes late, added when it comes early.
double StreamMapping::take_up_offset(double offset_seconds, const TonePlan& plan, double m) {
  const auto frames = static_cast<std::int64_t>(std::abs(offset_seconds) * stream_.rate_hz());
  std::int64_t moved = 0;
  if (offset_seconds > 0) {
    moved = -stream_.leave_out_silence(frames, plan, m);
  } else if (stream_.quiet() && stream_.position() >= stream_.index_of(m)) {
    moved = stream_.add_silence(frames);
  }
  origin_ -= moved;
  return seconds_of(moved);
}

}  // namespace zolt
