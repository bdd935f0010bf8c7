#pragma once
// The program's one way of writing bytes straight to a file descriptor (the terminal,
// redirected standard output), past any buffering.

#include <cstddef>
#include <string_view>

namespace zolt {

// Writes all `length` bytes, writing again after a partial write and after a signal
// interrupted the call (EINTR); false once a write fails or writes nothing.
// Async-signal-safe: it only calls write and keeps errno as it found it.
bool write_all(int fd, const char* bytes, std::size_t length);

inline bool write_all(int fd, std::string_view text) {
  return write_all(fd, text.data(), text.size());
}

}  // namespace zolt
