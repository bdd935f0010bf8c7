/*
 * Both exits throw plain structs, which handlers for std::exception do not catch.
 */
#include "system/program_point.h"

namespace zolt {

void quit() { throw ProgramEnd{false}; }

void restart() { throw RestartRequest{}; }

}  // namespace zolt
