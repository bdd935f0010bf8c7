#include "console/line_input.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console/text_screen.h"
#include "support/error_number.h"
#include "support/scripted_keys.h"
#include "system/restart_or_end.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

using testing::ScriptedKeys;
namespace ext = extended_code;

std::string padded(std::string text) {
  text.resize(TextScreen::screen_columns, ' ');
  return text;
}

const std::string blank_row = padded("");

// What the screen shows each time line input asks for a key.
struct CursorView {
  bool visible;
  CursorShape shape;
  int row;
  int column;
  friend bool operator==(const CursorView&, const CursorView&) = default;
};

// Scripted keys that note the screen's cursor at every read.
class WatchedKeys : public ScriptedKeys {
 public:
  WatchedKeys(const TextScreen& screen, bool keyboard = true)
      : ScriptedKeys(keyboard), screen_(screen) {}
  std::optional<Key> read_key(bool wait) override {
    seen.push_back(CursorView{screen_.cursor_visible(), screen_.cursor_shape(), screen_.row(),
                              screen_.column()});
    return ScriptedKeys::read_key(wait);
  }
  std::vector<CursorView> seen;

 private:
  const TextScreen& screen_;
};

struct Fixture {
  TextScreen screen;
  WatchedKeys keys{screen};
  int beeps = 0;
  LineInput input{screen, keys, [this] { ++beeps; }};
};

struct NumberCase {
  const char* name;
  std::string typed;  // every line ends with Enter
  float value;
  std::vector<std::string> rows;  // rows 1, 2... as shown afterwards
};

const NumberCase number_cases[] = {
    {"Enter alone", "\r", 0.0f, {"Q? "}},
    {"1 0", "1 0\r", 10.0f, {"Q? 1 0"}},
    {"blanks around", "  42  \r", 42.0f, {"Q?   42  "}},
    {"hexadecimal", "&H1F\r", 31.0f, {"Q? &H1F"}},
    {"abc", "abc\r7\r", 7.0f, {"Q? abc", "", "Redo from start", "Q? 7"}},
    {"5 cps", "5 cps\r8\r", 8.0f, {"Q? 5 cps", "", "Redo from start", "Q? 8"}},
    {"1,5", "1,5\r\r", 0.0f, {"Q? 1,5", "", "Redo from start", "Q? "}},
    {"1E39", "1E39\r2\r", 2.0f, {"Q? 1E39", "", "Overflow", "Redo from start", "Q? 2"}},
    {"3.5%", "3.5%\r3\r", 3.0f, {"Q? 3.5%", "", "Type mismatch", "Redo from start", "Q? 3"}},
    {"refused twice",
     "x\ry\r1\r",
     1.0f,
     {"Q? x", "", "Redo from start", "Q? y", "", "Redo from start", "Q? 1"}},
};

TEST(LineInput, NumberAnswersAndRefusals) {
  for (const NumberCase& c : number_cases) {
    Fixture f;
    f.keys.type(c.typed);
    EXPECT_EQ(f.input.input_number("Q"), c.value) << c.name;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(f.screen.row_text(static_cast<int>(i) + 1), padded(c.rows[i]))
          << c.name << ", row " << i + 1;
    }
    // The next output starts at column 1 of the row below the last answer.
    EXPECT_EQ(f.screen.row(), static_cast<int>(c.rows.size()) + 1) << c.name;
    EXPECT_EQ(f.screen.column(), 1) << c.name;
    EXPECT_FALSE(f.screen.cursor_visible()) << c.name;
    EXPECT_EQ(f.keys.waiting(), 0u) << c.name;
  }
}

struct TextCase {
  const char* name;
  std::vector<Key> keys;  // up to the Enter of the accepted answer
  std::string answer;
  std::vector<std::string> rows;
};

std::vector<Key> typed(std::string_view text) {
  std::vector<Key> keys;
  for (char c : text) keys.push_back(Key::character(static_cast<std::uint8_t>(c)));
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const std::vector<Key> home_key = {Key::extended(ext::home)};
const std::vector<Key> right_key = {Key::extended(ext::right)};
const std::vector<Key> backspace = {Key::character(8)};

const TextCase text_cases[] = {
    {"Enter alone", typed("\r"), "", {"Name? "}},
    {"blanks around", typed("  abc  \r"), "abc", {"Name?   abc  "}},
    {"Right at the end adds a dropped blank",
     typed("ab") + right_key + typed("\r"),
     "ab",
     {"Name? ab "}},
    {"Backspace at 0 deletes the first",
     typed("abc") + home_key + backspace + typed("\r"),
     "bc",
     {"Name? bc"}},
    {"5,6 refused",
     typed("5,6\r\"5,6\"\r"),
     "5,6",
     {"Name? 5,6", "", "Redo from start", "Name? \"5,6\""}},
    {"quoted then text refused",
     typed("\"a\"x\rok\r"),
     "ok",
     {"Name? \"a\"x", "", "Redo from start", "Name? ok"}},
    {"shrinking blanks the freed cells",
     typed("abcdef") + home_key + typed("\x05xy\r"),
     "xy",
     {"Name? xy"}},
    {"insert mode",
     typed("ad") + std::vector<Key>{Key::extended(ext::left), Key::extended(ext::insert)} +
         typed("bc\r"),
     "abcd",
     {"Name? abcd"}},
};

TEST(LineInput, TextAnswersAndTheLineShown) {
  for (const TextCase& c : text_cases) {
    Fixture f;
    for (const Key& key : c.keys) f.keys.press(key);
    EXPECT_EQ(f.input.input_text("Name"), c.answer) << c.name;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
      EXPECT_EQ(f.screen.row_text(static_cast<int>(i) + 1), padded(c.rows[i]))
          << c.name << ", row " << i + 1;
    }
    EXPECT_EQ(f.screen.row(), static_cast<int>(c.rows.size()) + 1) << c.name;
    EXPECT_EQ(f.beeps, 0) << c.name;
  }
}

TEST(LineInput, PromptContinuesOnTheNextRowWithoutMovingFirst) {
  Fixture f;
  f.screen.locate(1, 75);
  f.keys.type("5\r");
  EXPECT_EQ(f.input.input_number("How many minutes "), 5.0f);
  EXPECT_EQ(f.screen.row_text(1).substr(74), "How ma");
  EXPECT_EQ(f.screen.row_text(2), padded("ny minutes ? 5"));
}

TEST(LineInput, EmptyPromptFollowsWhatWasPrinted) {
  Fixture f;
  f.screen.put_text("Frequency");
  f.keys.type("440\r");
  EXPECT_EQ(f.input.input_number(""), 440.0f);
  EXPECT_EQ(f.screen.row_text(1), padded("Frequency? 440"));
}

TEST(LineInput, The256thCharacterIsRefusedWithTheBeep) {
  Fixture f;
  f.keys.type(std::string(256, 'a') + "\r");
  EXPECT_EQ(f.input.input_text(""), std::string(255, 'a'));
  EXPECT_EQ(f.beeps, 1);
  // "? " and 255 characters fill rows 1 to 3 and 17 columns of row 4.
  EXPECT_EQ(f.screen.row_text(4), padded(std::string(17, 'a')));
  EXPECT_EQ(f.screen.row(), 5);
}

TEST(LineInput, TypedCharactersTakeTheCurrentColours) {
  Fixture f;
  f.screen.set_color(14, 1);
  f.keys.type("7\r");
  f.input.input_number("");
  EXPECT_EQ(f.screen.cell(1, 3), (Cell{'7', Attribute{14, 1, false}}));
}

// Control characters show as their glyphs, also those put_char carries out; an unmappable
// character beeps and enters nothing.
TEST(LineInput, ControlCharactersAreGlyphsAndUnmappableBeeps) {
  Fixture f;
  f.keys.type("\x01\x1e\x1f").press(Key::unmappable()).type("\x1a\r");
  EXPECT_EQ(f.input.input_text(""), "\x01\x1e\x1f\x1a");
  EXPECT_EQ(f.screen.row_text(1), padded("? \x01\x1e\x1f\x1a"));
  EXPECT_EQ(f.screen.row(), 2);
  EXPECT_EQ(f.beeps, 1);
}

TEST(LineInput, CursorShapeFollowsTheModeWhileWaiting) {
  Fixture f;
  f.keys.type("ab")
      .press(Key::extended(ext::insert))
      .type("c")
      .press(Key::extended(ext::left))
      .type("\r");
  f.input.input_text("Q");
  const std::vector<CursorView> expected = {
      {true, CursorShape::underline, 1, 4},   // before the first key
      {true, CursorShape::underline, 1, 5},   // after a
      {true, CursorShape::underline, 1, 6},   // after b
      {true, CursorShape::half_block, 1, 6},  // after Ins
      {true, CursorShape::half_block, 1, 7},  // after c
      {true, CursorShape::underline, 1, 6},   // Left ends insert mode
  };
  EXPECT_EQ(f.keys.seen, expected);
  EXPECT_FALSE(f.screen.cursor_visible());
}

// An answer that grows past row 24 scrolls the window; edits later in the answer still
// land on its cells, and row 25 is never touched.
TEST(LineInput, AnswerWrappingPastRow24) {
  Fixture f;
  f.screen.locate(25, 1);
  f.screen.put_text("status");
  f.screen.locate(23, 1);
  f.keys.type(std::string(200, 'a')).press(Key::extended(ext::home)).type("X");
  f.keys.press(Key::extended(ext::end));
  for (int i = 0; i < 60; ++i) f.keys.press(Key::character(8));
  f.keys.type("\r");
  EXPECT_EQ(f.input.input_text("Q"), "X" + std::string(139, 'a'));
  // The answer began on row 23; one scroll moved it to row 22.
  EXPECT_EQ(f.screen.row_text(22), "Q? X" + std::string(76, 'a'));
  EXPECT_EQ(f.screen.row_text(23), padded(std::string(63, 'a')));
  EXPECT_EQ(f.screen.row_text(24), blank_row);
  EXPECT_EQ(f.screen.row_text(25), padded("status"));
  EXPECT_EQ(f.screen.row(), 24);
  EXPECT_EQ(f.screen.column(), 1);
}

// A line that ends exactly at column 80 of row 24 leaves the cursor line-full on that
// row (shown on column 80): the window scrolls only when a character goes past it.
TEST(LineInput, AnswerEndingAtTheLastColumnOfTheWindow) {
  Fixture f;
  f.screen.locate(24, 1);
  f.screen.print_text("Q", Ending::stay);
  f.keys.type(std::string(77, 'b')).type("c").press(Key::character(8)).type("\r");
  EXPECT_EQ(f.input.input_text(""), std::string(77, 'b'));
  const std::vector<CursorView> last_reads(f.keys.seen.end() - 3, f.keys.seen.end());
  const std::vector<CursorView> expected = {
      {true, CursorShape::underline, 24, 81},  // 77 b: full to column 80, no scroll yet
      {true, CursorShape::underline, 24, 2},   // c went to the next row, which scrolled
      {true, CursorShape::underline, 23, 81},  // Backspace: line-full on the row above
  };
  EXPECT_EQ(last_reads, expected);
  EXPECT_EQ(f.screen.row_text(23), "Q? " + std::string(77, 'b'));
  EXPECT_EQ(f.screen.row_text(24), blank_row);
  EXPECT_EQ(f.screen.row(), 24);
  EXPECT_EQ(f.screen.column(), 1);
}

// A prompt that fills its row: the cursor waits line-full at its end, nothing scrolls
// before a key is typed.
TEST(LineInput, PromptEndingAtColumn80WaitsWithoutScrolling) {
  Fixture f;
  f.screen.locate(24, 1);
  f.keys.type("\r");
  EXPECT_EQ(f.input.input_text(std::string(78, 'p')), "");
  EXPECT_EQ(f.keys.seen.front(), (CursorView{true, CursorShape::underline, 24, 81}));
}

// A long paste of every kind of key: the answer is what the editor makes of the keys, the
// screen shows exactly that line, and nothing is left over.
TEST(LineInput, TenThousandMixedKeys) {
  std::vector<Key> keys;
  std::uint32_t state = 12345;
  for (int i = 0; i < 10000; ++i) {
    state = state * 1103515245u + 12345u;
    const auto code = static_cast<std::uint8_t>(state >> 16);
    switch ((state >> 8) % 4) {
      case 0:
        keys.push_back(Key::extended(code));
        break;
      case 1:
        keys.push_back(Key::unmappable());
        break;
      default:
        // Enter and the break key would end the answer early.
        if (code != 13 && code != 3) keys.push_back(Key::character(code));
        break;
    }
  }
  LineEditor oracle;
  int refused = 0;
  for (const Key& key : keys) {
    if (oracle.apply(key) == EditOutcome::beep) ++refused;
  }
  ASSERT_FALSE(oracle.line().empty());

  Fixture f;
  f.screen.locate(20, 1);
  for (const Key& key : keys) f.keys.press(key);
  f.keys.type("\x03");
  try {
    f.input.input_text("");
    FAIL() << "the break key did not end the program";
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(end.condition_pending);
  }
  std::string shown;
  for (int row = 20; row <= 23; ++row) shown += f.screen.row_text(row);
  std::string expected = "? " + oracle.line() + "*Break*";
  expected.resize(shown.size(), ' ');
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(f.screen.row_text(19), blank_row);
  EXPECT_EQ(f.screen.row_text(24), blank_row);
  EXPECT_EQ(f.beeps, refused);
}

TEST(LineInput, BreakKeyPrintsBreakAtTheEndAndDropsTypeAhead) {
  Fixture f;
  f.keys.type("12").press(Key::extended(ext::home)).type("\x03").type("34\r");
  try {
    f.input.input_number("Q");
    FAIL() << "no ending";
  } catch (const ProgramEnd& end) {
    EXPECT_TRUE(end.condition_pending);
  }
  EXPECT_EQ(f.screen.row_text(1), padded("Q? 12*Break*"));
  EXPECT_EQ(f.keys.waiting(), 0u);
  EXPECT_FALSE(f.screen.cursor_visible());
}

using testing::error_number_of;

TEST(LineInput, EndOfRedirectedInputRaises62) {
  for (const std::string text : {"", "12", "abc\r"}) {
    TextScreen screen;
    ScriptedKeys keys(/*keyboard=*/false);
    keys.type(text);
    LineInput input(screen, keys, [] {});
    EXPECT_EQ(error_number_of([&] { input.input_number("Q"); }), error::input_past_end)
        << "after '" << text << "'";
    EXPECT_FALSE(screen.cursor_visible());
  }
}

// Redirected input ends lines with a line feed alone or with CR LF; on the keyboard a
// line feed (Ctrl+J) is ignored.
TEST(LineInput, LineEndsOfRedirectedInput) {
  TextScreen screen;
  ScriptedKeys keys(/*keyboard=*/false);
  keys.type("10\n20\r\n\r\n7\n\n");
  LineInput input(screen, keys, [] {});
  EXPECT_EQ(input.input_number("A"), 10.0f);
  EXPECT_EQ(input.input_number("B"), 20.0f);
  EXPECT_EQ(input.input_text("C"), "");
  EXPECT_EQ(input.input_number("D"), 7.0f);
  EXPECT_EQ(input.input_number("E"), 0.0f);
  EXPECT_EQ(keys.waiting(), 0u);
  EXPECT_EQ(screen.row_text(4), padded("D? 7"));

  TextScreen console;
  ScriptedKeys typed_keys;
  typed_keys.type("1\n2\r");
  LineInput typed_input(console, typed_keys, [] {});
  EXPECT_EQ(typed_input.input_number("Q"), 12.0f);
}

}  // namespace
}  // namespace zolt
