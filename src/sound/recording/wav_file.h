#pragma once
// A WAV file of 16-bit mono PCM that grows as samples are appended, and that is a whole,
// readable file after every append: the samples are written first, then the sizes in the
// header, each with one write at its fixed offset. A program killed at any moment leaves
// a file that holds every sample up to its last append (the kernel keeps what a finished
// write gave it; a power cut may lose what it had not yet stored).
//
// The header leaves room for RF64's ds64 chunk (a JUNK chunk of its size): once the RIFF
// size no longer fits in 32 bits, the file becomes RF64, its sizes kept in ds64.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace zolt {

// A write to the file failed; what() names the file and the reason, error_number() is
// the system's.
class WavFileFailure : public std::runtime_error {
 public:
  WavFileFailure(const std::string& what, int error_number)
      : std::runtime_error(what), error_number_(error_number) {}
  int error_number() const { return error_number_; }

 private:
  int error_number_;
};

class WavFile {
 public:
  // The largest RIFF size a plain WAV header holds.
  static constexpr std::uint64_t largest_riff_size = 0xFFFFFFFFu;
  // Where the header ends and the samples begin.
  static constexpr std::size_t header_bytes = 80;

  // Creates (or empties) `path` and writes the header of an empty file. `rf64_past`: the
  // RIFF size past which the file becomes RF64 (smaller in tests). Throws WavFileFailure.
  WavFile(const std::string& path, int rate_hz, std::uint64_t rf64_past = largest_riff_size);
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Appends the samples, then brings the header's sizes up to them. Throws WavFileFailure.
  void append(const std::int16_t* samples, std::size_t count);
  // Closes the file (also done by the destructor, which keeps quiet of a failure);
  // nothing may be appended after it. Throws WavFileFailure when the close fails.
  void close();

  const std::string& path() const { return path_; }
  std::uint64_t samples_written() const { return data_bytes_ / 2; }
  bool rf64() const { return rf64_; }

 private:
  void write_at(std::uint64_t offset, const void* bytes, std::size_t size);
  void write_sizes();
  void become_rf64();

  std::string path_;
  int fd_ = -1;
  std::uint64_t rf64_past_;
  std::uint64_t data_bytes_ = 0;
  bool rf64_ = false;
};

}  // namespace zolt
