#pragma once
// Giving the terminal back as it was, also when the program is ended by SIGTERM, SIGHUP
// or SIGINT sent with kill: the handler may only use async-signal-safe calls, so
// everything it writes is prepared beforehand, and it then dies of the signal as it
// would have without the program's handler. Saves not yet finished are discarded first.

#include <termios.h>

#include <string>
#include <vector>

namespace zolt::terminal_restore {

// Takes note of the terminal `fd` and its modes from before the program changed them,
// and installs the handlers. At most one terminal is held at a time.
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

// Puts the previous signal handlers back and forgets the terminal.
void disarm();

}  // namespace zolt::terminal_restore
