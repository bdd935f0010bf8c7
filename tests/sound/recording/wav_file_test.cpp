/*
 * Drives WavFile through appends and checks the bytes it leaves, in a temporary folder or in a
 * pipe. The expected samples come from ramp(), and little_endian() picks header fields out of the
 * raw bytes, so the layout is checked apart from the read_wav() helper. The switch to RF64 and the
 * batching of writes are reached with small limits and a clock the test sets, instead of gigabytes
 * and real waiting. The remaining cases are output that cannot be rewritten, and a path that
 * cannot be opened.
 */
#include "sound/recording/wav_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/child_process.h"
#include "support/temp_folder.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

// Builds the number from its last byte down: bytes 10 27 (hex) give 0x27, then 0x2710. The cast to
// unsigned char keeps a byte of 0x80 or more from sign-extending over the bytes already gathered.
// A field past the end makes at() throw. The size may be up to 8.
std::uint64_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

// Neighbouring samples differ by 7, so a lost, repeated or swapped one shows. The values wrap at
// 16 bits: in ramp(30000, 0) sample 4682 would be -32774 and is kept as 32762.
std::vector<std::int16_t> ramp(std::size_t count, int from) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(from - 7 * i);
  return samples;
}

// Written out at every append.
const WavWrites every_append{.interval_ns = 0, .most_bytes = 0, .now_ns = nullptr};

TEST(WavFile, EveryAppendLeavesAWholeFileWithItsSizesRight) {
  testing::TempFolder folder;
  const std::string path = folder / "sitting.wav";
  WavFile file(path, 48000, WavFile::largest_riff_size, every_append);
  std::vector<std::int16_t> all;
  // The empty file first, then appends of one sample, an odd few and many.
  for (const std::size_t count : {0u, 1u, 3u, 5000u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "after " << all.size() << " + " << count);
    // The start moves with the samples already written (-1000, -1000, -999, -996, 4004), so
    // successive appends of sound do not begin alike.
    const std::vector<std::int16_t> more = ramp(count, static_cast<int>(all.size()) - 1000);
    file.append(more.data(), more.size());
    all.insert(all.end(), more.begin(), more.end());
    const std::string bytes = folder.read("sitting.wav");
    ASSERT_EQ(bytes.size(), WavFile::header_bytes + 2 * all.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    // A RIFF size leaves out the 8 bytes of the tag and the size field itself.
    EXPECT_EQ(little_endian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEJUNK");
    // The JUNK chunk holds 28 bytes, from 20 to 47, exactly the room ds64 takes over in an RF64
    // file.
    EXPECT_EQ(little_endian(bytes, 16, 4), 28u);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(little_endian(bytes, 52, 4), 16u);
    EXPECT_EQ(little_endian(bytes, 56, 2), 1u);  // PCM
    EXPECT_EQ(little_endian(bytes, 58, 2), 1u);  // mono
    EXPECT_EQ(little_endian(bytes, 60, 4), 48000u);
    // Bytes per second: 48000 samples of 2 bytes.
    EXPECT_EQ(little_endian(bytes, 64, 4), 96000u);
    EXPECT_EQ(little_endian(bytes, 68, 2), 2u);
    EXPECT_EQ(little_endian(bytes, 70, 2), 16u);
    EXPECT_EQ(bytes.substr(72, 4), "data");
    EXPECT_EQ(little_endian(bytes, 76, 4), 2 * all.size());
    const testing::WavSound sound = testing::read_wav(path);
    EXPECT_EQ(sound.rate_hz, 48000);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_EQ(sound.bits, 16);
    ASSERT_EQ(sound.samples.size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i)
      ASSERT_EQ(sound.samples[i], static_cast<float>(all[i]) / 32768.0f) << i;
  }
  EXPECT_EQ(file.samples_written(), all.size());
  EXPECT_FALSE(file.rf64());
}

// With the switch brought down from 4 GiB to a few hundred bytes: the RIFF sizes up to it,
// then RF64 with the sizes in ds64 and the 32-bit ones marked as kept there.
TEST(WavFile, BecomesRf64OnceTheRiffSizeOutgrowsItsLimit) {
  testing::TempFolder folder;
  const std::string path = folder / "long.wav";
  // The RIFF size is 72 + 2 * samples here: 272, 292 and 294 after the first three appends, then
  // 1294 after the fourth, the only one over the limit.
  constexpr std::uint64_t limit = 300;
  WavFile file(path, 48000, limit, every_append);
  std::uint64_t samples = 0;
  for (const std::size_t count : {100u, 10u, 1u, 500u}) {
    const std::vector<std::int16_t> more = ramp(count, 5);
    file.append(more.data(), more.size());
    samples += count;
    SCOPED_TRACE(::testing::Message() << samples << " samples");
    const std::string bytes = folder.read("long.wav");
    const std::uint64_t riff_size = bytes.size() - 8;
    ASSERT_EQ(riff_size, WavFile::header_bytes - 8 + 2 * samples);
    if (riff_size <= limit) {
      EXPECT_FALSE(file.rf64());
      EXPECT_EQ(bytes.substr(0, 4), "RIFF");
      EXPECT_EQ(bytes.substr(12, 4), "JUNK");
      EXPECT_EQ(little_endian(bytes, 4, 4), riff_size);
      EXPECT_EQ(little_endian(bytes, 76, 4), 2 * samples);
      continue;
    }
    // ds64 takes the place of JUNK at the same length, so "fmt ", "data" and the samples stay at
    // their offsets.
    EXPECT_TRUE(file.rf64());
    EXPECT_EQ(bytes.substr(0, 4), "RF64");
    EXPECT_EQ(little_endian(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEds64");
    EXPECT_EQ(little_endian(bytes, 16, 4), 28u);
    EXPECT_EQ(little_endian(bytes, 20, 8), riff_size);
    EXPECT_EQ(little_endian(bytes, 28, 8), 2 * samples);
    EXPECT_EQ(little_endian(bytes, 36, 8), samples);
    // The length of ds64's table of further chunk sizes, which is empty.
    EXPECT_EQ(little_endian(bytes, 44, 4), 0u);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(bytes.substr(72, 4), "data");
    EXPECT_EQ(little_endian(bytes, 76, 4), 0xFFFFFFFFu);
  }
  EXPECT_TRUE(file.rf64());
}

// Appends are gathered and written out half a second after the last write out, a
// megabyte at most, and at close; the file is whole and its sizes right throughout.
TEST(WavFile, AppendsAreWrittenOutTogetherAtMostEveryHalfSecond) {
  testing::TempFolder folder;
  const std::string path = folder / "batched.wav";
  // Declared before the file, whose clock reads it by reference, so it outlives every call, the
  // destructor's included.
  std::int64_t now_ns = 0;
  WavFile file(
      path, 48000, WavFile::largest_riff_size,
      {.interval_ns = 500'000'000, .most_bytes = 1000, .now_ns = [&now_ns] { return now_ns; }});
  // Reads the file back from disk, so gathered samples are not counted, and checks at each look
  // that the header agrees with the data present.
  const auto samples_in_file = [&] {
    const testing::WavSound sound = testing::read_wav(path);
    EXPECT_EQ(sound.declared_data_bytes, sound.data_bytes);
    return sound.samples.size();
  };
  const std::vector<std::int16_t> ten = ramp(10, 100);
  struct Step {
    std::int64_t at_ms;
    std::size_t appended;  // samples appended then
    std::size_t in_file;   // samples in the file after it
  };
  // The interval runs from the last write out: 499 ms is too early, 500 writes all 30 samples, and
  // the next is due at 1000. At 1100 the byte limit decides: 490 samples are 980 bytes and wait,
  // 10 more make 1000 and go out at once, though only 100 ms have passed.
  for (const Step& step : std::initializer_list<Step>{{0, 10, 0},
                                                      {499, 10, 0},
                                                      {500, 10, 30},
                                                      {700, 10, 30},
                                                      {999, 10, 30},
                                                      {1000, 10, 60},
                                                      {1100, 490, 60},
                                                      {1100, 10, 560}}) {
    SCOPED_TRACE(::testing::Message() << step.at_ms << " ms");
    now_ns = step.at_ms * 1'000'000;
    const std::vector<std::int16_t> more = ramp(step.appended, 3);
    file.append(more.data(), more.size());
    EXPECT_EQ(samples_in_file(), step.in_file);
  }
  file.append(ten.data(), ten.size());
  EXPECT_EQ(samples_in_file(), 560u);
  // A look with nothing to add writes out, in time, what was gathered.
  now_ns = 1599'000'000;
  // The last write out was at 1100 ms, so 1599 is one millisecond short and 1600 is due.
  file.append(nullptr, 0);
  EXPECT_EQ(samples_in_file(), 560u);
  now_ns = 1600'000'000;
  file.append(nullptr, 0);
  EXPECT_EQ(samples_in_file(), 570u);
  file.append(ten.data(), ten.size());
  EXPECT_EQ(samples_in_file(), 570u);
  // The count includes the 10 samples still gathered, which reach the file only at close().
  EXPECT_EQ(file.samples_written(), 580u);
  file.close();
  EXPECT_EQ(samples_in_file(), 580u);
  EXPECT_EQ(file.failure(), "");
}

// To standard output, for a pipe: the sizes unknown, then the samples only, in order
// (fewer than a pipe holds, read once the child has ended).
TEST(WavFile, ToStandardOutputTheSizesAreUnknownAndOnlySamplesFollow) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  // Standard output is redirected in the child alone, leaving the test's own output as it was. The
  // child's 60080 bytes must fit in the pipe, since nothing reads until it has ended; more would
  // block it for good.
  const int status = testing::run_in_child([&] {
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
    WavFile file(wav_standard_output, 48000);
    const std::vector<std::int16_t> samples = ramp(30000, 0);
    file.append(samples.data(), 3);
    file.append(samples.data() + 3, samples.size() - 3);
    file.close();
    return file.to_standard_output() ? 0 : 1;
  });
  ::close(pipe_fds[1]);
  std::string bytes;
  char buffer[65536];
  // Reading ends at 0 only when no write end is open, which is why the parent closes its own
  // first.
  for (ssize_t got; (got = ::read(pipe_fds[0], buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<std::size_t>(got));
  ::close(pipe_fds[0]);
  EXPECT_EQ(status, 0);
  ASSERT_EQ(bytes.size(), WavFile::header_bytes + 2 * 30000);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  // A pipe cannot be sought back into, so the sizes stay at the marker for unknown, with the RIFF
  // and JUNK tags kept.
  EXPECT_EQ(little_endian(bytes, 4, 4), 0xFFFFFFFFu);
  EXPECT_EQ(bytes.substr(8, 8), "WAVEJUNK");
  EXPECT_EQ(bytes.substr(72, 4), "data");
  EXPECT_EQ(little_endian(bytes, 76, 4), 0xFFFFFFFFu);
  const std::vector<std::int16_t> samples = ramp(30000, 0);
  for (std::size_t i = 0; i < samples.size(); i += 997)
    ASSERT_EQ(static_cast<std::int16_t>(little_endian(bytes, WavFile::header_bytes + 2 * i, 2)),
              samples[i])
        << i;
}

// The constructor itself must throw, with the system's error number kept and the path in the
// message; the missing parent folder gives ENOENT.
TEST(WavFile, AFileThatCannotBeMadeIsAFailureNamingIt) {
  testing::TempFolder folder;
  const std::string path = folder / "no-such-folder/x.wav";
  try {
    WavFile file(path, 48000);
    FAIL() << "made " << path;
  } catch (const WavFileFailure& failure) {
    EXPECT_EQ(failure.error_number(), ENOENT);
    EXPECT_NE(std::string(failure.what()).find(path), std::string::npos) << failure.what();
  }
}

}  // namespace
}  // namespace zolt
