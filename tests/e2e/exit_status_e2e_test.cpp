// What a shell sees when the program ends, end to end in a real terminal: each exit
// status, the notices on standard error, and the device named with -D opened before the
// terminal is taken. ALSA's default device is one that cannot be opened (a card that is
// not there, as on a machine with no sound server), from a private ~/.asoundrc.

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "support/tmux_session.h"

namespace zolt {
namespace {

using testing::shell_quoted;
using testing::TmuxSession;

constexpr std::string_view menu_prompt = "Make selection and press ENTER ? ";

// ALSA's default: a card that is not there. zolt_null: a device that opens and plays.
constexpr const char* asoundrc =
    "pcm.!default { type hw card 9 }\n"
    "pcm.zolt_null { type null }\n";

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The program in tmux with `before` (settings) and `arguments`, HOME its own folder with
// the .asoundrc above and the files answers ("8") and question ("1") for redirected
// input; standard error to the file err.txt, or with `stderr_on_screen` to the terminal
// (which the session keeps as descriptor 3).
TmuxSession started(const std::string& before, const std::string& arguments,
                    bool stderr_on_screen = false) {
  testing::TmuxOptions options;
  options.files[".asoundrc"] = asoundrc;
  options.files["answers"] = "8\n";
  options.files["question"] = "1\n";
  return TmuxSession("HOME=\"$PWD\" " + before + " " + shell_quoted(ZOLT_BINARY) + " " + arguments +
                         (stderr_on_screen ? " 2>&3" : " 2>err.txt"),
                     options);
}

std::string file_text(const TmuxSession& tmux, const std::string& name) {
  std::ifstream in(tmux.folder() + "/" + name);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void answer(TmuxSession& tmux, std::string_view text) {
  tmux.type(text);
  tmux.press("Enter");
}

// Once the program waits for the key of "Hit any key to return to system", a key.
void press_the_last_key(TmuxSession& tmux) {
  ASSERT_TRUE(tmux.wait_for_text("Hit any key to return to system")) << tmux.text();
  ASSERT_TRUE(tmux.wait_for_key_read());
  tmux.press("x");
}

struct StatusCase {
  const char* name;
  const char* arguments;
  // What the user does once the program has started (with the arguments' input).
  void (*act)(TmuxSession&);
  int status;
};

void PrintTo(const StatusCase& c, std::ostream* os) {
  *os << c.name;
}

const StatusCase status_cases[] = {
    {"Quit", "",
     [](TmuxSession& t) {
       ASSERT_TRUE(t.wait_for_text(menu_prompt));
       answer(t, "10");
     },
     0},
    // The first page of the explanation waits for a key: the input has ended there.
    {"RedirectedInputEndingAtAKeyWait", "< answers", [](TmuxSession&) {}, 0},
    {"RunTimeErrorReport", "",
     [](TmuxSession& t) {
       ASSERT_TRUE(t.wait_for_text(menu_prompt));
       for (std::string_view a : {"1", "50000", "1", "9", "0", ""}) answer(t, a);
       press_the_last_key(t);
     },
     1},
    // Error 62 at the manual entry's first question, reported without a key wait.
    {"RedirectedInputEndingInsideAQuestion", "< question", [](TmuxSession&) {}, 1},
    {"BreakReport", "",
     [](TmuxSession& t) {
       ASSERT_TRUE(t.wait_for_text(menu_prompt));
       t.type("4");
       t.press("C-c");
       press_the_last_key(t);
     },
     130},
    {"EmptyDevice", "--device=", [](TmuxSession&) {}, 2},
    {"EmptyWavFile", "--wav=", [](TmuxSession&) {}, 2},
    {"NamedDeviceThatCannotBeOpened", "-D hw:7,0", [](TmuxSession&) {}, 1},
};

class ExitStatusEndToEnd : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatusEndToEnd, IsTheOneOfTheWayTheProgramEnded) {
  const StatusCase& c = GetParam();
  TmuxSession tmux = started("", c.arguments);
  c.act(tmux);
  EXPECT_EQ(tmux.wait_for_exit(), c.status) << tmux.text();
  EXPECT_EQ(tmux.stty_before(), tmux.stty_after());
}

INSTANTIATE_TEST_SUITE_P(Ways, ExitStatusEndToEnd, ::testing::ValuesIn(status_cases),
                         [](const auto& info) { return std::string(info.param.name); });

// The open log of the preloaded library (slow_open below) once it shows `text`.
bool wait_for_log(const TmuxSession& tmux, const std::string& text) {
  for (int k = 0; k < 1500; ++k) {
    if (file_text(tmux, "opens.txt") == text) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::string slow_open(int delay_ms, const std::string& log = "");

// Nothing was played, so nothing is said: the last screen stays where it was, and the
// shell goes on at column 1 below the program's cursor row. The default device's open
// has failed before the program ends.
TEST(NothingPlayedEndToEnd, WithNoDeviceAndNothingPlayedNothingIsSaid) {
  {
    TmuxSession tmux = started(slow_open(0, "opens.txt"), "", true);
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    ASSERT_TRUE(wait_for_log(tmux, "default failed\n")) << file_text(tmux, "opens.txt");
    answer(tmux, "10");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(trimmed(tmux.row(8)), "1 = Enter frequencies manually") << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(21)), std::string(menu_prompt) + "10") << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(22)), "") << tmux.text();
    EXPECT_EQ(tmux.cursor(), std::make_pair(23, 1));
  }
  {
    TmuxSession tmux = started(slow_open(0, "opens.txt"), "", true);
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    ASSERT_TRUE(wait_for_log(tmux, "default failed\n")) << file_text(tmux, "opens.txt");
    tmux.type("12");
    tmux.press("C-c");
    press_the_last_key(tmux);
    EXPECT_EQ(tmux.wait_for_exit(), 130);
    EXPECT_EQ(trimmed(tmux.row(21)), std::string(menu_prompt) + "12*Break*") << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(22)), "Hit any key to return to system") << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(23)), "") << tmux.text();
    EXPECT_EQ(tmux.cursor(), std::make_pair(24, 1));
  }
}

// From the menu: a list run of one 440 Hz tone for .01 minutes, back to the menu, and 10
// to leave, which ends the program with 0.
void play_a_tone_and_leave(TmuxSession& tmux) {
  for (std::string_view a : {"1", "440", "1", "9", ".01", ""}) answer(tmux, a);
  ASSERT_TRUE(tmux.wait_for_text("Touch anykey to continue.")) << tmux.text();
  ASSERT_TRUE(tmux.wait_for_key_read());
  tmux.press("Enter");
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
  answer(tmux, "10");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
}

// A tone was queued and could not be heard: then it is said, as a notice of zolt's.
TEST(NothingPlayedEndToEnd, ATonePlayedWithoutADeviceIsSaidAtTheEnd) {
  TmuxSession tmux = started("", "");
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
  play_a_tone_and_leave(tmux);
  const std::string err = file_text(tmux, "err.txt");
  EXPECT_EQ(err.rfind("zolt: No sound could be played: the sound device could not be opened (", 0),
            0u)
      << err;
}

// A device named with -D that cannot be opened: ALSA's reason, before the screen.
TEST(NamedDeviceEndToEnd, OneThatCannotBeOpenedIsSaidBeforeTheTerminalIsTaken) {
  for (const char* device : {"hw:7,0", "nosuch", "default"}) {
    SCOPED_TRACE(device);
    TmuxSession tmux = started("", std::string("-D ") + device);
    EXPECT_EQ(tmux.wait_for_exit(), 1);
    EXPECT_EQ(file_text(tmux, "err.txt"), std::string("zolt: cannot open the sound device ") +
                                              device + ": No such file or directory\n");
    EXPECT_EQ(tmux.text().find("Zolt tone generator"), std::string::npos) << tmux.text();
    EXPECT_EQ(tmux.stty_before(), tmux.stty_after());
  }
}

// The settings that preload the library that delays every open by `delay_ms` and logs
// each into the file `log`.
std::string slow_open(int delay_ms, const std::string& log) {
  return std::string("LD_PRELOAD='") + ZOLT_SLOW_OPEN_SHIM +
         "' ZOLT_TEST_OPEN_DELAY_MS=" + std::to_string(delay_ms) +
         (log.empty() ? "" : " ZOLT_TEST_OPEN_LOG=" + log);
}

// Within 2.5 s the failure is still said before the screen; past them the program starts,
// and the player takes the device if it ever opens.
TEST(NamedDeviceSlowOpen, IsWaitedForTwoAndAHalfSecondsBeforeTheScreen) {
  {
    TmuxSession tmux = started(slow_open(1500), "-D nosuch");
    EXPECT_EQ(tmux.wait_for_exit(), 1);
    EXPECT_EQ(file_text(tmux, "err.txt"),
              "zolt: cannot open the sound device nosuch: No such file or directory\n");
  }
  {
    TmuxSession tmux = started(slow_open(4000), "-D nosuch");
    ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
    answer(tmux, "10");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
    EXPECT_EQ(file_text(tmux, "err.txt"), "");
  }
}

// The device named is opened once, before the screen, and the tones go through that
// handle: a hw device would refuse a second open.
TEST(NamedDeviceSlowOpen, IsOpenedOnceAndPlayedThrough) {
  TmuxSession tmux = started(slow_open(0, "opens.txt"), "-D zolt_null");
  ASSERT_TRUE(tmux.wait_for_text(menu_prompt)) << tmux.text();
  EXPECT_EQ(file_text(tmux, "opens.txt"), "zolt_null\n") << "opened before the screen";
  play_a_tone_and_leave(tmux);
  EXPECT_EQ(file_text(tmux, "opens.txt"), "zolt_null\n");
  EXPECT_EQ(file_text(tmux, "err.txt"), "") << "the tone was played";
}

}  // namespace
}  // namespace zolt
