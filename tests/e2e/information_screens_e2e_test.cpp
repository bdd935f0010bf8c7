// The explanation and help screens in a real terminal: one session through both of them,
// page by page, turning pages with plain and extended keys and leaving at each page break
// with "/".

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "shell/information_pages.h"
#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";
constexpr std::string_view page_break_prompt = "Touch any key to continue or / for main menu";
constexpr std::string_view last_page_prompt = "To return to menu touch any key.";

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

struct ScreensSession {
  ScreensSession() : tmux(ZOLT_BINARY) { EXPECT_TRUE(tmux.wait_for_text(menu_prompt)); }

  // Answers the menu once it is back on a screen of its own.
  void choose(std::string_view answer) {
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(22)), "") << tmux.text();
    tmux.type(answer);
    tmux.press("Enter");
  }

  // The page's rows from row 1, the empty rows below it and `prompt` on row 24, once the
  // program waits for the key that turns the page.
  void expect_page(PageRows page, std::string_view prompt, int prompt_column = 1) {
    const std::string expected_prompt = std::string(prompt_column - 1, ' ') + std::string(prompt);
    ASSERT_TRUE(tmux.wait_for_text(prompt));
    ASSERT_TRUE(tmux.wait_for_key_read());
    const auto rows = tmux.rows();
    int row = 1;
    for (std::string_view text : page) {
      EXPECT_EQ(trimmed(rows[row - 1]), text) << "row " << row;
      ++row;
    }
    for (; row <= 23; ++row) EXPECT_EQ(trimmed(rows[row - 1]), "") << "row " << row;
    EXPECT_EQ(trimmed(rows[23]), expected_prompt);
    EXPECT_EQ(trimmed(rows[24]), "");
    EXPECT_EQ(tmux.cursor(), std::make_pair(24, prompt_column + static_cast<int>(prompt.size())));
  }

  // Presses `key` and sees the menu back on a cleared screen.
  void back_to_menu_with(const std::string& key) {
    tmux.press(key);
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(24)), "") << tmux.text();
  }

  TmuxSession tmux;
};

TEST(InformationScreensOnTheTerminal, EveryPageEveryWayOnAndEveryWayBack) {
  ScreensSession s;

  // The explanation to its end: an extended key turns the first page, an arrow ends the
  // last one.
  s.choose("8");
  s.expect_page(explanation_page_1(), page_break_prompt);
  s.tmux.press("F1");
  s.expect_page(explanation_page_2(), page_break_prompt);
  s.back_to_menu_with("Up");

  // "/" at each page break of the explanation.
  s.choose("8");
  s.expect_page(explanation_page_1(), page_break_prompt);
  s.back_to_menu_with("/");
  s.choose("8");
  s.expect_page(explanation_page_1(), page_break_prompt);
  s.tmux.press("x");
  s.expect_page(explanation_page_2(), page_break_prompt);
  s.back_to_menu_with("/");

  // The help: "/" at its page break, then to its last page under the blinking prompt.
  s.choose("9");
  s.expect_page(help_page_1(), page_break_prompt);
  s.back_to_menu_with("/");
  s.choose("9");
  s.expect_page(help_page_1(), page_break_prompt);
  s.tmux.press("Right");
  s.expect_page(help_page_2(), last_page_prompt, 20);
  // Blinking (SGR 5) white (37) from column 20, on the blue that every row has.
  const std::string screen = s.tmux.text_with_attributes();
  std::size_t row_24 = 0;
  for (int row = 1; row < 24; ++row) row_24 = screen.find('\n', row_24) + 1;
  const std::string blinking_prompt =
      std::string(19, ' ') + "\x1b[5m\x1b[37m" + std::string(last_page_prompt);
  EXPECT_EQ(screen.substr(row_24, blinking_prompt.size()), blinking_prompt) << screen;
  s.back_to_menu_with("F12");

  s.choose("10");
  EXPECT_EQ(s.tmux.wait_for_exit(), 0);
}

}  // namespace
}  // namespace zolt
