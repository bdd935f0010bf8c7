#pragma once
// The program's hold on the terminal from start to end: what shows the screen, where the
// keys come from, and putting the terminal back as it was on every way out (the normal
// end, the error report, the break key, and every signal that ends the program).

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/screen_view.h"
#include "keys/key_source.h"

namespace zolt {

// Standard output is a terminal whose type cannot place the cursor (TERM=dumb): the
// program cannot show its screen there. what() is the message for standard error.
class TerminalUnusable : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TerminalSession {
 public:
  virtual ~TerminalSession() = default;

  // Takes over the terminal: raw mode, keypad, no alternate screen. With standard output
  // redirected the screen shows on the controlling terminal when there is one; with no
  // terminal at all the program runs headless (view() is nullptr). Standard input that
  // is not a terminal gives its bytes as keys. Before anything else, installs the
  // handlers of the signals that end the program; throws TerminalUnusable, with the
  // terminal untouched, when standard output is a terminal that cannot place the cursor.
  static std::unique_ptr<TerminalSession> open();

  // Where the screen is shown; nullptr when headless.
  virtual ScreenView* view() = 0;
  virtual KeySource& keys() = 0;

  // Whether standard input and standard output are the console (a terminal) or are
  // redirected to a file, a pipe or another device.
  virtual bool stdin_is_console() const = 0;
  virtual bool stdout_is_console() const = 0;

  // The terminal's bell: BEL straight to standard output, past any buffering, so nothing
  // shows and the cursor stays.
  virtual void ring_bell() = 0;

  // Writes plain text straight to standard output (the error report when it is
  // redirected).
  virtual void write_stdout(std::string_view text) = 0;

  // Gives the terminal back: the last screen stays as it is, the cursor goes to column 1
  // of the row below the program's cursor row, and the terminal's modes, attributes and
  // cursor are those from before open(). Never waits on the terminal: on one whose output
  // is stopped or that nobody reads, it gives up after terminal_restore's bounded time.
  // Safe to call twice.
  virtual void close() = 0;

  // For standard error after close(): which terminal description stood in for an unknown
  // TERM; empty when TERM's own was used.
  virtual std::string closing_notice() const = 0;
};

}  // namespace zolt
