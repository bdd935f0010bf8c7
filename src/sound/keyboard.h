#pragma once
// The key services of the runs and the any-key prompts: poll_key looks without waiting,
// wait_key waits. Both read the type-ahead that line input shares.

#include <string>

namespace zolt {

class KeySource;

class Keyboard {
 public:
  explicit Keyboard(KeySource& keys) : keys_(keys) {}

  // "" when no key is waiting; one character for an ordinary key; NUL and the extended
  // code for an extended key of the table. Never waits on the keyboard. At the end of
  // redirected input the program ends normally (ProgramEnd).
  std::string poll_key();

  // Waits for a key: one character, NUL for any extended key of the table. No echo.
  std::string wait_key();

 private:
  KeySource& keys_;
};

}  // namespace zolt
