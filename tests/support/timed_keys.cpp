/*
 * Replays scripted keys from a queue against a clock held by reference, advancing it only when a
 * read must wait for a key not yet due.
 */
#include "support/timed_keys.h"

namespace zolt::testing {

TimedKeys& TimedKeys::type(std::string_view text) {
  return type_at(clock_.now(), text);
}

TimedKeys& TimedKeys::type_at(double virtual_seconds, std::string_view text) {
  for (char c : text) {
    keys_.push_back({virtual_seconds, Key::character(static_cast<std::uint8_t>(c))});
  }
  return *this;
}

std::optional<Key> TimedKeys::read_key(bool wait) {
  if (!keyboard_) wait = true;
  // Noted even when a key is already due or none is left.
  if (wait) waits_.push_back(clock_.now());
  if (keys_.empty()) {
    if (wait) throw EndOfInput{};
    return std::nullopt;
  }
  // Only the front is checked, so an earlier time queued later stays hidden behind it.
  if (keys_.front().at > clock_.now()) {
    if (!wait) return std::nullopt;
    clock_.advance_to(keys_.front().at);
  }
  const Key key = keys_.front().key;
  keys_.pop_front();
  return key;
}

void TimedKeys::discard_typeahead() {
  while (!keys_.empty() && keys_.front().at <= clock_.now()) keys_.pop_front();
}

}  // namespace zolt::testing
