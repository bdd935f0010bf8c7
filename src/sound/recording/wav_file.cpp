#include "sound/recording/wav_file.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace zolt {
namespace {

// The layout of the header: RIFF/RF64 at 0, the JUNK chunk that may become ds64 at 12,
// fmt at 48, the data chunk's header at 72.
constexpr std::uint64_t riff_size_at = 4;
constexpr std::uint64_t junk_at = 12;
constexpr std::uint64_t ds64_riff_size_at = 20;  // then the data size, the sample count
constexpr std::uint32_t ds64_body_bytes = 28;    // three 64-bit sizes and a table length
constexpr std::uint64_t data_size_at = 76;
constexpr std::uint32_t unknown_size = 0xFFFFFFFFu;

void put(std::vector<unsigned char>& bytes, const char* id) {
  bytes.insert(bytes.end(), id, id + 4);
}

void put(std::vector<unsigned char>& bytes, std::uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

std::vector<unsigned char> little_endian(std::uint64_t value, int size) {
  std::vector<unsigned char> bytes;
  put(bytes, value, size);
  return bytes;
}

std::vector<unsigned char> empty_header(int rate_hz, bool sizes_unknown) {
  const auto rate = static_cast<std::uint32_t>(rate_hz);
  std::vector<unsigned char> h;
  put(h, "RIFF");
  put(h, sizes_unknown ? unknown_size : WavFile::header_bytes - 8, 4);
  put(h, "WAVE");
  put(h, "JUNK");
  put(h, ds64_body_bytes, 4);
  h.resize(h.size() + ds64_body_bytes, 0);
  put(h, "fmt ");
  put(h, 16, 4);
  put(h, 1, 2);  // PCM
  put(h, 1, 2);  // mono
  put(h, rate, 4);
  put(h, rate * 2, 4);  // bytes a second
  put(h, 2, 2);         // bytes a frame
  put(h, 16, 2);        // bits a sample
  put(h, "data");
  put(h, sizes_unknown ? unknown_size : 0, 4);
  return h;
}

}  // namespace

WavFile::WavFile(const std::string& path, int rate_hz, std::uint64_t rf64_past, WavWrites writes)
    : path_(path),
      stream_(path == wav_standard_output),
      rf64_past_(rf64_past),
      writes_(std::move(writes)) {
  fd_ = stream_ ? STDOUT_FILENO
                : ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd_ < 0) throw WavFileFailure("cannot write " + path + ": " + std::strerror(errno), errno);
  const std::vector<unsigned char> header = empty_header(rate_hz, stream_);
  write_at(0, header.data(), header.size());
  last_write_ns_ = now_ns();
}

WavFile::~WavFile() {
  try {
    close();
  } catch (const WavFileFailure&) {
    // Unfinished: what could be written has been.
  }
}

void WavFile::close() {
  if (fd_ < 0) return;
  try {
    write_out();
  } catch (const WavFileFailure& e) {
    failure_ = e.what();
  }
  const int result = stream_ ? 0 : ::close(fd_);
  fd_ = -1;
  // A file system that writes at the close (NFS, a full disk behind a cache) tells here.
  if (result != 0)
    throw WavFileFailure("cannot write " + path_ + ": " + std::strerror(errno), errno);
}

std::int64_t WavFile::now_ns() const {
  if (writes_.now_ns) return writes_.now_ns();
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<std::int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

// Standard output is written in order, with write: a pipe has no offsets.
void WavFile::write_at(std::uint64_t offset, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t done =
        stream_ ? ::write(fd_, at, size) : ::pwrite(fd_, at, size, static_cast<off_t>(offset));
    if (done < 0 && errno == EINTR) continue;
    if (done < 0)
      throw WavFileFailure("cannot write " + path_ + ": " + std::strerror(errno), errno);
    at += done;
    offset += static_cast<std::uint64_t>(done);
    size -= static_cast<std::size_t>(done);
  }
}

// Also with nothing to add: what was gathered goes out in time when no more comes.
void WavFile::append(const std::int16_t* samples, std::size_t count) {
  gathered_.reserve(gathered_.size() + count * 2);
  for (std::size_t i = 0; i < count; ++i) put(gathered_, static_cast<std::uint16_t>(samples[i]), 2);
  if (gathered_.empty()) return;
  if (gathered_.size() >= writes_.most_bytes || now_ns() - last_write_ns_ >= writes_.interval_ns)
    write_out();
}

void WavFile::write_out() {
  last_write_ns_ = now_ns();
  if (gathered_.empty()) return;
  write_at(header_bytes + data_bytes_, gathered_.data(), gathered_.size());
  data_bytes_ += gathered_.size();
  gathered_.clear();
  write_sizes();
}

// The sizes are written only once the samples they count are in the file.
void WavFile::write_sizes() {
  if (stream_) return;
  const std::uint64_t riff_size = header_bytes - 8 + data_bytes_;
  if (!rf64_ && riff_size > rf64_past_) become_rf64();
  if (rf64_) {
    std::vector<unsigned char> sizes = little_endian(riff_size, 8);
    for (const std::uint64_t value : {data_bytes_, data_bytes_ / 2}) {
      const std::vector<unsigned char> more = little_endian(value, 8);
      sizes.insert(sizes.end(), more.begin(), more.end());
    }
    write_at(ds64_riff_size_at, sizes.data(), sizes.size());
    return;
  }
  write_at(riff_size_at, little_endian(riff_size, 4).data(), 4);
  write_at(data_size_at, little_endian(data_bytes_, 4).data(), 4);
}

// In an order that leaves a readable file between any two writes: the ds64 chunk filled
// in while it is still JUNK (ignored), then named, then the file named RF64 (whose
// readers take the sizes from ds64), then the 32-bit sizes marked as kept there.
void WavFile::become_rf64() {
  rf64_ = true;
  std::vector<unsigned char> body;
  put(body, header_bytes - 8 + data_bytes_, 8);
  put(body, data_bytes_, 8);
  put(body, data_bytes_ / 2, 8);
  put(body, 0, 4);  // no table of other chunks' sizes
  write_at(junk_at + 8, body.data(), body.size());
  write_at(junk_at, "ds64", 4);
  write_at(0, "RF64", 4);
  write_at(riff_size_at, little_endian(unknown_size, 4).data(), 4);
  write_at(data_size_at, little_endian(unknown_size, 4).data(), 4);
}

}  // namespace zolt
