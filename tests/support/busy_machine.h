#pragma once
// A busy loop on every core while it lives, for benchmarks of sound on a busy machine:
// ordinary threads of this process, at the ordinary priority.

#include <atomic>
#include <thread>
#include <vector>

namespace zolt::testing {

class BusyMachine {
 public:
  BusyMachine();
  ~BusyMachine();
  BusyMachine(const BusyMachine&) = delete;
  BusyMachine& operator=(const BusyMachine&) = delete;

 private:
  std::atomic<bool> stop_{false};
  std::vector<std::thread> loops_;
};

}  // namespace zolt::testing
