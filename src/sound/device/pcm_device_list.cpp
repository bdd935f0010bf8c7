/*
 * Copies ALSA's playback hints into owned strings, in order, and formats such a list as indented
 * text.
 */
#include "sound/device/pcm_device_list.h"

#include <alsa/asoundlib.h>

#include <cstdlib>
#include <memory>

namespace zolt {
namespace {

// A hint's value, which ALSA hands over as a string the caller frees; empty when absent.
std::string hint_value(const void* hint, const char* id) {
  // The unique_ptr frees ALSA's string once the copy is made, and skips the free when it is null.
  std::unique_ptr<char, decltype(&std::free)> value(snd_device_name_get_hint(hint, id), &std::free);
  return value ? std::string(value.get()) : std::string();
}

}  // namespace

std::vector<PcmDevice> playback_devices() {
  std::vector<PcmDevice> devices;
  void** hints = nullptr;
  // A failed query gives an empty list, the same as finding no devices.
  if (snd_device_name_hint(-1, "pcm", &hints) < 0) return devices;
  for (void** hint = hints; *hint != nullptr; ++hint) {
    // A missing direction means both.
    if (hint_value(*hint, "IOID") == "Input") continue;
    std::string name = hint_value(*hint, "NAME");
    // Without a name there is nothing to open the device by.
    if (name.empty()) continue;
    devices.push_back({std::move(name), hint_value(*hint, "DESC")});
  }
  snd_device_name_free_hint(hints);
  return devices;
}

std::string device_list_text(const std::vector<PcmDevice>& devices) {
  std::string text;
  for (const PcmDevice& device : devices) {
    text += device.name + "\n";
    std::size_t start = 0;
    while (start < device.description.size()) {
      std::size_t end = device.description.find('\n', start);
      if (end == std::string::npos) end = device.description.size();
      text += "    " + device.description.substr(start, end - start) + "\n";
      // Steps past the newline: "a\nb" gives two lines, but "a\n" just one, because start then
      // equals the size.
      start = end + 1;
    }
  }
  return text;
}

}  // namespace zolt
