/*
 * Turns the schedule's tones into samples by stepping from one pitch change to the next. next_step
 * reads the cursor and gives the coming event with the index up to which samples may be rendered
 * before it; render fills that stretch, then apply changes the pitch, advances the cursor through
 * pass and lets the schedule forget what is done with. renderable walks the same steps on a copy
 * of the cursor, so its count agrees with render only while both share next_step and pass.
 */
#include "sound/tone_stream.h"

#include <algorithm>
#include <cmath>

namespace zolt {
namespace {

constexpr std::size_t scratch_frames = 4096;

}  // namespace

ToneStream::ToneStream(int model_rate_hz, int rate_hz)
    : rate_hz_(rate_hz),
      ratio_(static_cast<double>(rate_hz) / model_rate_hz),
      renderer_(rate_hz),
      scratch_(scratch_frames) {}

// Rounds down to the sample at or before the position: at a ratio of 2, model position 10.7 is
// 21.4 and gives 21.
std::int64_t ToneStream::index_of(double model_position) const {
  return static_cast<std::int64_t>(std::floor(model_position * ratio_));
}

// Samples up to a pitch change's exact position do not depend on the pitch after it: an
// event at x is passed once the samples up to floor(x) have been rendered.
ToneStream::Next ToneStream::next_step(const Cursor& cursor, const ToneSchedule& schedule,
                                       std::int64_t position, double silence_limit) const {
  const PlannedTone* next = schedule.planned(cursor.next_serial);
  if (cursor.in_run) {
    // A tone that carries the run on changes the pitch with no off event between. At a ratio of 2,
    // a start at 100.25 falls at 200.5, so the limit is 201 and sample 200 is the last of the old
    // pitch.
    if (next != nullptr && !next->starts_run) return {Event::start, index_of(next->start) + 1};
    const PlannedTone* current = schedule.planned(cursor.current_serial);
    // A current tone the schedule no longer has is taken as one that ends its run.
    if (current == nullptr || current->ends_run)
      return {Event::off, index_of(cursor.current_end) + 1};
    // Held: the model may still join a tone to this one.
    return {Event::none, index_of(cursor.current_end) + 1};
  }
  if (next != nullptr && tones_held_)
    return {Event::none,
            std::max(std::min(index_of(silence_limit), index_of(next->start)), position)};
  // Silence before a known tone is not bound by silence_limit, since the tone's start already
  // fixes its length.
  if (next != nullptr) return {Event::start, index_of(next->start) + 1};
  return {Event::none, std::max(index_of(silence_limit), position)};
}

double ToneStream::pass(Event event, Cursor& cursor, const ToneSchedule& schedule) const {
  if (event == Event::start) {
    const PlannedTone& tone = *schedule.planned(cursor.next_serial);
    cursor.in_run = true;
    cursor.current_serial = tone.serial;
    cursor.current_end = tone.end;
    ++cursor.next_serial;
    return tone.start;
  }
  cursor.in_run = false;
  return cursor.current_end;
}

void ToneStream::apply(Event event, ToneSchedule& schedule) {
  if (event == Event::start) {
    const PlannedTone& tone = *schedule.planned(cursor_.next_serial);
    begun_tone_ = true;
    renderer_.change_pitch(tone.start * ratio_, renderer_.half_period_samples(tone.divisor));
  } else {
    renderer_.change_pitch(cursor_.current_end * ratio_, 0);
    sound_end_ = cursor_.current_end + static_cast<double>(latency()) / ratio_;
    // The edge needs latency() samples on either side: with a latency of 16, an end at index 200
    // has settled at 201 + 32 = 233.
    settled_at_ = index_of(cursor_.current_end) + 1 + 2 * latency();
  }
  // pass comes last because it moves the cursor on, and the lines above read the event's tone
  // through it.
  schedule.forget_before(pass(event, cursor_, schedule));
}

std::size_t ToneStream::render(float* out, std::size_t frames, ToneSchedule& schedule,
                               double silence_limit) {
  std::size_t done = 0;
  for (;;) {
    const Next next = next_step(cursor_, schedule, position(), silence_limit);
    // Passing an event gives no samples, so the step is worked out afresh. Standing before the
    // check for a full buffer, this also applies an event that is due right at the buffer's end.
    if (next.event != Event::none && position() >= next.limit) {
      apply(next.event, schedule);
      continue;
    }
    if (done == frames || position() >= next.limit) return done;
    const auto chunk =
        std::min<std::size_t>(frames - done, static_cast<std::size_t>(next.limit - position()));
    renderer_.render(out + done, chunk);
    done += chunk;
  }
}

std::size_t ToneStream::renderable(const ToneSchedule& schedule, double silence_limit,
                                   std::size_t cap) const {
  Cursor cursor = cursor_;
  std::int64_t position = this->position();
  const std::int64_t end = position + static_cast<std::int64_t>(cap);
  while (position < end) {
    const Next next = next_step(cursor, schedule, position, silence_limit);
    if (next.event != Event::none && position >= next.limit) {
      pass(next.event, cursor, schedule);
      continue;
    }
    if (position >= next.limit) break;
    position = std::min(end, next.limit);
  }
  return static_cast<std::size_t>(position - this->position());
}

void ToneStream::cut(const ToneSchedule& schedule) {
  renderer_.cut();
  cursor_.in_run = false;
  // What is planned now was queued after the silence (which clears the plan).
  cursor_.next_serial =
      schedule.plan().empty() ? schedule.next_serial() : schedule.plan().front().serial;
  settled_at_ = position();
  begun_tone_ = false;
}

void ToneStream::begin_at(const PlannedTone& tone, const ToneSchedule& schedule,
                          std::int64_t lead_in) {
  // cut must come first: it points the cursor at the front of the plan, which the tone's own
  // serial then replaces.
  cut(schedule);
  cursor_.next_serial = tone.serial;
  renderer_.restart_at(index_of(tone.start) - lead_in);
  settled_at_ = position();
  // Not heard before this tone's end, whatever the stream before it played.
  sound_end_ = tone.end + static_cast<double>(latency()) / ratio_;
}

void ToneStream::begin_silent_at(double m, const ToneSchedule& schedule) {
  cut(schedule);
  move_silence_to(m);
}

void ToneStream::move_silence_to(double m) {
  if (!can_move_silence()) return;
  renderer_.restart_at(index_of(m));
  settled_at_ = position();
}

void ToneStream::skip_to(double m, ToneSchedule& schedule) {
  const std::int64_t target = index_of(m);
  while (position() < target) {
    const PlannedTone* next = schedule.planned(cursor_.next_serial);
    const bool quiet = !cursor_.in_run && position() >= settled_at_;
    // A tone starting exactly at the target does not prevent the jump, as its start event is
    // passed only one sample later.
    if (quiet && (next == nullptr || index_of(next->start) >= target)) {
      renderer_.skip_silence(target - position());
      return;
    }
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(target - position(), static_cast<std::int64_t>(scratch_frames)));
    // No samples means the stream is held at a tone's end or before a held tone; it then stays
    // short of the target instead of looping forever.
    if (render(scratch_.data(), want, schedule, m) == 0) return;
  }
}

std::optional<double> ToneStream::held_at(const ToneSchedule& schedule) const {
  // The silence limit does not matter here, because next_step ignores it during a run. The end is
  // given as soon as the last known tone sounds, even before the stream reaches it.
  const Next next = next_step(cursor_, schedule, position(), 0);
  if (!cursor_.in_run || next.event != Event::none) return std::nullopt;
  return cursor_.current_end;
}

}  // namespace zolt
