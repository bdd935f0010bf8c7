#pragma once
// The bytes the process holds on its heap right now: glibc's count of bytes in use, or,
// in a build with AddressSanitizer (whose allocator replaces glibc's), the sanitizer's.
// Two readings at the same point of a loop's passes tell whether a pass keeps memory.

#include <cstddef>

namespace zolt::testing {

std::size_t heap_in_use();

}  // namespace zolt::testing
