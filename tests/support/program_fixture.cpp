/*
 * Prepares the fixture's console link and screen, and turns an activity's ending, by return or by
 * exception, into a string that tests can compare.
 */
#include "support/program_fixture.h"

#include "keys/key_source.h"
#include "system/restart_or_end.h"
#include "system/runtime_error.h"

namespace zolt::testing {

ProgramFixture::ProgramFixture(FixtureSetup setup)
    : clock(setup.time_of_day_seconds), keys(clock, setup.console) {
  link.stdin_is_console = setup.console;
  link.stdout_is_console = setup.console;
  screen.attach(&history);
  if (!setup.after_top) return;
  screen.set_color(14, 1);
  screen.clear_screen();
  state.pause_seconds = 0.1f;
}

std::string ProgramFixture::row(int row) const {
  std::string text = screen.row_text(row);
  // On an all-blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Exceptions other than the three caught here pass through to the test.
std::string ProgramFixture::ending_of(const std::function<Point(Program&)>& activity) {
  try {
    return returned(activity(program));
  } catch (const RestartRequest&) {
    return "restart";
  } catch (const RuntimeError& e) {
    return "error " + std::to_string(e.number()) + " at " +
           std::to_string(e.place().numbered_point);
  } catch (const EndOfInput&) {
    return "end of input";
  }
}

std::string returned(Point point) {
  return "returned point " + std::to_string(static_cast<int>(point));
}

}  // namespace zolt::testing
