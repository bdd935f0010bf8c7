/*
 * Runs one spinning thread per reported core, at least one as the count may be 0, until the
 * destructor raises the flag they poll.
 */
#include "support/busy_machine.h"

#include <algorithm>
#include <cstdint>

namespace zolt::testing {

BusyMachine::BusyMachine() {
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned i = 0; i < cores; ++i)
    loops_.emplace_back([this] {
      volatile std::uint64_t spin = 0;
      while (!stop_.load(std::memory_order_relaxed)) spin = spin + 1;
    });
}

BusyMachine::~BusyMachine() {
  // Must precede the joins, which would otherwise never return.
  stop_ = true;
  for (std::thread& loop : loops_) loop.join();
}

}  // namespace zolt::testing
