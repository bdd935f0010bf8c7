// The key decoder fed any bytes and function key codes, with plain text between them: the
// plain text comes out as exactly its characters, none lost and none made up, whatever
// came before it; no input gives more keys than it has bytes; and after plain text the
// decoder waits for nothing.

#include <array>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "keys/key_decoder.h"
#include "system/cp437.h"

namespace {

using zolt::Key;
using zolt::fuzz::check;

// Names as keyname() gives them for the extended keys of terminfo, and a few it has no
// use for.
constexpr std::array<std::string_view, 12> function_key_names = {
    "kLFT5", "kRIT3", "kUP", "kDN7", "kHOM5", "kEND", "kIC", "kDC6", "kPRV", "kNXT8", "", "kxIN"};

std::string utf8_of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

std::vector<Key> drain(zolt::KeyDecoder& decoder) {
  decoder.flush();
  std::vector<Key> keys;
  while (const std::optional<Key> key = decoder.next()) keys.push_back(*key);
  return keys;
}

std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += std::to_string(static_cast<int>(key.kind)) + ":" + std::to_string(key.code) + " ";
  }
  return text;
}

// Plain text: printable ASCII and the page's other characters as UTF-8.
void feed_plain(zolt::KeyDecoder& decoder, zolt::fuzz::InputBytes& input, std::size_t length,
                const std::string& history) {
  std::vector<Key> expected;
  std::string bytes;
  for (std::size_t i = 0; i < length && !input.empty(); ++i) {
    std::uint8_t code = input.byte();
    if (code < 0x80) code = static_cast<std::uint8_t>(' ' + code % 95);
    expected.push_back(Key::character(code));
    bytes += code < 0x80 ? std::string(1, static_cast<char>(code))
                         : utf8_of(zolt::cp437::to_unicode(code));
  }
  for (unsigned char byte : bytes) decoder.feed(byte);
  check(!decoder.pending(), "after plain text nothing waits", zolt::fuzz::shown(bytes));
  const std::vector<Key> keys = drain(decoder);
  check(keys == expected, "plain text comes out as its characters",
        zolt::fuzz::shown(bytes) + " after " + history + " gave " + describe(keys));
}

// Anything at all: bytes, and function key codes with a name.
void feed_noise(zolt::KeyDecoder& decoder, zolt::fuzz::InputBytes& input, std::size_t length,
                std::string& history) {
  std::size_t fed = 0;
  for (std::size_t i = 0; i < length && !input.empty(); ++i, ++fed) {
    const std::uint8_t byte = input.byte();
    if (byte == 0xFF && !input.empty()) {
      const std::uint8_t which = input.byte();
      decoder.feed(256 + which * 2, function_key_names[which % function_key_names.size()]);
      history += "<key " + std::to_string(256 + which * 2) + ">";
    } else {
      decoder.feed(byte);
      history += zolt::fuzz::shown(std::string(1, static_cast<char>(byte)));
    }
  }
  const std::vector<Key> keys = drain(decoder);
  check(keys.size() <= fed, "no more keys than bytes", history + " gave " + describe(keys));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zolt::fuzz::InputBytes input(data, size);
  zolt::KeyDecoder decoder;
  std::string history;
  while (!input.empty()) {
    const std::uint8_t chunk = input.byte();
    const std::size_t length = chunk % 32 + 1;
    if (chunk < 128) {
      feed_plain(decoder, input, length, history);
    } else {
      history.clear();
      feed_noise(decoder, input, length, history);
    }
  }
  return 0;
}
