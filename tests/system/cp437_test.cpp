/*
 * Checks the code page 437 conversions in both directions: the bytes 1 to 255 go to their glyph
 * and back, then fixed pairs are compared each way. The typed cases also cover characters that
 * have no byte, which give nullopt.
 */
#include "system/cp437.h"

#include <gtest/gtest.h>

namespace zolt::cp437 {
namespace {

TEST(Cp437, EveryByteComesBackFromItsGlyph) {
  // Starts at 1 because byte 0 shows as a space, as byte 32 does, and a space converts back to 32,
  // so 0 could not come back.
  for (int code = 1; code < 256; ++code) {
    const auto byte = static_cast<std::uint8_t>(code);
    EXPECT_EQ(from_unicode(to_unicode(byte)), byte) << code;
  }
}

TEST(Cp437, GlyphsOfFixedBytes) {
  struct Case {
    std::uint8_t code;
    char32_t glyph;
  };
  for (const Case& c :
       {Case{0, U' '}, Case{1, U'\u263A'}, Case{7, U'\u2022'}, Case{13, U'\u266A'},
        Case{27, U'\u2190'}, Case{31, U'\u25BC'}, Case{32, U' '}, Case{65, U'A'}, Case{126, U'~'},
        Case{127, U'\u2302'}, Case{128, U'\u00C7'}, Case{0xB3, U'\u2502'}, Case{0xC9, U'\u2554'},
        Case{0xDB, U'\u2588'}, Case{0xE1, U'\u00DF'}, Case{0xE3, U'\u03C0'}, Case{0xFE, U'\u25A0'},
        Case{0xFF, U'\u00A0'}}) {
    EXPECT_EQ(to_unicode(c.code), c.glyph) << int{c.code};
  }
}

TEST(Cp437, TypedCharacters) {
  struct Case {
    char32_t typed;
    std::optional<std::uint8_t> code;
  };
  // Different characters may give one byte: U+03BC and U+00B5 both give 0xE6.
  for (const Case& c :
       {Case{U'a', 'a'}, Case{U' ', ' '}, Case{U'\r', 13}, Case{U'\u00E9', 0x82},
        Case{U'\u00FC', 0x81}, Case{U'\u00A3', 0x9C}, Case{U'\u00B0', 0xF8}, Case{U'\u03B2', 0xE1},
        Case{U'\u03BC', 0xE6}, Case{U'\u00B5', 0xE6}, Case{U'\u263A', 1},
        Case{U'\u20AC', std::nullopt}, Case{U'\u00E3', std::nullopt}, Case{U'\u4E2D', std::nullopt},
        Case{U'\U0001F600', std::nullopt}, Case{U'\u0080', std::nullopt}}) {
    EXPECT_EQ(from_unicode(c.typed), c.code) << std::hex << static_cast<unsigned>(c.typed);
  }
}

}  // namespace
}  // namespace zolt::cp437
