#pragma once
// Giving the terminal back as it was, also when the program is ended by a signal: every
// signal whose default is to end the program (SIGTERM, SIGHUP, SIGINT and SIGQUIT sent by
// kill, SIGSEGV and SIGABRT from a fault, SIGALRM, SIGUSR1...), except SIGPIPE and SIGXFSZ,
// which the program ignores so that the failing write reports its error. The handler may
// only use async-signal-safe calls, so everything it writes is prepared beforehand; it
// also removes the temporary files of saves not yet finished, and then dies of the signal
// as it would have without the program's handler (exit status 128 + the signal's number).
//
// Giving the terminal back never waits on it, so that the program ends also when the
// terminal's output is stopped or nobody reads it any more: the modes are set at once,
// a stopped output is started, and the bytes go through a non-blocking descriptor of the
// restore's own, given up after give_up_after_ms in all; pending output the terminal did
// not take is then dropped. The handler also drops the keys not yet read.

#include <termios.h>

#include <string>
#include <vector>

namespace zolt::terminal_restore {

// How long giving the terminal back waits in all for the terminal to take its bytes. A
// terminal that reads takes a few hundred bytes at once (they only join its queue); one
// whose output is stopped, or that has stopped reading, takes nothing however long it is
// given, and the program must end all the same. Within 200 ms any terminal that reads
// makes room for them (but a slow serial line with a full queue, whose unsent output is
// then dropped), and the end still feels immediate.
inline constexpr long give_up_after_ms = 200;

// Installs the handlers; the first thing the program does, so that no moment is without
// them. They stay to the end. A signal that was ignored when the program started (nohup)
// stays ignored. Safe to call again.
void install_signal_handlers();

// Takes note of the terminal `fd` and its modes from before the program changed them, and
// opens the terminal a second time, non-blocking, for the restore's bytes (without it they
// are left out). At most one terminal is held at a time.
void arm(int fd, const termios& saved_modes);

// What puts the terminal's attributes and modes back (sgr0, cursor visible, cursor shape
// reset, keypad off...), and the cursor moves to column 1 of each row 0, 1, 2... of the
// terminal; empty when there is no terminfo.
void set_sequences(const std::string& reset, const std::vector<std::string>& row_moves);

// Where the cursor goes at the end: column 1 of terminal row `row` (0 is the top). A
// row past the last move of set_sequences is reached by a line feed from the last one.
void set_final_row(int row);

// Sets the saved modes (TCSANOW), starts an output stopped by tcflow (TCOON), and writes
// the final cursor move and the reset sequences, waiting at most give_up_after_ms in all
// for the terminal to take them; when it does not, drops its pending output (TCOFLUSH)
// and writes them once more into the room that makes. Async-signal-safe and errno left as it
// was; does nothing when not armed.
void restore_now();

// Forgets the terminal and closes the restore's descriptor; a signal from now on restores
// nothing.
void disarm();

}  // namespace zolt::terminal_restore
