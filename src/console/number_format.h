#pragma once
// The three text forms of a single-precision number, worked from the exact value the
// single holds: the free form of the screen, the written form of files and the picture
// form of print_using.

#include <string>
#include <string_view>

namespace zolt {

// A sign character (blank or "-") and up to 7 significant digits: 528 -> " 528",
// 0.5 -> " .5", 12345678 -> " 1.234568E+07".
std::string format_free(float value);

// The free form without its leading blank: 528 -> "528", -3.5 -> "-3.5".
std::string format_written(float value);

// The value through a picture of "#" digit positions with at most one ".": 5 through
// "###.#" -> "  5.0"; a value that does not fit is marked with "%". Raises error 5 for a
// picture without a digit position, with more than 24, or with any character other than
// "#" and one ".".
std::string format_picture(std::string_view picture, float value);

}  // namespace zolt
