#pragma once
// Reads a WAV file (16, 24 or 32-bit integer PCM, or 32 or 64-bit float, plain or extensible
// format) into one channel of float samples in -1 to 1.

#include <cstddef>
#include <string>
#include <vector>

namespace zolt::testing {

struct WavSound {
  int rate_hz = 0;
  int channels = 0;
  // What the header says of the samples, and the data chunk's size as its header gives
  // it beside the bytes the file holds after it.
  int bits = 0;
  bool float_samples = false;
  std::size_t declared_data_bytes = 0;
  std::size_t data_bytes = 0;
  // The first channel; a data chunk whose size field was never filled in (a recorder
  // that was stopped) is read to the end of the file.
  std::vector<float> samples;
};

// Throws std::runtime_error when the file cannot be read or is not a WAV file it knows.
WavSound read_wav(const std::string& path);

}  // namespace zolt::testing
