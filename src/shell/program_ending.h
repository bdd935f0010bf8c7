#pragma once
// How the program ends: the report of an untrapped error, and the ending shared by quit,
// the report and the break key.

#include <functional>
#include <string>
#include <string_view>

#include "keys/key_source.h"
#include "program/program.h"

namespace zolt {

// What the ending needs to know about the console beyond the screen.
struct ConsoleLink {
  KeySource& keys;
  bool stdin_is_console = true;
  bool stdout_is_console = true;
  // Writes plain text to standard output (used when it is redirected).
  std::function<void(std::string_view)> write_stdout;
};

// How the program ended, for its exit status.
enum class ProgramOutcome {
  quit,          // the menu's quit, or the end of redirected input at a key wait
  error_report,  // an untrapped run-time error was reported
  break_report,  // the break key at a question ("*Break*")
};

// The process's exit status after `outcome`: 0 after quit, 1 after an error report and
// 130 after the break report, as a shell has it for a program ended by Ctrl+C.
int exit_status(ProgramOutcome outcome);

// The report's line: message, numbered point, module and address.
std::string error_report_line(const RuntimeError& error);

// Writes the report of an untrapped error: through the screen on the row below the cursor
// when standard output is the console, as plain text with CR LF line ends otherwise.
void report_error(Program& p, const ConsoleLink& console, const RuntimeError& error);

// The ending: every open file closed, the tones silenced and, with a condition pending on the
// console, "Hit any key to return to system" and a key. The caller then gives the terminal back.
void end_program(Program& p, const ConsoleLink& console, bool condition_pending);

}  // namespace zolt
