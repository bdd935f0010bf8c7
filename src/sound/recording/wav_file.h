#pragma once
// A WAV file of 16-bit mono PCM that grows as samples are appended, and that is a whole,
// readable file at every moment: the samples are written first, then the sizes in the
// header, each with one write at its fixed offset. Appends are gathered in memory and
// written out together once `WavWrites::interval_ns` has passed since the last write out
// (half a second by default) or once a megabyte is gathered, and at close: a program
// killed at any moment leaves a file that holds every sample appended up to half a
// second before its last append (the kernel keeps what a finished write gave it; a power
// cut may lose what it had not yet stored), in three writes a half second at most.
//
// The header leaves room for RF64's ds64 chunk (a JUNK chunk of its size): once the RIFF
// size no longer fits in 32 bits, the file becomes RF64, its sizes kept in ds64.
//
// Written to standard output (the name "-", for a pipe), the header's RIFF and data
// sizes are 0xFFFFFFFF, the usual mark of a size not known, and only samples follow: a
// pipe cannot go back to the header, nor become RF64 past 4 GiB.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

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

// The name that writes the file to standard output.
inline constexpr char wav_standard_output[] = "-";

// When gathered appends are written out: `interval_ns` after the last write out (0: at
// every append), or once `most_bytes` are gathered. `now_ns` tells the time (null: the
// monotonic clock).
struct WavWrites {
  std::int64_t interval_ns = 500'000'000;
  std::size_t most_bytes = 1 << 20;
  std::function<std::int64_t()> now_ns;
};

class WavFile {
 public:
  // The largest RIFF size a plain WAV header holds.
  static constexpr std::uint64_t largest_riff_size = 0xFFFFFFFFu;
  // Where the header ends and the samples begin.
  static constexpr std::size_t header_bytes = 80;

  // Creates (or empties) `path` and writes the header of an empty file. `rf64_past`: the
  // RIFF size past which the file becomes RF64 (smaller in tests). Throws WavFileFailure.
  WavFile(const std::string& path, int rate_hz, std::uint64_t rf64_past = largest_riff_size,
          WavWrites writes = {});
  ~WavFile();
  WavFile(const WavFile&) = delete;
  WavFile& operator=(const WavFile&) = delete;

  // Appends the samples (none: only the look at the time); once it is time (WavWrites),
  // writes every gathered one out and brings the header's sizes up to them. The writer
  // calls it at every look, so that what it gathered goes out in time. Throws
  // WavFileFailure.
  void append(const std::int16_t* samples, std::size_t count);
  // Writes every gathered sample out, and the sizes. Throws WavFileFailure.
  void write_out();
  // Writes out what is gathered (a failure is kept for failure()) and closes the file
  // (also done by the destructor, which keeps quiet of a failure); nothing may be
  // appended after it. Standard output stays open. Throws WavFileFailure when the close
  // fails.
  void close();
  // Why the last write out at close failed; empty when it did not.
  const std::string& failure() const { return failure_; }

  const std::string& path() const { return path_; }
  // The samples appended, gathered ones included.
  std::uint64_t samples_written() const { return (data_bytes_ + gathered_.size()) / 2; }
  bool rf64() const { return rf64_; }
  bool to_standard_output() const { return stream_; }

 private:
  void write_at(std::uint64_t offset, const void* bytes, std::size_t size);
  void write_sizes();
  void become_rf64();
  std::int64_t now_ns() const;

  std::string path_;
  int fd_ = -1;
  bool stream_ = false;
  std::uint64_t rf64_past_;
  WavWrites writes_;
  std::uint64_t data_bytes_ = 0;  // written out
  std::vector<unsigned char> gathered_;
  std::int64_t last_write_ns_ = 0;
  bool rf64_ = false;
  std::string failure_;
};

}  // namespace zolt
