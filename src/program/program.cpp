/*
 * Hands Points to the error trap as HandlerPoints and converts its answer back; an empty handler
 * stays empty.
 */
#include "program/program.h"

namespace zolt {

void trap_errors(Program& p, std::optional<Point> handler) {
  p.trap.trap_errors(handler ? std::optional(handler_point(*handler)) : std::nullopt);
}

Point resume_at(Program& p, Point point) {
  return point_of(p.trap.resume_at(handler_point(point)));
}

}  // namespace zolt
