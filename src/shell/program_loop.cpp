#include "shell/program_loop.h"

#include "shell/restart.h"
#include "system/restart_or_end.h"

namespace zolt {
namespace {

// Where control goes after a raised error: the handler's point when it is trapped.
std::optional<Point> trapped(Program& p, const ConsoleLink& console, const RuntimeError& e) {
  if (auto handler = p.trap.on_error(e)) return point_of(*handler);
  report_error(p, console, e);
  return std::nullopt;
}

}  // namespace

ProgramOutcome run_program(Program& p, const ConsoleLink& console, PointRunner runner) {
  Point next = Point::top;
  for (;;) {
    try {
      next = runner(next, p);
      continue;
    } catch (const Transfer& transfer) {
      next = transfer.to;
      continue;
    } catch (const RestartRequest&) {
      perform_restart(p);
      next = Point::top;
      continue;
    } catch (const RuntimeError& error) {
      if (auto handler = trapped(p, console, error)) {
        next = *handler;
        continue;
      }
    } catch (const UntrappedError& untrapped) {
      report_error(p, console, untrapped.error);
    } catch (const ProgramEnd& end) {
      // The break key is the one end with a condition pending that is no report.
      end_program(p, console, end.condition_pending);
      return end.condition_pending ? ProgramOutcome::break_report : ProgramOutcome::quit;
    } catch (const EndOfInput&) {
      end_program(p, console, false);
      return ProgramOutcome::quit;
    }
    // An error was reported: the ending follows with a condition pending.
    end_program(p, console, true);
    return ProgramOutcome::error_report;
  }
}

}  // namespace zolt
