/*
 * Keeps the handler and the error being handled, and decides whether a raised error goes to that
 * handler or is reported.
 */
#include "system/error_trap.h"

namespace zolt {

void ErrorTrap::trap_errors(std::optional<HandlerPoint> handler) {
  handler_ = handler;
  // Installing another handler during handling leaves handling_ set, so errors stay untrapped
  // until resume_at.
  if (!handler && handling_) {
    handling_ = false;
    throw UntrappedError{RuntimeError(pending_, place_)};
  }
}

std::optional<HandlerPoint> ErrorTrap::on_error(const RuntimeError& raised) {
  pending_ = raised.number();
  place_ = raised.place();
  if (handler_ && !handling_) {
    handling_ = true;
    return handler_;
  }
  handling_ = false;
  return std::nullopt;
}

HandlerPoint ErrorTrap::resume_at(HandlerPoint point) {
  if (!handling_) raise_error(error::resume_without_error);
  pending_ = 0;
  handling_ = false;
  return point;
}

void ErrorTrap::reset() {
  *this = ErrorTrap{};
}

}  // namespace zolt
