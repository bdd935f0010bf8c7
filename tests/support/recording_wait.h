#pragma once
// Waiting on a recording that is still being written.

#include <chrono>
#include <cstddef>
#include <string>

namespace zolt::testing {

// Waits until the recording in `wav` holds `count` tones followed by silence, so that the
// last of them has been heard to its end; false after `timeout`.
bool wait_until_heard(const std::string& wav, std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(15));

}  // namespace zolt::testing
