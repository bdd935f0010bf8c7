#pragma once
// What the files need from the console's text services, handed in by the program's set-up
// so that the file service below them names none of them: the written form of a number,
// the number at the start of a text, and the PC character set against Unicode, in which
// file names are stored on disk (as UTF-8).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolt {

struct FileTextForms {
  // The written form of a number: 528 -> "528", 0.5 -> ".5".
  std::string (*written_number)(float value);
  // The number at the start of a text by the rules of a typed number; may raise 6 or 13.
  double (*number_from_text)(std::string_view text);
  // The Unicode character of a PC character set byte.
  char32_t (*to_unicode)(std::uint8_t code);
  // The PC character set byte of a Unicode character, std::nullopt when it has none.
  std::optional<std::uint8_t> (*from_unicode)(char32_t character);
};

}  // namespace zolt
