#pragma once
// A file open for reading, through a 512-byte buffer. The end of the data is the end of
// the file or the first byte 26 (Ctrl+Z), whichever comes first; once it is met, every
// later look reports it, and nothing after a Ctrl+Z is ever read.

#include <array>
#include <cstddef>
#include <optional>

#include "system/file_system.h"

namespace zolt {

class InputFile {
 public:
  static constexpr std::size_t buffer_bytes = 512;
  static constexpr unsigned char end_mark = 26;

  // Takes over `fd`, open for reading.
  InputFile(FileSystem& files, int fd) : files_(files), fd_(fd) {}
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // The next byte without consuming it; std::nullopt at the end of the data. Raises 75
  // when the file cannot be read.
  std::optional<unsigned char> peek();
  // Consumes the byte that peek() gave.
  void take() {
    if (buffer_[position_] == '\n') ++line_ends_;
    ++position_;
  }
  bool at_end() { return !peek().has_value(); }
  // The line feeds consumed so far: the line the next byte is in, counted from 0.
  std::size_t line_ends() const { return line_ends_; }

 private:
  FileSystem& files_;
  int fd_;
  std::array<char, buffer_bytes> buffer_{};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool ended_ = false;
  std::size_t line_ends_ = 0;
};

}  // namespace zolt
