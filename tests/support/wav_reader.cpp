/*
 * Loads a whole WAV file into memory and walks its chunks until the sound data, which it decodes
 * to floats, keeping the first channel of each frame. The format chunk must come before the data
 * chunk, because the data is decoded as soon as it is met and ends the walk. Failures are thrown
 * as std::runtime_error with the path in the message.
 */
#include "support/wav_reader.h"

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace zolt::testing {
namespace {

constexpr std::uint16_t format_pcm = 1;
constexpr std::uint16_t format_float = 3;
constexpr std::uint16_t format_extensible = 0xFFFE;

std::uint32_t little_endian(const unsigned char* bytes, int count) {
  std::uint32_t value = 0;
  // Goes from the last byte down, so 0x34 0x12 gives 0x1234; count may be at most 4.
  for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
  return value;
}

float sample_at(const unsigned char* bytes, std::uint16_t format, int bits) {
  if (format == format_float && bits == 64) {
    double value;
    // Copied because the bytes may not be aligned for a double; the host is taken to be
    // little-endian.
    std::memcpy(&value, bytes, sizeof value);
    return static_cast<float>(value);
  }
  // The width must be 32 here, which read_wav checks before it calls.
  if (format == format_float) {
    float value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  }
  const std::uint32_t raw = little_endian(bytes, bits / 8);
  const int shift = 32 - bits;
  // Moving the sample to the top of the word and back extends its sign: 16-bit 0x8000 becomes
  // -32768 and so -1.0, and 0x4000 becomes 0.5.
  const auto value = static_cast<std::int32_t>(raw << shift) >> shift;
  return static_cast<float>(value / static_cast<double>(1u << (bits - 1)));
}

}  // namespace

WavSound read_wav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot open " + path);
  const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 ||
      std::memcmp(file.data() + 8, "WAVE", 4) != 0)
    throw std::runtime_error(path + " is not a WAV file");

  WavSound sound;
  std::uint16_t format = 0;
  int bits = 0;
  std::size_t at = 12;
  while (at + 8 <= file.size()) {
    const unsigned char* chunk = file.data() + at;
    std::size_t size = little_endian(chunk + 4, 4);
    const std::size_t body = at + 8;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && body + 16 <= file.size()) {
      format = static_cast<std::uint16_t>(little_endian(file.data() + body, 2));
      sound.channels = static_cast<int>(little_endian(file.data() + body + 2, 2));
      sound.rate_hz = static_cast<int>(little_endian(file.data() + body + 4, 4));
      bits = static_cast<int>(little_endian(file.data() + body + 14, 2));
      // The extensible format keeps its real code in the first two bytes of the subformat field,
      // 24 bytes into the chunk.
      if (format == format_extensible && body + 26 <= file.size())
        format = static_cast<std::uint16_t>(little_endian(file.data() + body + 24, 2));
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      sound.declared_data_bytes = size;
      // Counts everything up to the end of the file, including any chunks after the data.
      sound.data_bytes = file.size() - body;
      sound.bits = bits;
      sound.float_samples = format == format_float;
      // A size that was never filled in, or that runs past the end, means the rest of the file:
      // 2000 declared with 1000 left reads 1000.
      if (size == 0 || size == 0xFFFFFFFF || body + size > file.size()) size = file.size() - body;
      const bool known = (format == format_pcm && (bits == 16 || bits == 24 || bits == 32)) ||
                         (format == format_float && (bits == 32 || bits == 64));
      // Data met before any format chunk ends here as well, since format is still 0.
      if (!known || sound.channels < 1) throw std::runtime_error(path + ": unknown sample format");
      const std::size_t frame_bytes = static_cast<std::size_t>(bits / 8 * sound.channels);
      // A frame cut short at the end is dropped: 10 bytes of 4-byte frames give 2 samples.
      for (std::size_t frame = 0; (frame + 1) * frame_bytes <= size; ++frame)
        sound.samples.push_back(sample_at(file.data() + body + frame * frame_bytes, format, bits));
      return sound;
    }
    // Chunks are padded to an even length, so a size of 5 takes up 6 bytes.
    at = body + size + (size & 1);
  }
  throw std::runtime_error(path + " has no sound data");
}

}  // namespace zolt::testing
