#pragma once
// A pseudo terminal for tests of what the program does to its terminal: the test holds the
// master side, where a terminal emulator reads the output and types the keys, and hands
// the other side to the code under test as its terminal.

#include <string>

namespace zolt::testing {

// Fills the output queue of the terminal open non-blocking as `fd` until it takes nothing
// more, as a terminal that has stopped reading leaves it.
void fill_output_queue(int fd);

class PseudoTerminal {
 public:
  // A terminal of 80 columns and 25 rows. Throws std::runtime_error when the system gives
  // none.
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // The terminal's side, open for reading and writing (not made the controlling terminal).
  int terminal() const { return terminal_; }
  // Another descriptor of the terminal's side, opened afresh with `extra_flags`.
  int open_terminal(int extra_flags) const;

  // Types `keys` on the terminal, and waits until they are there to be read (false when
  // they did not come within a few seconds).
  bool type(const std::string& keys) const;

  // What the terminal's side has written and nobody has read yet, read without waiting.
  std::string take_output();

  // Fills the terminal's output queue (fill_output_queue) while nobody reads it.
  void fill_output() const;

 private:
  int master_ = -1;
  int terminal_ = -1;
  std::string path_;
};

}  // namespace zolt::testing
