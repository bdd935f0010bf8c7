#include "keys/byte_key_source.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace zolt {

std::optional<Key> ByteKeySource::read_key(bool wait) {
  if (ended_) throw EndOfInput{};
  if (keyboard_ && !wait) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, 0) <= 0) return std::nullopt;
  }
  // One byte per read, so that nothing past the last key is taken from a shared input
  // (a program started after this one reads on from there).
  unsigned char byte = 0;
  for (;;) {
    const ssize_t got = read(fd_, &byte, 1);
    if (got == 1) return Key::character(byte);
    if (got < 0 && errno == EINTR) continue;
    ended_ = true;
    throw EndOfInput{};
  }
}

void ByteKeySource::discard_typeahead() {
  if (keyboard_) tcflush(fd_, TCIFLUSH);
}

}  // namespace zolt
