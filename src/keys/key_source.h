#pragma once
// The keyboard's type-ahead: keys pressed and not yet read, oldest first. Line input and
// the key services (poll_key, wait_key) read the same source.

#include <optional>

#include "keys/key.h"

namespace zolt {

// Thrown by read_key at the end of redirected standard input.
struct EndOfInput {};

class KeySource {
 public:
  virtual ~KeySource() = default;

  // The oldest waiting key. With `wait` it blocks until there is one; without, it
  // returns std::nullopt at once when none is waiting (redirected input always waits
  // for its next byte). Throws EndOfInput at the end of redirected input.
  virtual std::optional<Key> read_key(bool wait) = 0;

  // Drops every key typed so far.
  virtual void discard_typeahead() = 0;

  // True while keys come from the keyboard, false when standard input is redirected and
  // every byte of it is a key (a line feed then also ends a typed line).
  virtual bool is_keyboard() const = 0;
};

}  // namespace zolt
