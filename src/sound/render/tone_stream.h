#pragma once
// Makes the sound of the plan: the square wave of each planned tone from its exact start
// to its exact end, pitch changes phase-continuous. Tones are rendered as far as they are
// known, up to a limit the caller gives (the model's time M plus what the player may be
// ahead); silence between and after tones only up to another (M itself): a tone that
// comes later must find the stream where M put it. At the end of the last known tone of a
// run it holds, until the plan says whether the next tone joins it or the device goes off.
//
// Positions of the plan are model samples; the stream may run at another rate, and its
// sample index is the model position times rate / model rate. The output runs latency()
// samples behind the positions (the band-limited steps are centred on their edges).

#include <cstdint>
#include <optional>
#include <vector>

#include "sound/render/square_renderer.h"
#include "sound/timeline/tone_plan.h"

namespace zolt {

class ToneStream {
 public:
  ToneStream(int model_rate_hz, int rate_hz);

  // Limits of one render, as model positions.
  struct Limits {
    double silence = 0;  // silence no further than this
    double sound = 0;    // nothing at all further than this
  };

  // Renders up to `frames` samples into `out` and returns how many.
  std::size_t render(float* out, std::size_t frames, const TonePlan& plan, Limits limits);
  // How many samples render() would give now, at most `cap`.
  std::size_t renderable(const TonePlan& plan, Limits limits, std::size_t cap) const;

  // Stands at model position `m` in silence, with the tone of serial `next_serial` (or
  // the first planned after it) the next to play: how a stream that begins with silence
  // before its first tone starts. Whatever was under way is dropped.
  void begin_at(double m, std::uint64_t next_serial);
  // Moves on to model position `m` without sound: sound that could not be heard is not
  // played late. Nothing happens when the stream is there already.
  void skip_to(double m, const TonePlan& plan);
  // While the stream rests in silence with every step settled, and no tone is due before
  // `until` (a model position), it can be moved in the plan without a sound: forward by
  // up to `frames` (the stream then leaves out that much silence; no further than
  // `until`) or back (it plays that much more). Returns the frames moved.
  std::int64_t leave_out_silence(std::int64_t frames, const TonePlan& plan, double until);
  // silence_tones when the stream has gone past model position `m` (the cut): the wave
  // stops where the stream is, and the stream goes on from `m`, which it now plays
  // position() - index_of(m) samples later than before. Returns those samples.
  std::int64_t cut_back_to(double m);
  std::int64_t add_silence(std::int64_t frames);
  // A stream started again where it stands (after sound was lost): `frames` of silence
  // first, then the tone under way goes on (the stream now plays `frames` later).
  void begin_again_after(std::int64_t frames, const TonePlan& plan);

  int rate_hz() const { return rate_hz_; }
  // The stream index of the next sample, and the same as a model position.
  std::int64_t position() const { return renderer_.position(); }
  double model_position() const { return static_cast<double>(position()) / ratio_; }
  std::int64_t index_of(double model_position) const;
  std::int64_t latency() const { return renderer_.latency(); }
  // The first planned tone not yet begun here.
  std::uint64_t next_serial() const { return cursor_.next_serial; }
  // True from a tone's start until the device goes off (also while held at its end).
  bool in_run() const { return cursor_.in_run; }
  // True while nothing sounds or settles: silence and every step's tail rendered.
  bool quiet() const { return !cursor_.in_run && position() >= settled_at_; }
  // The model position where the sound of the last tone that ended has died away.
  double sound_end() const { return sound_end_; }
  // Held at the end of the last known tone, which the plan has not ended: its end.
  std::optional<double> held_at(const TonePlan& plan) const;
  // The model position up to which the plan's tones are done with.
  double done_with() const { return done_with_; }
  // The stream index where the last tone that joined the one before it began.
  std::int64_t last_join() const { return last_join_; }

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
  };
  Next next_step(const Cursor& cursor, const TonePlan& plan, std::int64_t position,
                 Limits limits) const;
  // The position where the sounding tone ends, as the plan has it now.
  double current_end(const Cursor& cursor, const TonePlan& plan) const;
  void pass(Event event, Cursor& cursor, const TonePlan& plan) const;
  void apply(Event event, const TonePlan& plan);

  int rate_hz_;
  double ratio_;  // stream samples per model sample
  SquareRenderer renderer_;
  Cursor cursor_;
  double sound_end_ = 0;
  double done_with_ = 0;
  std::int64_t last_join_ = -1;
  std::int64_t settled_at_ = 0;  // stream index from which nothing is settling
  std::vector<float> scratch_;
};

}  // namespace zolt
