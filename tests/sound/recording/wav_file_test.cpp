#include "sound/recording/wav_file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "support/temp_folder.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

std::uint64_t little_endian(const std::string& bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes.at(at + static_cast<std::size_t>(i)));
  return value;
}

std::vector<std::int16_t> ramp(std::size_t count, int from) {
  std::vector<std::int16_t> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = static_cast<std::int16_t>(from - 7 * i);
  return samples;
}

TEST(WavFile, EveryAppendLeavesAWholeFileWithItsSizesRight) {
  testing::TempFolder folder;
  const std::string path = folder / "sitting.wav";
  WavFile file(path, 48000);
  std::vector<std::int16_t> all;
  // The empty file first, then appends of one sample, an odd few and many.
  for (const std::size_t count : {0u, 1u, 3u, 5000u, 2u}) {
    SCOPED_TRACE(::testing::Message() << "after " << all.size() << " + " << count);
    const std::vector<std::int16_t> more = ramp(count, static_cast<int>(all.size()) - 1000);
    file.append(more.data(), more.size());
    all.insert(all.end(), more.begin(), more.end());
    const std::string bytes = folder.read("sitting.wav");
    ASSERT_EQ(bytes.size(), WavFile::header_bytes + 2 * all.size());
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(little_endian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEJUNK");
    EXPECT_EQ(little_endian(bytes, 16, 4), 28u);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(little_endian(bytes, 52, 4), 16u);
    EXPECT_EQ(little_endian(bytes, 56, 2), 1u);  // PCM
    EXPECT_EQ(little_endian(bytes, 58, 2), 1u);  // mono
    EXPECT_EQ(little_endian(bytes, 60, 4), 48000u);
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
  constexpr std::uint64_t limit = 300;
  WavFile file(path, 48000, limit);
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
    EXPECT_TRUE(file.rf64());
    EXPECT_EQ(bytes.substr(0, 4), "RF64");
    EXPECT_EQ(little_endian(bytes, 4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEds64");
    EXPECT_EQ(little_endian(bytes, 16, 4), 28u);
    EXPECT_EQ(little_endian(bytes, 20, 8), riff_size);
    EXPECT_EQ(little_endian(bytes, 28, 8), 2 * samples);
    EXPECT_EQ(little_endian(bytes, 36, 8), samples);
    EXPECT_EQ(little_endian(bytes, 44, 4), 0u);
    EXPECT_EQ(bytes.substr(48, 4), "fmt ");
    EXPECT_EQ(bytes.substr(72, 4), "data");
    EXPECT_EQ(little_endian(bytes, 76, 4), 0xFFFFFFFFu);
  }
  EXPECT_TRUE(file.rf64());
}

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
