#pragma once
// Answering the program's questions under tmux, as a user types.

#include <gtest/gtest.h>

#include <string>

#include "support/tmux_session.h"

namespace zolt::testing {

// Types `text` (nothing when empty) and Enter once `question` shows; a question that
// never shows fails the test with the screen.
inline void answer(TmuxSession& tmux, const std::string& question, const std::string& text) {
  ASSERT_TRUE(tmux.wait_for_text(question)) << question << "\n" << tmux.text();
  if (!text.empty()) tmux.type(text);
  tmux.press("Enter");
}

}  // namespace zolt::testing
