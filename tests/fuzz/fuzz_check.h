#pragma once
// What the harnesses share: a property that must hold for every input, checked in every
// build (a failed check aborts, so libFuzzer keeps the input that broke it), and the bytes
// of an input taken apart as the harness needs them.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace zolt::fuzz {

[[noreturn]] inline void fail(const char* property, const std::string& detail) {
  std::fprintf(stderr, "property broken: %s\n  %s\n", property, detail.c_str());
  std::abort();
}

// `detail` is a text, or a function that makes it only when the check fails (so that a
// check inside a loop does not build a description every time round).
template <typename Detail>
void check(bool holds, const char* property, Detail&& detail) {
  if (holds) return;
  if constexpr (std::is_invocable_v<Detail>) {
    fail(property, detail());
  } else {
    fail(property, std::string(detail));
  }
}

inline void check(bool holds, const char* property) {
  if (!holds) fail(property, {});
}

// The bytes of a text, printable as a C string literal, for the reports of broken checks.
inline std::string shown(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c >= 32 && c < 127 && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      out += escape;
    }
  }
  return out + "\"";
}

// Takes an input apart from the front: whole values first, the rest as text.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }

  // The next byte, 0 once the input is used up.
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

  // The next four bytes as the bits of a float (missing bytes are 0).
  float float_bits() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) bits = bits << 8 | byte();
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }

  // Everything that is left.
  std::string_view rest() {
    const std::string_view text(reinterpret_cast<const char*>(data_), size_);
    data_ += size_;
    size_ = 0;
    return text;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

}  // namespace zolt::fuzz
