/*
 * Refills the read buffer when it is used up and finds the end of the data.
 */
#include "system/input_file.h"

#include "system/file_errors.h"

namespace zolt {

InputFile::~InputFile() {
  files_.close(fd_);
}

std::optional<unsigned char> InputFile::peek() {
  if (ended_) return std::nullopt;
  if (position_ == length_) {
    std::size_t got = 0;
    if (const int failed = files_.read(fd_, buffer_.data(), buffer_.size(), got)) {
      raise_file_error(FileOperation::transfer, failed);
    }
    position_ = 0;
    length_ = got;
  }
  // A read that got nothing leaves both positions at 0 and is turned into the end mark, so both
  // kinds of end take the same path.
  const auto byte = position_ < length_ ? static_cast<unsigned char>(buffer_[position_]) : end_mark;
  if (byte == end_mark) {
    ended_ = true;
    return std::nullopt;
  }
  return byte;
}

}  // namespace zolt
