#pragma once
// A keyboard for runs on virtual time: each key is pressed at a virtual time, so that a
// poll sees it only once that time has come, and a wait lets virtual time run until it.

#include <deque>
#include <string_view>
#include <vector>

#include "keys/key_source.h"
#include "support/virtual_time.h"

namespace zolt::testing {

class TimedKeys : public KeySource {
 public:
  // `keyboard` false: the keys are redirected input, where a read without waiting
  // still waits for the next key.
  explicit TimedKeys(VirtualClock& clock, bool keyboard = true)
      : clock_(clock), keyboard_(keyboard) {}

  // Each byte of `text` as a key pressed now (before the program reads anything).
  TimedKeys& type(std::string_view text);
  // Each byte of `text` pressed at `virtual_seconds`, after every key given before.
  TimedKeys& type_at(double virtual_seconds, std::string_view text);

  // A poll finds the oldest key once its time has come; a wait advances the clock to
  // it. When no key is left, a wait throws EndOfInput.
  std::optional<Key> read_key(bool wait) override;
  void discard_typeahead() override;
  bool is_keyboard() const override { return keyboard_; }

  std::size_t left() const { return keys_.size(); }
  // Virtual times at which the program began to wait for a key.
  const std::vector<double>& waits() const { return waits_; }

 private:
  struct TimedKey {
    double at;
    Key key;
  };
  VirtualClock& clock_;
  bool keyboard_;
  std::deque<TimedKey> keys_;
  std::vector<double> waits_;
};

}  // namespace zolt::testing
