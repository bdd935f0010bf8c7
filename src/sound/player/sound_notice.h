#pragma once
// The closing notice's words: what happened to the sound, said once on standard error
// after the terminal has been given back, beginning "zolt: " as every notice of the
// program does. Empty when the sound worked throughout.

#include <cstdint>
#include <string>

namespace zolt {

struct SoundHistory {
  std::string open_failure;  // why the device could not be opened, before it ever was
  bool ever_opened = false;
  std::string left_reason;   // why the last device was left, while none came back
  std::int64_t lost_ns = 0;  // sound lost and come back, in all
  std::string lost_reason;   // what the first loss was
};

std::string sound_notice(const SoundHistory& history);

}  // namespace zolt
