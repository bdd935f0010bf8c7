/*
 * Walks a tone plan and drives one SquareRenderer with it. next_step names the coming event and
 * the sample index it waits for; render fills samples up to that index, then apply changes the
 * pitch and pass moves the cursor. renderable runs the same next_step and pass on a copy of the
 * cursor, so a change to how events are chosen belongs in those two. Methods that cut the renderer
 * or move it back also adjust settled_at_, since quiet() compares it with the position.
 */
#include "sound/render/tone_stream.h"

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

std::int64_t ToneStream::index_of(double model_position) const {
  return static_cast<std::int64_t>(std::floor(model_position * ratio_));
}

double ToneStream::current_end(const Cursor& cursor, const TonePlan& plan) const {
  const PlannedTone* current = plan.find(cursor.current_serial);
  // A tone that silence_tones took back after it had begun here ends where the stream is.
  return current != nullptr ? current->end : static_cast<double>(position()) / ratio_;
}

// Samples up to a pitch change's exact position do not depend on the pitch after it: an
// event at x is passed once the samples up to floor(x) have been rendered.
ToneStream::Next ToneStream::next_step(const Cursor& cursor, const TonePlan& plan,
                                       std::int64_t position, Limits limits) const {
  const PlannedTone* next = plan.first_from(cursor.next_serial);
  if (cursor.in_run) {
    const PlannedTone* current = plan.find(cursor.current_serial);
    const double end = current_end(cursor, plan);
    // Only a tone that joins the run may follow directly; one that starts a new run has to wait
    // until off has been passed. An event at stream position 100.5 gets limit 101, so sample 100
    // is still rendered before the change.
    if (next != nullptr && !next->starts_run && current != nullptr)
      return {Event::start, index_of(next->start) + 1};
    if (current == nullptr || current->ends_run) return {Event::off, index_of(end) + 1};
    // Held: the model may still join a tone to this one.
    return {Event::none, index_of(end) + 1};
  }
  if (next != nullptr) return {Event::start, index_of(next->start) + 1};
  // The max keeps the limit from falling behind a stream that already stands past the silence
  // limit.
  return {Event::none, std::max(index_of(limits.silence), position)};
}

void ToneStream::pass(Event event, Cursor& cursor, const TonePlan& plan) const {
  if (event == Event::start) {
    const PlannedTone& tone = *plan.first_from(cursor.next_serial);
    cursor.in_run = true;
    cursor.current_serial = tone.serial;
    cursor.next_serial = tone.serial + 1;
    return;
  }
  // current_serial keeps its old value here, so it means something only while in_run is true.
  cursor.in_run = false;
}

void ToneStream::apply(Event event, const TonePlan& plan) {
  // An event is passed once the sample before its position has been rendered; a later
  // one (a tone taken back after it began here, a start the stream came late to) happens
  // where the stream is.
  const auto here = static_cast<double>(position() - 1);
  if (event == Event::start) {
    const PlannedTone& tone = *plan.first_from(cursor_.next_serial);
    if (!tone.starts_run && cursor_.in_run) last_join_ = index_of(tone.start);
    renderer_.change_pitch(std::max(tone.start * ratio_, here),
                           renderer_.half_period_samples(tone.divisor));
    done_with_ = std::max(done_with_, tone.start);
  } else {
    const double end = current_end(cursor_, plan);
    const double at = std::max(end * ratio_, here);
    renderer_.change_pitch(at, 0);
    sound_end_ = (at + static_cast<double>(latency())) / ratio_;
    settled_at_ = static_cast<std::int64_t>(std::floor(at)) + 1 + 2 * latency();
    done_with_ = std::max(done_with_, end);
  }
  // The cursor moves last, because the lookups above need it as it stood before the event.
  pass(event, cursor_, plan);
}

std::size_t ToneStream::render(float* out, std::size_t frames, const TonePlan& plan,
                               Limits limits) {
  std::size_t done = 0;
  const std::int64_t sound_limit = index_of(limits.sound);
  for (;;) {
    const Next next = next_step(cursor_, plan, position(), limits);
    // Events that are due go before the check for a full buffer, so several can pass at one
    // position, and a call for 0 frames still applies them.
    if (next.event != Event::none && position() >= next.limit) {
      apply(next.event, plan);
      continue;
    }
    // While a tone is held at its end, this limit is reached without an event, and the call
    // returns short until the plan says more.
    const std::int64_t limit = std::min(next.limit, sound_limit);
    if (done == frames || position() >= limit) return done;
    const auto chunk =
        std::min<std::size_t>(frames - done, static_cast<std::size_t>(limit - position()));
    renderer_.render(out + done, chunk);
    done += chunk;
  }
}

std::size_t ToneStream::renderable(const TonePlan& plan, Limits limits, std::size_t cap) const {
  Cursor cursor = cursor_;
  std::int64_t position = this->position();
  const std::int64_t end =
      std::min(position + static_cast<std::int64_t>(cap), index_of(limits.sound));
  while (position < end) {
    const Next next = next_step(cursor, plan, position, limits);
    if (next.event != Event::none && position >= next.limit) {
      pass(next.event, cursor, plan);
      continue;
    }
    if (position >= next.limit) break;
    position = std::min(end, next.limit);
  }
  return static_cast<std::size_t>(std::max<std::int64_t>(position - this->position(), 0));
}

void ToneStream::begin_at(double m, std::uint64_t next_serial) {
  // The cut comes before the move: ring slots go by index alone, so leftover steps would sound at
  // the new position.
  renderer_.cut();
  renderer_.restart_at(index_of(m));
  settled_at_ = position();
  cursor_.in_run = false;
  cursor_.next_serial = next_serial;
}

void ToneStream::skip_to(double m, const TonePlan& plan) {
  const std::int64_t target = index_of(m);
  while (position() < target) {
    const PlannedTone* next = plan.first_from(cursor_.next_serial);
    // The jump is allowed only when no tone begins before the target. Otherwise the samples are
    // rendered into scratch_ and thrown away, which brings the wave and the cursor along as if
    // they had been played.
    if (quiet() && (next == nullptr || index_of(next->start) >= target)) {
      renderer_.skip_silence(target - position());
      return;
    }
    const auto want = static_cast<std::size_t>(
        std::min<std::int64_t>(target - position(), static_cast<std::int64_t>(scratch_frames)));
    // A result of 0 means the stream is held at the end of a tone the plan has left open; another
    // round would loop forever.
    if (render(scratch_.data(), want, plan, {.silence = m, .sound = m}) == 0) return;
  }
}

std::int64_t ToneStream::leave_out_silence(std::int64_t frames, const TonePlan& plan,
                                           double until) {
  if (!quiet()) return 0;
  double limit = until;
  if (const PlannedTone* next = plan.first_from(cursor_.next_serial))
    limit = std::min(limit, next->start);
  // With 500 frames asked for at position 1000 and a tone at index 1200, the stream moves 200 and
  // still meets the tone's start.
  const std::int64_t moved = std::min(frames, index_of(limit) - position());
  if (moved <= 0) return 0;
  renderer_.skip_silence(moved);
  return moved;
}

std::int64_t ToneStream::cut_back_to(double m) {
  // The output runs latency() behind the positions: the sample after the cut shows M.
  const std::int64_t back = position() - index_of(m) - latency();
  // At position 1500, with index_of(m) 1000 and latency 100, the stream resumes at 1100 and 400 is
  // returned. A stream no more than latency() past m is left untouched.
  if (back <= 0) return 0;
  renderer_.cut();
  renderer_.restart_at(index_of(m) + latency());
  settled_at_ = position();
  cursor_.in_run = false;
  sound_end_ = m;
  done_with_ = std::max(done_with_, m);
  return back;
}

std::int64_t ToneStream::add_silence(std::int64_t frames) {
  if (!quiet() || frames <= 0) return 0;
  renderer_.restart_at(position() - frames);
  // Pulled back along with the position, or quiet() could turn false and refuse the next call.
  settled_at_ = std::min(settled_at_, position());
  return frames;
}

void ToneStream::begin_again_after(std::int64_t frames, const TonePlan& plan) {
  const std::int64_t at = position();
  const PlannedTone* current = cursor_.in_run ? plan.find(cursor_.current_serial) : nullptr;
  renderer_.cut();
  renderer_.restart_at(at - frames);
  settled_at_ = position();
  if (current != nullptr)
    renderer_.change_pitch(static_cast<double>(at),
                           renderer_.half_period_samples(current->divisor));
  else
    cursor_.in_run = false;
}

std::optional<double> ToneStream::held_at(const TonePlan& plan) const {
  // Empty limits are enough, since next_step reads them only outside a run, a case that returns
  // nullopt below. The end is given even before the stream has reached it.
  const Next next = next_step(cursor_, plan, position(), {});
  if (!cursor_.in_run || next.event != Event::none) return std::nullopt;
  return current_end(cursor_, plan);
}

}  // namespace zolt
