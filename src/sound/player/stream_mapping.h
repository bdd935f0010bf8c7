#pragma once
// The mapping of M onto a stream's samples. A stream maps M to its samples once, when it
// begins: its first tone is preceded by the lead-in silence, and from then on every tone
// and silence is heard exactly as M has it. The mapping moves only in silence: a cut by
// silence_tones sets the stream behind M (the cut shift), taken back once the stream
// rests; a lasting offset the rate lock tells is taken up in the next silence; a stream
// started again after a loss is mapped again at M.
//
// The stream's frames count from its first sample on the device (its origin). The
// methods that move the mapping return how far, in seconds of the device, the stream
// moved against M, for the rate lock.

#include <cstdint>

#include "sound/render/tone_stream.h"
#include "sound/timeline/tone_plan.h"

namespace zolt {

class StreamMapping {
 public:
  StreamMapping(int rate_hz, std::int64_t lead_in_frames);

  // A stream begins with `first` (M at `m`): the lead-in before it, or before M when it
  // began earlier.
  void begin(double m, const PlannedTone& first, std::int64_t now_ns);
  // A stream started again after sound was lost, mapped at M.
  void restart_at(double m, const TonePlan& plan, std::int64_t now_ns);
  // silence_tones cut the plan at `cut`: the stream goes on from there, later against M.
  double cut_at(double cut, const TonePlan& plan);
  // What cuts set the stream behind M, taken back after a rest in silence.
  double take_back_cut_shift(bool resting, std::int64_t now_ns, const TonePlan& plan, double m);
  // The lead-in of the streams begun from now on.
  void use_lead_in(std::int64_t frames) { lead_in_ = frames; }
  // The running stream's lead-in changed by `change` frames, as far as the stream rests in
  // silence now (silence added, or left out as it comes due).
  double change_lead_in(std::int64_t change, const TonePlan& plan, double m);
  // A lasting offset of `offset_seconds` (the sound late: positive), taken up in silence.
  double take_up_offset(double offset_seconds, const TonePlan& plan, double m);

  // The stream's frame at which M's `m` is heard, and that of a stream index.
  std::int64_t frame_of(double m) const { return stream_.index_of(m) - origin_; }
  std::int64_t frame_of_index(std::int64_t index) const { return index - origin_; }
  // The sound of the plan from the stream's next tone on.
  bool sound_known(const TonePlan& plan) const {
    return stream_.in_run() || plan.first_from(stream_.next_serial()) != nullptr;
  }
  ToneStream& tones() { return stream_; }
  const ToneStream& tones() const { return stream_; }
  std::int64_t lead_in_frames() const { return lead_in_; }

 private:
  void start(std::int64_t now_ns);
  double to_model(std::int64_t frames) const { return static_cast<double>(frames) / ratio_; }
  double seconds_of(std::int64_t frames) const {
    return static_cast<double>(frames) / stream_.rate_hz();
  }

  double ratio_;  // device samples per model sample
  std::int64_t lead_in_;
  ToneStream stream_;
  std::int64_t origin_ = 0;            // the stream index of the device's first sample
  std::int64_t cut_shift_ = 0;         // frames the stream runs behind M since cuts
  std::int64_t resting_since_ns_ = 0;  // nothing to play in the stream or the timeline
};

}  // namespace zolt
