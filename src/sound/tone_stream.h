#pragma once
// Makes the sound of the plan: the square wave of each planned tone from its exact start
// to its exact end, pitch changes phase-continuous, rendered ahead of the model's time as
// far as the tones are known. Between tones, and after the last one, it renders silence
// only up to a limit the caller gives (the model's time M): a tone that comes later must
// find the stream where M put it.
//
// Positions of the plan are model samples; the stream may run at another rate, and its
// sample index is the model position times rate / model rate. The output runs latency()
// samples behind the positions (the band-limited steps are centred on their edges).

#include <cstdint>
#include <optional>
#include <vector>

#include "sound/square_renderer.h"
#include "sound/tone_schedule.h"

namespace zolt {

class ToneStream {
 public:
  ToneStream(int model_rate_hz, int rate_hz);

  // Renders up to `frames` samples into `out` and returns how many: the planned tones as
  // far as they are known, silence no further than `silence_limit` (a model position).
  // Drops from the plan the tones it is done with.
  std::size_t render(float* out, std::size_t frames, ToneSchedule& schedule, double silence_limit);
  // How many samples render() would give now, at most `cap`.
  std::size_t renderable(const ToneSchedule& schedule, double silence_limit, std::size_t cap) const;

  // A stream begins with `tone`, after `lead_in` samples of silence: the renderer stands
  // silent there, wherever it stood before (nothing is settling in a fresh stream).
  void begin_at(const PlannedTone& tone, const ToneSchedule& schedule, std::int64_t lead_in = 0);
  // A stream begins with silence at model position `m`; the next tone queued follows.
  void begin_silent_at(double m, const ToneSchedule& schedule);
  // True while the stream has played only silence since it began.
  bool can_move_silence() const { return !begun_tone_; }
  // Such a stream is put at model position `m` instead, as if it had begun there
  // (nothing changes once it has begun a tone).
  void move_silence_to(double m);
  // While held, the next tone does not begin: silence is rendered up to its start at
  // most (and up to the limit render() is given).
  void hold_tones(bool held) { tones_held_ = held; }
  // The first planned tone not yet begun.
  std::uint64_t next_serial() const { return cursor_.next_serial; }
  // silence_tones: the wave stops at once; the next tone is the first one planned now.
  void cut(const ToneSchedule& schedule);
  // Moves on to model position `m` without sound: at once where nothing is settling,
  // else by rendering and dropping what lies between (sound that could not be played).
  void skip_to(double m, ToneSchedule& schedule);

  int rate_hz() const { return rate_hz_; }
  // The stream index of the next sample, and the same as a model position.
  std::int64_t position() const { return renderer_.position(); }
  double model_position() const { return static_cast<double>(position()) / ratio_; }
  std::int64_t latency() const { return renderer_.latency(); }
  // True from a tone's start until the device goes off (also while held at its end).
  bool in_run() const { return cursor_.in_run; }
  // The model position where the sound of the last tone that ended has died away.
  double sound_end() const { return sound_end_; }
  // Held at the end of the last known tone, which the model has not ended: its end.
  std::optional<double> held_at(const ToneSchedule& schedule) const;

 private:
  enum class Event { none, start, off };
  struct Next {
    Event event = Event::none;
    std::int64_t limit = 0;  // samples up to this index may be rendered before it
  };
  // Where the stream stands in the plan.
  struct Cursor {
    std::uint64_t next_serial = 1;  // the first planned tone not yet begun
    bool in_run = false;
    std::uint64_t current_serial = 0;
    double current_end = 0;  // model position where the sounding tone ends
  };
  Next next_step(const Cursor& cursor, const ToneSchedule& schedule, std::int64_t position,
                 double silence_limit) const;
  // Passes `event` on the cursor; returns the position up to which the plan is done with.
  double pass(Event event, Cursor& cursor, const ToneSchedule& schedule) const;
  void apply(Event event, ToneSchedule& schedule);
  std::int64_t index_of(double model_position) const;

  int rate_hz_;
  double ratio_;  // stream samples per model sample
  SquareRenderer renderer_;
  Cursor cursor_;
  double sound_end_ = 0;
  std::int64_t settled_at_ = 0;  // stream index from which nothing is settling
  bool begun_tone_ = false;      // a tone has begun since the stream was cut
  bool tones_held_ = false;
  std::vector<float> scratch_;
};

}  // namespace zolt
