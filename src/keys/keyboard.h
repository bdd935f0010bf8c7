#pragma once
// The key services of the runs and the any-key prompts: poll_key looks without waiting,
// wait_key waits. Both read the type-ahead that line input shares.

#include <cstdint>
#include <string>

namespace zolt {

class KeySource;

// True for the PC extended codes that the key services report (F1 59, Up 72...); keys
// with any other extended code are discarded as if they had not been pressed.
bool is_reported_extended_code(std::uint8_t code);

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
