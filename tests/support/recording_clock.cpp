/*
 * A polling thread looks at the WAV file about every half millisecond and notes each new size as a
 * clock reading paired with a frame count. time_of() searches those notes under the same mutex, so
 * it can be asked while the watch still runs. Stopping joins the thread but keeps the notes, which
 * stay readable until the object goes.
 */
#include "support/recording_clock.h"

#include <sys/stat.h>
#include <time.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "sound/wake_signal.h"

namespace zolt::testing {
namespace {

// Where the data chunk's samples begin, once the header is all there; 0 before.
std::size_t data_offset(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> head(1024);
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  const auto got = static_cast<std::size_t>(in.gcount());
  // Chunks start after the 12-byte RIFF header, and an odd-sized one is padded to an even length.
  // With a 16-byte format chunk the walk goes from 12 to 36; if "data" stands there, the samples
  // begin at 44.
  for (std::size_t at = 12; at + 8 <= got;) {
    const auto* chunk = reinterpret_cast<const unsigned char*>(head.data() + at);
    const std::size_t size =
        chunk[4] | chunk[5] << 8 | chunk[6] << 16 | std::size_t{chunk[7]} << 24;
    if (std::memcmp(chunk, "data", 4) == 0) return at + 8;
    at += 8 + size + (size & 1);
  }
  return 0;
}

}  // namespace

RecordingClock::RecordingClock(std::string wav_path, int rate_hz, int frame_bytes)
    : path_(std::move(wav_path)), rate_hz_(rate_hz), frame_bytes_(frame_bytes) {
  thread_ = std::thread([this] { watch(); });
}

RecordingClock::~RecordingClock() {
  stop();
}

void RecordingClock::stop() {
  stopping_ = true;
  if (thread_.joinable()) thread_.join();
}

std::int64_t RecordingClock::time_of(double seconds) const {
  // The looks that saw the frame arrive, within the next 0.3 s of sound.
  const double frame = seconds * rate_hz_;
  const double window = 0.3 * rate_hz_;
  std::lock_guard lock(mutex_);
  std::int64_t best = -1;
  for (const Look& look : looks_) {
    const auto frames = static_cast<double>(look.frames);
    // At 48000 Hz, second 1.0 is frame 48000 and the window 14400, so looks at 48000 to 62400
    // frames count. One that saw 52800 places the frame 0.1 s before its own time.
    if (frames < frame || frames > frame + window) continue;
    const auto at = look.seen_ns - static_cast<std::int64_t>((frames - frame) * 1e9 / rate_hz_);
    // Late delivery can only push an estimate back, so the smallest is the closest.
    if (best < 0 || at < best) best = at;
  }
  return best;
}

void RecordingClock::watch() {
  std::size_t offset = 0;
  off_t last_size = -1;
  while (!stopping_) {
    struct stat info {};
    const std::int64_t seen_ns = monotonic_ns();
    if (stat(path_.c_str(), &info) == 0) {
      // Tried again on each look until the header is complete, then kept.
      if (offset == 0) offset = data_offset(path_);
      // The same size seen later could only give a later estimate, so it is not noted.
      if (offset != 0 && info.st_size != last_size &&
          static_cast<std::size_t>(info.st_size) > offset) {
        last_size = info.st_size;
        const auto frames = (static_cast<std::size_t>(info.st_size) - offset) /
                            static_cast<std::size_t>(frame_bytes_);
        std::lock_guard lock(mutex_);
        looks_.push_back({seen_ns, frames});
      }
    }
    const timespec pause{0, 500000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace zolt::testing
