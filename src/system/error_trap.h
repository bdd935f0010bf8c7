#pragma once
// The program-wide error trap: at most one handler, a named point of the program that
// handles a trapped error and ends with resume_at. An error raised while a handler runs
// is never trapped again: it is reported and the program ends.

#include <optional>

#include "system/runtime_error.h"

namespace zolt {

// The handler's point as the trap keeps it. The points are the program's own (named in
// program/program_point.h, above this folder); the trap only stores one and gives it back.
enum class HandlerPoint : int {};

class ErrorTrap {
 public:
  // Installs `handler` (or removes it with std::nullopt). Removing it while a handler
  // runs reports the pending error as untrapped: it throws that error's RuntimeError
  // again, flagged so that the top level reports it.
  void trap_errors(std::optional<HandlerPoint> handler);

  // What the top level does with a raised error: the handler's point when the error is
  // trapped (handling starts), std::nullopt when it must be reported.
  std::optional<HandlerPoint> on_error(const RuntimeError& raised);

  // Ends the handling and gives the point to continue at; error 20 when no trapped error
  // is being handled.
  HandlerPoint resume_at(HandlerPoint point);

  // Back to the start-up state: no handler, not handling, nothing pending.
  void reset();

  bool handling() const { return handling_; }
  int pending() const { return pending_; }
  const Place& place() const { return place_; }
  const std::optional<HandlerPoint>& handler() const { return handler_; }

 private:
  std::optional<HandlerPoint> handler_;
  bool handling_ = false;
  int pending_ = 0;
  Place place_;
};

// Thrown by trap_errors(none) inside a running handler: the pending error, to be
// reported although a handler may be installed later.
struct UntrappedError {
  RuntimeError error;
};

}  // namespace zolt
