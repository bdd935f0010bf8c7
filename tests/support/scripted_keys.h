#pragma once
// A KeySource for tests: keys given in advance, read in order. When the script is used
// up, a wait throws EndOfInput (as the end of redirected input would), a poll finds none.

#include <deque>
#include <string_view>

#include "keys/key_source.h"

namespace zolt::testing {

class ScriptedKeys : public KeySource {
 public:
  // `keyboard` false makes the source behave as redirected standard input.
  explicit ScriptedKeys(bool keyboard = true) : keyboard_(keyboard) {}

  // Appends each byte of `text` as an ordinary key ("\r" is Enter).
  ScriptedKeys& type(std::string_view text);
  ScriptedKeys& press(Key key);

  std::optional<Key> read_key(bool wait) override;
  void discard_typeahead() override { keys_.clear(); }
  bool is_keyboard() const override { return keyboard_; }

  std::size_t waiting() const { return keys_.size(); }

 private:
  std::deque<Key> keys_;
  bool keyboard_;
};

}  // namespace zolt::testing
