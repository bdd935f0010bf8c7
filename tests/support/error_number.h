#pragma once
// The number of the run-time error that `action` raises, or 0 when it raises none.

#include <functional>

#include "system/runtime_error.h"

namespace zolt::testing {

inline int error_number_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const RuntimeError& e) {
    return e.number();
  }
  return 0;
}

}  // namespace zolt::testing
