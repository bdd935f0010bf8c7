#pragma once
// Giving the terminal back as it was, also when the program is ended by a signal: every
// signal whose default is to end the program (SIGTERM, SIGHUP, SIGINT and SIGQUIT sent by
// kill, SIGSEGV and SIGABRT from a fault, SIGALRM, SIGUSR1...), except SIGPIPE and SIGXFSZ,
// which the program ignores so that the failing write reports its error. The handler may
// only use async-signal-safe calls, so everything it writes is prepared beforehand; it
// also removes the temporary files of saves not yet finished, and then dies of the signal
// as it would have without the program's handler (exit status 128 + the signal's number).

#include <termios.h>

#include <string>
#include <vector>

namespace zolt::terminal_restore {

// Installs the handlers; the first thing the program does, so that no moment is without
// them. They stay to the end. A signal that was ignored when the program started (nohup)
// stays ignored. Safe to call again.
void install_signal_handlers();

// Takes note of the terminal `fd` and its modes from before the program changed them. At
// most one terminal is held at a time.
void arm(int fd, const termios& saved_modes);

// What puts the terminal's attributes and modes back (sgr0, cursor visible, cursor shape
// reset, keypad off...), and the cursor moves to column 1 of each row 0, 1, 2... of the
// terminal; empty when there is no terminfo.
void set_sequences(const std::string& reset, const std::vector<std::string>& row_moves);

// Where the cursor goes at the end: column 1 of terminal row `row` (0 is the top). A
// row past the last move of set_sequences is reached by a line feed from the last one.
void set_final_row(int row);

// Writes the reset sequences and the final cursor move to the terminal, then sets the
// saved modes. Async-signal-safe; does nothing when not armed.
void restore_now();

// Forgets the terminal; a signal from now on restores nothing.
void disarm();

}  // namespace zolt::terminal_restore
