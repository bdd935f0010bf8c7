#pragma once
// Keys read as single bytes from a file descriptor: redirected standard input, where
// every byte is a key, or a terminal that ncurses could not work.

#include "keys/key_source.h"

namespace zolt {

class ByteKeySource : public KeySource {
 public:
  // `keyboard` false: the bytes are redirected input, and a read without waiting still
  // waits for the next byte. `keyboard` true: a terminal, polled without waiting.
  ByteKeySource(int fd, bool keyboard) : fd_(fd), keyboard_(keyboard) {}

  // The next byte as a character key; throws EndOfInput at the end of the input (and at
  // every read after it) or when reading fails.
  std::optional<Key> read_key(bool wait) override;
  // Drops the bytes typed on a terminal; redirected input loses nothing.
  void discard_typeahead() override;
  bool is_keyboard() const override { return keyboard_; }

 private:
  int fd_;
  bool keyboard_;
  bool ended_ = false;
};

}  // namespace zolt
