#pragma once
// Answers are upper-cased before they are compared: the letters a to z only, as the PC
// does; every other byte (PC letters with accents included) stays as typed.

#include <string>

namespace zolt {

std::string upper_case(std::string text);

}  // namespace zolt
