/*
 * Checks how the keyboard turns key presses into the strings a program reads, and which extended
 * codes it reports at all. The key tests script their presses into a ScriptedKeys, put a Keyboard
 * over it and read through poll_key or wait_key, which draw on the same queue of keys. The two
 * differ on an extended key: polling gives a zero character and the code, waiting gives the zero
 * alone.
 */
#include "keys/keyboard.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "support/scripted_keys.h"
#include "system/restart_or_end.h"

namespace zolt {
namespace {

using testing::ScriptedKeys;
namespace ext = extended_code;

// The reported codes written out range by range as the key table lists them.
std::set<int> reported_codes() {
  std::set<int> codes = {3, 15, 71, 72, 73, 75, 77, 79, 80, 81, 82, 83, 114, 132};
  const std::pair<int, int> ranges[] = {
      {16, 25},   {30, 38},   {44, 50},   {59, 68},   {84, 93},   {94, 103},  {104, 113},
      {115, 119}, {120, 131}, {133, 134}, {135, 136}, {137, 138}, {139, 140},
  };
  for (const auto& [first, last] : ranges) {
    for (int code = first; code <= last; ++code) codes.insert(code);
  }
  // The single codes and the ranges join up: 79 to 140 comes out without a gap, and nothing above
  // 140 is reported.
  return codes;
}

TEST(Keyboard, ExtendedCodeTable) {
  const std::set<int> reported = reported_codes();
  // Counts in an int, since an eight-bit counter would wrap from 255 to 0 and never leave the
  // loop.
  for (int code = 0; code <= 255; ++code) {
    EXPECT_EQ(is_reported_extended_code(static_cast<std::uint8_t>(code)), reported.count(code) == 1)
        << "extended code " << code;
  }
}

struct KeyCase {
  const char* name;
  Key key;
  std::string polled;  // what poll_key gives, then nothing is left
  std::string waited;  // what wait_key gives
};

// The zero character is given by count or in a braced list because a literal "\0" would convert to
// an empty string. 140 needs its cast: where char is signed, the braces would reject the
// narrowing.
const KeyCase key_cases[] = {
    {"slash", Key::character('/'), "/", "/"},
    {"Enter", Key::character(13), "\r", "\r"},
    {"Esc", Key::character(27), "\x1b", "\x1b"},
    {"Ctrl+C is an ordinary character", Key::character(3), "\x03", "\x03"},
    {"code page byte", Key::character(0xE1), "\xE1", "\xE1"},
    {"F1", Key::extended(ext::f1), std::string{'\0', 59}, std::string(1, '\0')},
    {"Up", Key::extended(ext::up), std::string{'\0', 72}, std::string(1, '\0')},
    {"Alt+F12", Key::extended(ext::alt_f12), std::string{'\0', char(140)}, std::string(1, '\0')},
    {"Ctrl+2", Key::extended(ext::ctrl_2), std::string{'\0', 3}, std::string(1, '\0')},
};

TEST(Keyboard, EachKindOfKey) {
  for (const KeyCase& c : key_cases) {
    ScriptedKeys polled;
    polled.press(c.key);
    Keyboard poller(polled);
    EXPECT_EQ(poller.poll_key(), c.polled) << c.name;
    EXPECT_EQ(poller.poll_key(), "") << c.name;

    ScriptedKeys waited;
    waited.press(c.key).type("z");
    Keyboard waiter(waited);
    EXPECT_EQ(waiter.wait_key(), c.waited) << c.name;
    // The extended code does not come back on a later read.
    EXPECT_EQ(waiter.wait_key(), "z") << c.name;
  }
}

TEST(Keyboard, PollWithNothingTypedReturnsEmptyEveryTime) {
  ScriptedKeys keys;
  Keyboard keyboard(keys);
  EXPECT_EQ(keyboard.poll_key(), "");
  EXPECT_EQ(keyboard.poll_key(), "");
}

TEST(Keyboard, UnknownKeysAreSkippedAndTypeAheadStaysInOrder) {
  ScriptedKeys keys;
  keys.press(Key::extended(ext::ctrl_up))
      .press(Key::unmappable())
      .type("a")
      .press(Key::extended(ext::ctrl_down))
      .press(Key::extended(ext::f1))
      .type("b")
      .press(Key::extended(146));
  Keyboard keyboard(keys);
  EXPECT_EQ(keyboard.poll_key(), "a");
  EXPECT_EQ(keyboard.wait_key(), std::string(1, '\0'));
  EXPECT_EQ(keyboard.poll_key(), "b");
  EXPECT_EQ(keyboard.poll_key(), "");  // the unknown key at the end is dropped
  // Proves that the poll before took code 146 off the queue instead of leaving it to be met again.
  EXPECT_EQ(keys.waiting(), 0u);
}

// The end of redirected input ends the program normally, with nothing pending.
TEST(Keyboard, EndOfRedirectedInputQuits) {
  for (const bool wait : {false, true}) {
    ScriptedKeys keys(/*keyboard=*/false);
    // A key typed before the end must still be delivered; only the next read finds nothing and
    // throws ProgramEnd.
    keys.type("/");
    Keyboard keyboard(keys);
    EXPECT_EQ(keyboard.poll_key(), "/");
    try {
      if (wait) {
        keyboard.wait_key();
      } else {
        keyboard.poll_key();
      }
      ADD_FAILURE() << "no end, wait=" << wait;
    } catch (const ProgramEnd& end) {
      EXPECT_FALSE(end.condition_pending) << "wait=" << wait;
    }
  }
}

}  // namespace
}  // namespace zolt
