/*
 * Upper-cases text by shifting each small letter's byte: 'm' lies 12 past 'a', giving 'M'.
 */
#include "sets/upper_case.h"

namespace zolt {

std::string upper_case(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

}  // namespace zolt
