#pragma once
// The program never switches the terminal to its alternate screen, so that its last
// screen stays for the shell to see. ncurses sends the terminal's enter_ca_mode (smcup)
// while it starts and gives no way to refuse it, so the program lets ncurses read a
// private copy of the terminal's compiled terminfo entry in which the two alternate
// screen capabilities (smcup, rmcup) are marked absent.
//
// The copy also leaves the numeric keypad in its numeric mode: the keypad mode string
// (smkx), which ncurses sends so that the cursor keys send what terminfo says, mostly
// also switches the keypad to sequences that terminfo cannot name, where the PC's
// keypad types its digits and signs.

#include <string>

namespace zolt {

class PlainScreenTerminfo {
 public:
  // Writes the copy for terminal type `term` into a fresh folder under the temporary
  // folder. When the entry cannot be found or copied, ready() is false.
  explicit PlainScreenTerminfo(const std::string& term);
  // Removes the copy and its folder.
  ~PlainScreenTerminfo();
  PlainScreenTerminfo(const PlainScreenTerminfo&) = delete;
  PlainScreenTerminfo& operator=(const PlainScreenTerminfo&) = delete;

  bool ready() const { return ready_; }
  // The folder to give ncurses as TERMINFO.
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
  std::string subfolder_;
  std::string file_;
  bool ready_ = false;
};

// The compiled entry `entry` with smcup and rmcup marked absent; empty when `entry` is
// not a compiled terminfo entry.
std::string without_alternate_screen(std::string entry);

// The compiled entry `entry` with the keypad application mode (ESC =) taken off the
// start or the end of its keypad mode string; unchanged when that is not there.
std::string with_numeric_keypad(std::string entry);

}  // namespace zolt
