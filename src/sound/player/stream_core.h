#pragma once
// The player's decisions over one device's streams: what one look sees (the time, M's
// clock, the device's room and delay, the timeline's state and a copy of the plan) in,
// what to do out (how much to render and write within which limits, whether to stop,
// drop or leave the device, when to look again, M's rate correction). What the thread
// did since the last look (written, stopped, dropped) comes in with the look. It calls
// nothing; PlayerCore runs it while the player has a device. It combines two parts: the
// mapping of M onto the stream's samples (StreamMapping) and the watch over the device
// (DeviceWatch, which holds the stream's phase: idle, begun, written, reporting, heard).
//
// The rules:
// - A stream maps M to its samples once, when it begins: its first tone is preceded by
//   the lead-in silence, and from then on every tone and silence is heard exactly as M
//   has it. Whatever the device takes to start shifts the whole stream.
// - The lead-in is the one AdaptiveLead wants (it grows after a loss or a near miss): a
//   stream takes a new one only at its start or in a silence (silence added or left
//   out), never inside a tone.
// - Nothing is written further than write_ahead_ns past M; silence only up to M, and a
//   tone's end is held until M reaches it (the next tone may join it). So the device holds
//   the lead-in plus the write-ahead at most, and a device that takes samples faster than
//   real time is paced by M alone.
// - The device's delay reports serve only to lock M's rate to the device's clock
//   (RateLock), to see real stalls, and to notice a lasting offset, which is taken up in
//   the next silence, never inside a tone.
// - Sound is lost only when the device reports an underrun, or its heard position stands
//   still for lost_ns while samples wait, or it refuses samples that long (before the
//   stream is first heard, leave_ns): the stream then starts again where M is. A device
//   no stream has been heard on for leave_ns is left.
// - Written in pieces of a quarter period at least (less only of a tone's end that is
//   all the plan holds); silence to an unpaced device in half periods.
// - silence_tones cuts the plan at M (ToneSchedule::cut_at): what the device holds up to
//   M is heard whole, and the cut lags by the write-ahead at most.
// - After quiet_stop_ns with nothing to play, a stream is stopped (what it holds then is
//   silence); one on a device that takes samples faster than real time (told by its
//   plugins, or a stream that reports no delay after its start-up) runs on, so a file it
//   writes holds every silence.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sound/device/pcm_output.h"
#include "sound/player/adaptive_lead.h"
#include "sound/player/device_watch.h"
#include "sound/player/stream_mapping.h"
#include "sound/render/tone_stream.h"
#include "sound/timeline/model_clock.h"
#include "sound/timeline/tone_plan.h"

namespace zolt {

// The silence before a stream's first tone, where the player runs at a real-time priority:
// room for the player to be late by tens of milliseconds and for a server's start-up
// habits (PipeWire plays its first quantum of about 21 ms early and then pauses a cycle):
// the tone is never split by them. A player among ordinary threads starts with twice that.
inline constexpr std::int64_t stream_lead_in_ns = 40'000'000;
inline constexpr std::int64_t ordinary_stream_lead_in_ns = 2 * stream_lead_in_ns;
// How far past M sound is written, beyond a period: the margin of the player's wake-ups.
inline constexpr std::int64_t write_ahead_margin_ns = 5'000'000;

// The player's tuned times; tests shorten them.
struct PlayerTimes {
  // A heard position standing still this long while samples wait (or a device refusing
  // samples this long): the sound is lost and the stream starts again.
  std::int64_t lost_ns = 200'000'000;
  // A device standing still this long is left; the tones are timed by the clock.
  std::int64_t leave_ns = 1'000'000'000;
  // The device is tried again at most this often, when a tone starts.
  std::int64_t retry_ns = 1'000'000'000;
  // Quiet this long after the last tone stops the stream (a run's pauses are shorter).
  std::int64_t quiet_stop_ns = 3'000'000'000;
  // The tone that opens the device waits for it this long, M standing still.
  std::int64_t first_open_ns = 2'500'000'000;
  // The lead-in Λ a stream starts with, where the player thread runs at a real-time
  // priority and where it does not (AdaptiveLead raises it after a loss or a near miss).
  std::int64_t lead_in_ns = stream_lead_in_ns;
  std::int64_t ordinary_lead_in_ns = ordinary_stream_lead_in_ns;
};

// What the thread did since the last look.
struct StreamDone {
  std::size_t written = 0;  // frames written, at written_at_ns
  std::int64_t written_at_ns = 0;
  bool stopped = false;  // the stream was stopped (quiet)
  bool dropped = false;  // the stream was dropped (sound lost, or run dry): it starts again
};

// One look at the device and the timeline, and what the thread did since the last.
struct StreamLook {
  std::int64_t now_ns = 0;
  ModelClock clock{48000, 0};  // M's clock as it stands
  bool tone_active = false;    // the timeline's
  std::uint64_t silence_count = 0;
  double last_cut = 0;       // M at the last silence_tones
  PcmOutput::Levels levels;  // room, and frames written and not yet heard
  // The levels were read from the device; else worked out from the last reading and a
  // write since (after_writing), which says nothing new of what the device has played.
  bool measured = true;
  std::uint64_t underruns = 0;
  // While a released caller may still queue at the release: when that time ends.
  std::optional<std::int64_t> release_ends_ns;
  // How late past its deadline the player woke for this look, and whether it runs at a
  // real-time priority (or still asks for it): for the lead-in.
  std::int64_t woke_late_ns = 0;
  bool real_time = true;
  StreamDone done;  // what the thread did since the last look, taken in first
};

// The device's levels just after `frames` were written to it, as far as the player knows
// without asking it: the look that follows a write costs no call to the device.
PcmOutput::Levels after_writing(PcmOutput::Levels levels, std::size_t frames);

// What the player does with the device.
// stop: the stream has been quiet for quiet_stop_ns and holds only silence, which is
// dropped (a drain would hold a tone queued meanwhile for as long as the server's
// latency); drop: sound was lost, the stream starts again; leave: the device is closed.
enum class DeviceStep { keep, stop, drop, leave };

struct StreamAction {
  DeviceStep device = DeviceStep::keep;
  std::size_t write_frames = 0;  // render (render()) and write this many now
  ToneStream::Limits limits;     // ...within these
  bool begins_stream = false;    // ...which are a stream's first: M runs from now on
  std::int64_t wake_at_ns = -1;  // look again then (-1: when woken)
  bool heard = false;            // every ended tone's sound has been heard
  double correction = 0;         // M's rate correction
  double forget_before = 0;      // the plan's tones ending by then are done with
  std::string leave_reason;
  // No stream and nothing planned: nothing else here holds but `heard`.
  bool idle = false;
};

class StreamCore {
 public:
  // `late_start_ns`: how long ago in M a tone may have begun and still start a stream
  // (on a device just opened again mid-run, only a tone that begins about now does).
  StreamCore(DeviceSetup setup, PlayerTimes times, std::int64_t late_start_ns);

  // Takes in what the thread did (look.done), then decides.
  StreamAction look(const StreamLook& look, const TonePlan& plan);
  // Renders the frames that look() asked to write (at most its write_frames, within its
  // limits).
  std::size_t render(float* out, std::size_t frames, const TonePlan& plan,
                     ToneStream::Limits limits);

  StreamPhase phase() const { return watch_.phase(); }
  bool running() const { return phase() != StreamPhase::idle; }
  const StreamCounts& counts() const { return watch_.counts(); }
  std::int64_t write_ahead_frames() const { return write_ahead_; }
  // The lead-in of the stream now, and the most any stream had.
  std::int64_t lead_in_frames() const { return mapping_.lead_in_frames(); }
  std::int64_t lead_in_ns() const;
  std::int64_t most_lead_in_ns() const { return most_lead_in_ns_; }

 private:
  void take_in(const StreamDone& done, std::int64_t now_ns, double m, const TonePlan& plan);
  bool ran_dry(const StreamLook& look) const;
  void see_silence(const StreamLook& look, const TonePlan& plan, double m);
  bool begin(const StreamLook& look, const TonePlan& plan, StreamAction& action);
  void start_stream(std::int64_t now_ns);
  void restart_at(std::int64_t now_ns, double m, const TonePlan& plan);
  void take_up_offset(const TonePlan& plan, double m);
  void take_back_cut_shift(const StreamLook& look, const TonePlan& plan, double m);
  std::size_t frames_to_write(const TonePlan& plan, double m, std::size_t renderable,
                              std::size_t room) const;
  bool lost(const StreamLook& look, bool wants_room, StreamAction& action);
  void write(const StreamLook& look, const TonePlan& plan, ToneStream::Limits limits,
             std::size_t renderable, std::size_t frames, StreamAction& action);
  void take_lead(std::int64_t now_ns);
  void take_up_lead(const StreamLook& look, const TonePlan& plan, double m);
  void watch_lead(const StreamLook& look);
  bool all_heard(const StreamLook& look, const TonePlan& plan) const;
  std::size_t silence_piece(std::int64_t now_ns) const;
  std::int64_t next_look(const StreamLook& look, const TonePlan& plan, std::size_t frames,
                         std::size_t renderable, bool heard) const;
  std::int64_t heard_end_frame() const;
  double to_model(std::int64_t frames) const { return static_cast<double>(frames) / ratio_; }
  std::int64_t frames_of(std::int64_t ns) const;
  std::int64_t ns_of(std::int64_t frames) const;

  DeviceSetup setup_;
  PlayerTimes times_;
  std::int64_t late_start_ns_;
  double ratio_;  // device samples per model sample
  std::int64_t write_ahead_;
  AdaptiveLead lead_;
  std::int64_t most_lead_in_ns_ = 0;
  StreamMapping mapping_;
  DeviceWatch watch_;
  std::int64_t quiet_since_ns_ = 0;
  std::optional<std::uint64_t> silence_seen_;  // none before the first look
  std::int64_t join_seen_ = -1;                // the last join counted
};

}  // namespace zolt
