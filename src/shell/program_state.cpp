/*
 * Grows freq and dur together, so one size check serves both, and never shrinks them.
 */
#include "shell/program_state.h"

namespace zolt {

void ProgramState::reserve_entry(int index) {
  const auto needed = static_cast<std::size_t>(index) + 1;
  if (freq.size() < needed) {
    freq.resize(needed);
    dur.resize(needed);
  }
}

}  // namespace zolt
