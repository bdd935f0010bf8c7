#include "system/unfinished_saves.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace zolt {
namespace {

// One slot per possible output file number, and room for a long path.
constexpr int slots = 256;
constexpr std::size_t longest_path = 4096;

struct Slot {
  // Set only once `path` is complete, cleared before it changes, so a handler that
  // interrupts either step sees a whole path or none.
  volatile sig_atomic_t in_use = 0;
  char path[longest_path];
};

Slot g_slots[slots];

}  // namespace

int remember_unfinished_save(const std::string& path) {
  if (path.size() >= longest_path) return -1;
  for (int i = 0; i < slots; ++i) {
    Slot& slot = g_slots[i];
    if (slot.in_use) continue;
    std::memcpy(slot.path, path.c_str(), path.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    slot.in_use = 1;
    return i;
  }
  return -1;
}

void forget_unfinished_save(int slot) {
  if (slot < 0 || slot >= slots) return;
  g_slots[slot].in_use = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

void discard_unfinished_saves() {
  for (Slot& slot : g_slots) {
    if (slot.in_use) unlink(slot.path);
  }
}

}  // namespace zolt
