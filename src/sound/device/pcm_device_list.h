#pragma once
// The ALSA devices a tone can be played to, as ALSA's hints name and describe them: the
// names that -D takes.

#include <string>
#include <vector>

namespace zolt {

struct PcmDevice {
  std::string name;
  // One or more lines, as the hint gives it; may be empty.
  std::string description;
};

// Every PCM that plays (or that says nothing of its direction), in ALSA's order.
std::vector<PcmDevice> playback_devices();

// The list in the form of aplay -L: each name on a line, each line of its description
// below it indented by four blanks.
std::string device_list_text(const std::vector<PcmDevice>& devices);

}  // namespace zolt
