#pragma once
// The program's reals are single precision, and its arithmetic raises the errors that the
// PC raised where IEEE arithmetic would quietly give an infinity or a NaN.

#include <cstdint>

namespace zolt {

// The nearest 16-bit integer, halves to even (36.5 -> 36, 37.5 -> 38); raises error 6
// "Overflow" outside -32768 to 32767 (so every value from 32767.5 up fails).
std::int16_t round_to_int16(float value);

// The nearest signed 32-bit integer, halves to even; raises error 6 outside its range.
std::int32_t round_to_int32(float value);

// Stores a double-precision value into a single: the nearest single, raising error 6 when
// its magnitude is beyond the single-precision range.
float to_single(double value);

// A single-precision result, raising error 6 when it overflowed to an infinity or NaN.
float checked(float result);

// numerator / denominator in single precision; error 11 "Division by zero" for a zero
// denominator, error 6 when the quotient overflows.
float divide(float numerator, float denominator);

}  // namespace zolt
