/*
 * Reads and measures the whole recording afresh on each poll, until the wanted tone has an end
 * with enough recorded sound after it. The timeout is checked between polls, so a measurement
 * under way is finished first.
 */
#include "support/recording_wait.h"

#include <stdexcept>
#include <thread>
#include <vector>

#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt::testing {

bool wait_until_heard(const std::string& wav, std::size_t count,
                      std::chrono::milliseconds timeout) {
  constexpr double silence_after_seconds = 0.1;
  constexpr auto poll_interval = std::chrono::milliseconds(25);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    try {
      const WavSound sound = read_wav(wav);
      const std::vector<MeasuredTone> tones = measure_tones(sound.samples, sound.rate_hz);
      const double recorded_seconds = static_cast<double>(sound.samples.size()) / sound.rate_hz;
      if (tones.size() >= count) {
        const MeasuredTone& last = tones[count - 1];
        // A tone still sounding would seem to end where the file does, hence the margin: one that
        // starts at 1.0 s and lasts 0.5 s counts once more than 1.6 s are recorded.
        if (last.start_seconds + last.length_seconds + silence_after_seconds < recorded_seconds) {
          return true;
        }
      }
    } catch (const std::runtime_error&) {
      // The recorder has not written the file's header yet.
    }
    std::this_thread::sleep_for(poll_interval);
  }
  return false;
}

}  // namespace zolt::testing
