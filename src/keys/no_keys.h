#pragma once
// A key source that never has a key: for a run played with no keyboard, whose abort
// check then always finds none. Nothing may wait for a key on it.

#include <stdexcept>

#include "keys/key_source.h"

namespace zolt {

class NoKeys : public KeySource {
 public:
  // std::nullopt without waiting; a wait, which would never end, is a fault of the caller.
  std::optional<Key> read_key(bool wait) override {
    if (wait) throw std::logic_error("a key was waited for where there is no keyboard");
    return std::nullopt;
  }
  void discard_typeahead() override {}
  bool is_keyboard() const override { return false; }
};

}  // namespace zolt
