#include "sound/player/device_watch.h"

#include <algorithm>
#include <cmath>

#include "sound/timeline/model_clock.h"

namespace zolt {
namespace {

constexpr double ns_per_second = 1e9;
// A lead shorter than this is no report of a delay (a device that takes samples at once,
// a server's first reports): it is left out of the rate lock.
constexpr std::int64_t least_lead_ns = 1'000'000;

}  // namespace

DeviceWatch::DeviceWatch(DeviceSetup setup, std::int64_t lost_ns, std::int64_t leave_ns)
    : setup_(setup), lost_ns_(lost_ns), leave_ns_(leave_ns) {}

std::int64_t DeviceWatch::frames_of(std::int64_t ns) const {
  return static_cast<std::int64_t>(static_cast<double>(ns) * setup_.rate_hz / ns_per_second);
}

void DeviceWatch::first_look(std::int64_t now_ns, std::uint64_t underruns) {
  if (device_moved_ns_) return;
  device_moved_ns_ = now_ns;
  underruns_seen_ = underruns;
}

void DeviceWatch::start(std::int64_t now_ns) {
  phase_ = StreamPhase::begun;
  written_ = heard_ = taken_ = 0;
  moved_ns_ = now_ns;
  taken_moved_ns_.reset();
  refused_since_ns_.reset();
  rate_lock_.new_stream();
  ++counts_.starts;
}

void DeviceWatch::written(std::size_t frames, std::int64_t at_ns) {
  if (frames == 0) return;
  if (phase_ == StreamPhase::begun) {
    phase_ = StreamPhase::written;
    started_ns_ = moved_ns_ = at_ns;
    taken_moved_ns_ = at_ns;
  }
  written_ += static_cast<std::int64_t>(frames);
}

bool DeviceWatch::underran(std::uint64_t underruns) {
  if (underruns == underruns_seen_) return false;
  underruns_seen_ = underruns;
  return true;
}

void DeviceWatch::follow(std::int64_t now_ns, const PcmOutput::Levels& levels,
                         std::int64_t m_frame) {
  if (phase_ < StreamPhase::written) return;
  const auto delay = std::min(static_cast<std::int64_t>(levels.queued), written_);
  take_room(now_ns, levels);
  take_delay(now_ns, delay);
  if (setup_.unpaced || delay == 0) return;
  feed_rate_lock(now_ns, m_frame);
}

void DeviceWatch::take_room(std::int64_t now_ns, const PcmOutput::Levels& levels) {
  const std::size_t buffer = setup_.buffer_frames;
  const std::int64_t taken =
      written_ - static_cast<std::int64_t>(buffer - std::min(levels.room, buffer));
  if (taken > taken_) {
    taken_ = taken;
    taken_moved_ns_ = now_ns;
  }
}

// No delay at all is no report (a server's first moments, a stream it never times): it
// says nothing of what has been played.
void DeviceWatch::take_delay(std::int64_t now_ns, std::int64_t delay) {
  if (delay == 0) {
    // For the bell: no more can have been heard than the clock has played since the
    // first write (the written frames alone would ring it a lead too early).
    if (phase_ == StreamPhase::written)
      heard_ = std::max(heard_, std::min(written_, frames_of(now_ns - started_ns_)));
    return;
  }
  if (phase_ == StreamPhase::written) {
    phase_ = StreamPhase::reporting;
    first_report_ns_ = now_ns;
  }
  if (written_ - delay <= heard_) return;
  heard_ = written_ - delay;
  moved_ns_ = now_ns;
  device_moved_ns_ = now_ns;
  phase_ = StreamPhase::heard;
  if (counts_.lost_since_ns) {
    counts_.lost_ns += now_ns - *counts_.lost_since_ns;
    counts_.lost_since_ns.reset();
  }
}

void DeviceWatch::feed_rate_lock(std::int64_t now_ns, std::int64_t m_frame) {
  const std::int64_t lead = m_frame - heard_;
  if (lead < frames_of(least_lead_ns)) return;
  rate_lock_.look(now_ns, now_ns - first_report_ns_, static_cast<double>(lead) / setup_.rate_hz);
  if (rate_lock_.locked())
    counts_.lead_frames =
        static_cast<std::int64_t>(std::llround(rate_lock_.measured_lead() * model_rate_hz));
}

bool DeviceWatch::unpaced(std::int64_t now_ns) const {
  return setup_.unpaced ||
         (phase_ == StreamPhase::written && now_ns - started_ns_ >= RateLock::start_up_ns);
}

bool DeviceWatch::lost(std::int64_t now_ns, const PcmOutput::Levels& levels, bool wants_room) {
  // Before a stream is first heard it may take long to start (a busy server's sink).
  const std::int64_t patience = phase_ == StreamPhase::heard ? lost_ns_ : leave_ns_;
  follow_refusal(now_ns, wants_room);
  const bool waiting = phase_ >= StreamPhase::written && levels.queued > 0 && !setup_.unpaced;
  const bool still = waiting && now_ns - moved_ns_ >= patience;
  const bool refused = refused_since_ns_ && now_ns - *refused_since_ns_ >= patience;
  if (!still && !refused) return false;
  if (!counts_.lost_since_ns) {
    counts_.lost_since_ns = still ? moved_ns_ : *refused_since_ns_;
    ++counts_.lost_sound;
  }
  return true;
}

// A device that wants room and has taken nothing since it last moved refuses samples.
void DeviceWatch::follow_refusal(std::int64_t now_ns, bool wants_room) {
  if (!wants_room || setup_.unpaced || taken_moved_ns_ == now_ns)
    refused_since_ns_.reset();
  else if (!refused_since_ns_)
    refused_since_ns_ = taken_moved_ns_ ? std::max(*taken_moved_ns_, moved_ns_) : now_ns;
}

bool DeviceWatch::delay_believed(std::int64_t now_ns) const {
  return phase_ >= StreamPhase::reporting && now_ns - first_report_ns_ >= RateLock::start_up_ns;
}

bool DeviceWatch::device_still(std::int64_t now_ns) const {
  return now_ns - device_moved_ns_.value_or(now_ns) >= leave_ns_;
}

std::optional<std::int64_t> DeviceWatch::next_stall_look_ns(const PcmOutput::Levels& levels) const {
  std::optional<std::int64_t> at;
  if (phase_ >= StreamPhase::written && levels.queued > 0) at = moved_ns_ + lost_ns_;
  if (refused_since_ns_) {
    const std::int64_t refused = *refused_since_ns_ + lost_ns_;
    at = at ? std::min(*at, refused) : refused;
  }
  return at;
}

void DeviceWatch::joined_at(std::int64_t frame) {
  if (phase_ >= StreamPhase::written && frame < heard_) ++counts_.late_joins;
}

}  // namespace zolt
