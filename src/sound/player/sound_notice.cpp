/*
 * Picks one closing sentence from the recorded history, the gravest outcome first: never opened,
 * then left for good, then lost for a while.
 */
#include "sound/player/sound_notice.h"

#include <cstdio>

namespace zolt {

std::string sound_notice(const SoundHistory& history) {
  if (!history.ever_opened && !history.open_failure.empty())
    return "zolt: No sound could be played: the sound device could not be opened (" +
           history.open_failure + "). The tones were timed in silence.";
  // Tested before lost_ns, so earlier losses go unmentioned once the device was left.
  if (!history.left_reason.empty())
    return "zolt: The sound stopped: the sound device failed (" + history.left_reason +
           "). The tones went on being timed in silence.";
  if (history.lost_ns > 0) {
    char seconds[32];
    // Rounded to tenths: 1,540,000,000 ns reads "1.5".
    std::snprintf(seconds, sizeof seconds, "%.1f", static_cast<double>(history.lost_ns) / 1e9);
    return std::string("zolt: The sound was lost for ") + seconds + " s (" + history.lost_reason +
           ") and came back.";
  }
  return "";
}

}  // namespace zolt
