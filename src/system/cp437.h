#pragma once
// Code page 437, the PC's character set, and Unicode: the glyph each byte shows on the
// screen, and the byte a character typed on a Unicode keyboard enters.

#include <cstdint>
#include <optional>

namespace zolt::cp437 {

// The Unicode code point that shows byte `code`'s glyph. The PC draws byte 0 as a blank,
// 1 to 31 as its pictograms (1 is a smiling face, 13 a note...) and 127 as a house.
char32_t to_unicode(std::uint8_t code);

// The byte for a typed character: ASCII as itself, the other glyphs of the page by
// to_unicode's table (with a few look-alike letters such as Greek beta for the sharp s);
// std::nullopt when the page has no such character.
std::optional<std::uint8_t> from_unicode(char32_t character);

}  // namespace zolt::cp437
