/*
 * Finds planned tones by serial and edits the plan, either cutting it directly or replaying
 * recorded changes one at a time.
 */
#include "sound/timeline/tone_plan.h"

#include <algorithm>

namespace zolt {

const PlannedTone* TonePlan::find(std::uint64_t serial) const {
  const PlannedTone* tone = first_from(serial);
  return tone != nullptr && tone->serial == serial ? tone : nullptr;
}

const PlannedTone* TonePlan::first_from(std::uint64_t serial) const {
  for (const PlannedTone& tone : tones)
    if (tone.serial >= serial) return &tone;
  return nullptr;
}

// Works from the back because later tones start later, so it can stop at the first that began
// before the cut.
void TonePlan::cut_at(double m) {
  while (!tones.empty() && tones.back().start >= m) tones.pop_back();
  if (!tones.empty()) {
    // A tone already over keeps its end: an end of 500 stays 500 for a cut at 700.
    tones.back().end = std::min(tones.back().end, m);
    tones.back().ends_run = true;
  }
}

void TonePlan::apply(const PlanChange& change) {
  switch (change.kind) {
    case PlanChange::Kind::planned:
      tones.push_back(change.tone);
      return;
    case PlanChange::Kind::run_ended:
      for (PlannedTone& tone : tones)
        if (tone.serial == change.tone.serial) tone.ends_run = true;
      return;
    case PlanChange::Kind::cut:
      cut_at(change.m);
      return;
  }
}

}  // namespace zolt
