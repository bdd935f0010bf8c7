/*
 * Checks the key source that reads single bytes from a file descriptor, using pipes in place of
 * redirected input and of a keyboard. The flag given to the constructor chooses between the two,
 * which differ when no byte is ready; for both, a closed and drained pipe raises EndOfInput.
 */
#include "keys/byte_key_source.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace zolt {
namespace {

// A pipe holding `bytes`, its writing end closed.
int pipe_with(const std::string& bytes) {
  // The bytes are written before anyone reads, so they must fit the pipe's buffer. The caller
  // closes the returned end.
  int ends[2];
  EXPECT_EQ(pipe(ends), 0);
  EXPECT_EQ(write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  close(ends[1]);
  return ends[0];
}

TEST(ByteKeySource, EveryByteIsACharacterKeyThenTheEnd) {
  const std::string bytes = std::string("a\r\n\x1b\x7f\xe9", 6) + std::string(1, '\0');
  const int fd = pipe_with(bytes);
  ByteKeySource keys(fd, false);
  EXPECT_FALSE(keys.is_keyboard());
  for (char expected : bytes) {
    // Redirected input gives its next byte also when asked not to wait.
    EXPECT_EQ(keys.read_key(false), Key::character(static_cast<std::uint8_t>(expected)));
  }
  EXPECT_THROW(keys.read_key(true), EndOfInput);
  // The end is lasting: asking again throws again.
  EXPECT_THROW(keys.read_key(false), EndOfInput);
  close(fd);
}

TEST(ByteKeySource, ReadsNoMoreThanTheKeysAskedFor) {
  const int fd = pipe_with("ab");
  ByteKeySource keys(fd, false);
  EXPECT_EQ(keys.read_key(true), Key::character('a'));
  char rest = 0;
  // Reads the descriptor directly: had the source read ahead, 'b' would be gone.
  EXPECT_EQ(read(fd, &rest, 1), 1);
  EXPECT_EQ(rest, 'b');
  close(fd);
}

TEST(ByteKeySource, KeyboardPollFindsNothingWithoutWaiting) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ByteKeySource keys(ends[0], true);
  // The writing end is still open, so an empty pipe means no key yet, not the end.
  EXPECT_EQ(keys.read_key(false), std::nullopt);
  ASSERT_EQ(write(ends[1], "/", 1), 1);
  EXPECT_EQ(keys.read_key(false), Key::character('/'));
  close(ends[1]);
  EXPECT_THROW(keys.read_key(true), EndOfInput);
  close(ends[0]);
}

}  // namespace
}  // namespace zolt
