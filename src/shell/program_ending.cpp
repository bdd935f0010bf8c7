#include "shell/program_ending.h"

namespace zolt {
namespace {

constexpr std::string_view module_name = "ZOLT    ";  // eight characters, padded

// The short pause before the key wait, so that a key still held down from the answer
// that failed does not end the program unseen.
constexpr double pause_before_key_seconds = 0.2;

}  // namespace

int exit_status(ProgramOutcome outcome) {
  switch (outcome) {
    case ProgramOutcome::quit:
      return 0;
    case ProgramOutcome::error_report:
      return 1;
    case ProgramOutcome::break_report:
      return 130;
  }
  return 1;
}

std::string error_report_line(const RuntimeError& error) {
  std::string line(error_message(error.number()));
  line += " in line " + std::to_string(error.place().numbered_point);
  line += " of module ";
  line += module_name;
  line += " at address " + address_of(error.place());
  return line;
}

void report_error(Program& p, const ConsoleLink& console, const RuntimeError& error) {
  const std::string line = error_report_line(error);
  if (console.stdout_is_console) {
    p.screen.new_line();
    p.screen.put_text(line);
    p.screen.new_line();
  } else {
    console.write_stdout("\r\n" + line + "\r\n");
  }
}

void end_program(Program& p, const ConsoleLink& console, bool condition_pending) {
  p.trap.reset();
  p.files.close_all_files();
  p.tones.silence_tones();
  if (!condition_pending || !console.stdin_is_console || !console.stdout_is_console) return;
  p.screen.new_line();
  p.screen.put_text("Hit any key to return to system");
  p.clock.sleep_seconds(pause_before_key_seconds);
  console.keys.discard_typeahead();
  try {
    console.keys.read_key(true);
  } catch (const EndOfInput&) {
    // The keyboard went away: there is no key to wait for.
  }
  p.screen.new_line();
}

}  // namespace zolt
