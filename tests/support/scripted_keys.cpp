/*
 * Keys queued by type() and press(), which can be chained, leave in the same order through
 * read_key().
 */
#include "support/scripted_keys.h"

namespace zolt::testing {

ScriptedKeys& ScriptedKeys::type(std::string_view text) {
  for (char c : text) keys_.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return *this;
}

ScriptedKeys& ScriptedKeys::press(Key key) {
  keys_.push_back(key);
  return *this;
}

std::optional<Key> ScriptedKeys::read_key(bool wait) {
  if (keys_.empty()) {
    // Without a keyboard even a poll throws once the script is used up.
    if (wait || !keyboard_) throw EndOfInput{};
    return std::nullopt;
  }
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace zolt::testing
