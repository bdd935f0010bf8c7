/*
 * Leaves by exception, so locals of abandoned steps are destroyed on the way.
 */
#include "system/restart_or_end.h"

namespace zolt {

void quit() {
  throw ProgramEnd{false};
}

void restart() {
  throw RestartRequest{};
}

}  // namespace zolt
