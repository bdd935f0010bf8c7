#pragma once
// Reads a WAV file (16, 24 or 32-bit integer PCM, or 32 or 64-bit float, plain or extensible
// format) into one channel of float samples in -1 to 1.

#include <string>
#include <vector>

namespace zolt::testing {

struct WavSound {
  int rate_hz = 0;
  int channels = 0;
  // The first channel; a data chunk whose size field was never filled in (a recorder
  // that was stopped) is read to the end of the file.
  std::vector<float> samples;
};

// Throws std::runtime_error when the file cannot be read or is not a WAV file it knows.
WavSound read_wav(const std::string& path);

}  // namespace zolt::testing
