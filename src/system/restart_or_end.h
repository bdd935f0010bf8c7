#pragma once
// The two ways out of any step that name no point of the program: restart, and the end
// of the program. Both are thrown and caught by the program's top level.

namespace zolt {

// `restart`: thrown from anywhere; the top level silences the tones, closes the files,
// resets the program's state and the error trap and continues at the top of the program.
struct RestartRequest {};

// The ending of the program. `condition_pending` is true after an error report or the
// break key: on the console the ending then asks for a key before the program ends.
struct ProgramEnd {
  bool condition_pending = false;
};

// The program's normal end, chosen by the user: the ending with no condition pending.
[[noreturn]] void quit();

// Starts the program afresh at its top, as described at RestartRequest.
[[noreturn]] void restart();

}  // namespace zolt
