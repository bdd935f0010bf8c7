/*
 * Checks word for word the notice that sound_notice makes from a record of what happened to the
 * sound, with an empty text where there is nothing to tell.
 */
#include "sound/player/sound_notice.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

// The last two arguments default to no loss, so only a case about sound lost for a while has to
// give them.
SoundHistory history(const char* open_failure, bool opened, const char* left_reason,
                     std::int64_t lost_ns = 0, const char* lost_reason = "") {
  return {.open_failure = open_failure,
          .ever_opened = opened,
          .left_reason = left_reason,
          .lost_ns = lost_ns,
          .lost_reason = lost_reason};
}

// What the notice at the end says, from what happened to the sound.
TEST(SoundNotice, SaysWhatHappenedToTheSound) {
  struct Case {
    const char* what;
    SoundHistory history;
    const char* notice;
  };
  // The reason goes into the brackets unchanged, and a loss is given in seconds to one decimal:
  // 5'040'000'000 ns reads 5.0 s. The last row shows that a failed opening alone gives no notice
  // once a device has opened.
  const Case cases[] = {
      {"the sound worked", history("", true, ""), ""},
      {"no device ever opened",
       history("device default: cannot open: No such file or directory", false, ""),
       "zolt: No sound could be played: the sound device could not be opened (device default: "
       "cannot open: No such file or directory). The tones were timed in silence."},
      {"a device that failed and never came back",
       history("", true, "the device stopped taking sound"),
       "zolt: The sound stopped: the sound device failed (the device stopped taking sound). The "
       "tones went on being timed in silence."},
      {"sound lost for a while and back",
       history("", true, "", 5'040'000'000, "the device stopped taking sound"),
       "zolt: The sound was lost for 5.0 s (the device stopped taking sound) and came back."},
      {"an opening that failed first, then a device that worked", history("busy", true, ""), ""},
  };
  for (const Case& c : cases) EXPECT_EQ(sound_notice(c.history), c.notice) << c.what;
}

}  // namespace
}  // namespace zolt
