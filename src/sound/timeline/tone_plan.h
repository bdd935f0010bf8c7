#pragma once
// The plan of the sound: every tone queued and not yet done with, with where it begins and
// ends on the model's samples. The timeline keeps it; the player renders from a copy taken
// under the lock, so that rendering needs no lock.

#include <cstdint>
#include <vector>

namespace zolt {

// A tone as it will sound: from `start` to `end` (exact sample positions of the model).
struct PlannedTone {
  std::uint64_t serial = 0;  // counts every tone queued
  double start = 0;
  double end = 0;
  std::uint16_t divisor = 0;
  bool starts_run = false;  // the device was off when it was queued
  bool ends_run = false;    // the device goes off at its end (set once that is known)
};

// A change of the timeline's plan, as it happens. A plan of one's own that makes every
// change in order holds every tone, whatever the player forgets from the timeline's.
struct PlanChange {
  enum class Kind : std::uint8_t {
    planned,    // `tone` queued, as the schedule laid it out
    run_ended,  // the device went off by itself at the end of the tone of `tone.serial`
    cut,        // silence_tones at M = `m`
  };
  Kind kind = Kind::planned;
  PlannedTone tone;
  double m = 0;

  static PlanChange planned_tone(const PlannedTone& tone) {
    return {.kind = Kind::planned, .tone = tone, .m = 0};
  }
  static PlanChange run_ended_with(std::uint64_t serial) {
    PlanChange change{.kind = Kind::run_ended, .tone = {}, .m = 0};
    change.tone.serial = serial;
    return change;
  }
  static PlanChange cut_at(double m) { return {.kind = Kind::cut, .tone = {}, .m = m}; }
};

// Tones oldest first. Serials rise, but not always by one: silence_tones takes back the
// tones it cut off before they began.
struct TonePlan {
  std::vector<PlannedTone> tones;

  // The tone of `serial`, or null.
  const PlannedTone* find(std::uint64_t serial) const;
  // The first tone whose serial is `serial` or later, or null.
  const PlannedTone* first_from(std::uint64_t serial) const;
  bool empty() const { return tones.empty(); }
  // silence_tones at model position `m`: the tone sounding at `m` ends there and the device
  // goes off; the tones that had not begun by `m` are taken back.
  void cut_at(double m);
  // Makes `change` to this plan.
  void apply(const PlanChange& change);
};

}  // namespace zolt
