#pragma once
// The watch over the device a stream plays on: how far the stream has been written,
// heard and taken from the device's buffer, since when each last moved, whether the
// device stalls, refuses samples or takes them faster than real time, and the device's
// reports of its delay fed into the rate lock. It knows nothing of M's mapping: the
// stream's frame at which M is heard comes in from the mapping.
//
// A stream goes through one progression of phases (StreamPhase); a look may move it
// on, a stop ends it, a new stream (after a drop or an underrun) starts it again.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "sound/device/pcm_output.h"
#include "sound/player/rate_lock.h"

namespace zolt {

// What the player knows of the device from its opening.
struct DeviceSetup {
  int rate_hz = 48000;
  std::size_t period_frames = 960;
  std::size_t buffer_frames = 3840;
  // Takes samples faster than real time (ALSA's null or file plugin in its chain).
  bool unpaced = false;
};

// What the core has seen, for the notice and the stats.
struct StreamCounts {
  std::uint64_t starts = 0;                   // streams begun
  std::uint64_t lost_sound = 0;               // times sound was lost and the stream started again
  std::int64_t lost_ns = 0;                   // how long sound was lost in all (ended losses)
  std::optional<std::int64_t> lost_since_ns;  // a loss under way since then
  std::int64_t lead_frames = 0;               // the last stream's measured lead, 0 before
  std::uint64_t late_joins = 0;  // joined tones written after the device had played past
};

// Where a stream on the device is.
enum class StreamPhase {
  idle,       // no stream (none begun yet, or stopped)
  begun,      // mapped onto the device; nothing written yet
  written,    // written; the device has reported no delay yet
  reporting,  // the device reports a delay; its heard position has not moved yet
  heard,      // its heard position has moved
};

class DeviceWatch {
 public:
  // `lost_ns`, `leave_ns`: PlayerTimes' patience for a stream heard, and not yet heard.
  DeviceWatch(DeviceSetup setup, std::int64_t lost_ns, std::int64_t leave_ns);

  // Called at every look; only the first counts: the device stands still from then, and
  // its underruns are counted from then.
  void first_look(std::int64_t now_ns, std::uint64_t underruns);
  // A stream begins (phase begun), or ends (idle).
  void start(std::int64_t now_ns);
  void stop() { phase_ = StreamPhase::idle; }
  // The thread wrote `frames` at `at_ns`.
  void written(std::size_t frames, std::int64_t at_ns);
  // The device has counted underruns since the last call: it started again by itself.
  bool underran(std::uint64_t underruns);
  // Levels read from the device at `now_ns`; `m_frame` is the stream's frame at which M
  // is heard (the mapping's).
  void follow(std::int64_t now_ns, const PcmOutput::Levels& levels, std::int64_t m_frame);
  // Levels read from the device: the heard position has stood still while samples wait,
  // or the device has refused samples, for the patience of the phase. Counted as a loss.
  bool lost(std::int64_t now_ns, const PcmOutput::Levels& levels, bool wants_room);
  // No stream on the device has been heard moving for leave_ns.
  bool device_still(std::int64_t now_ns) const;
  // Takes samples faster than real time: told by its plugins, or a stream has never
  // reported a delay after its start-up.
  bool unpaced(std::int64_t now_ns) const;
  // The device's reports of its delay are believed: from RateLock::start_up_ns after the
  // stream's first report (a server's first reports may fall short of what it holds).
  bool delay_believed(std::int64_t now_ns) const;
  // When a stall the watch follows may be due, if any.
  std::optional<std::int64_t> next_stall_look_ns(const PcmOutput::Levels& levels) const;
  // A joined tone was written at the stream's frame `frame`.
  void joined_at(std::int64_t frame);

  StreamPhase phase() const { return phase_; }
  std::int64_t heard_frames() const { return heard_; }
  RateLock& rate_lock() { return rate_lock_; }
  const RateLock& rate_lock() const { return rate_lock_; }
  const StreamCounts& counts() const { return counts_; }

 private:
  void take_room(std::int64_t now_ns, const PcmOutput::Levels& levels);
  void take_delay(std::int64_t now_ns, std::int64_t delay);
  void feed_rate_lock(std::int64_t now_ns, std::int64_t m_frame);
  void follow_refusal(std::int64_t now_ns, bool wants_room);
  std::int64_t frames_of(std::int64_t ns) const;

  DeviceSetup setup_;
  std::int64_t lost_ns_;
  std::int64_t leave_ns_;
  RateLock rate_lock_;
  StreamCounts counts_;

  StreamPhase phase_ = StreamPhase::idle;
  std::int64_t written_ = 0;          // frames written to this stream
  std::int64_t heard_ = 0;            // frames of it heard
  std::int64_t taken_ = 0;            // frames of it the device has taken from its buffer
  std::int64_t started_ns_ = 0;       // its first write (from phase written on)
  std::int64_t first_report_ns_ = 0;  // its first report of a delay (from phase reporting on)
  std::int64_t moved_ns_ = 0;         // the heard position last moved (or the stream began)
  std::optional<std::int64_t> device_moved_ns_;  // ...across the device's streams
  std::optional<std::int64_t> taken_moved_ns_;
  std::optional<std::int64_t> refused_since_ns_;
  std::uint64_t underruns_seen_ = 0;
};

}  // namespace zolt
