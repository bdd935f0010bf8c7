#include "sound/timeline/tone_plan.h"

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

}  // namespace zolt
