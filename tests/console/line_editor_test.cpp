#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt {
namespace {

namespace ext = extended_code;

constexpr bool kInsert = true;
constexpr bool kOver = false;

Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}
Key ctrl(char letter) {
  return Key::character(static_cast<std::uint8_t>(letter - '@'));
}
Key ex(std::uint8_t code) {
  return Key::extended(code);
}

const std::string kFull(LineEditor::kMaxLength, 'x');
const std::string kAlmostFull(LineEditor::kMaxLength - 1, 'x');

std::string outcome_name(EditOutcome outcome) {
  switch (outcome) {
    case EditOutcome::changed:
      return "changed";
    case EditOutcome::beep:
      return "beep";
    case EditOutcome::ignored:
      return "ignored";
    case EditOutcome::enter:
      return "enter";
    case EditOutcome::break_key:
      return "break";
  }
  return "?";
}

struct EditCase {
  const char* name;
  std::string line;
  std::size_t cursor;
  bool insert;
  Key key;
  std::string expected_line;
  std::size_t expected_cursor;
  bool expected_insert;
  EditOutcome outcome;
};

const EditCase kCases[] = {
    // Characters in both modes.
    {"overwrite replaces", "abc", 1, kOver, ch('X'), "aXc", 2, kOver, EditOutcome::changed},
    {"overwrite appends at end", "abc", 3, kOver, ch('d'), "abcd", 4, kOver, EditOutcome::changed},
    {"insert moves the rest right", "abc", 1, kInsert, ch('X'), "aXbc", 2, kInsert,
     EditOutcome::changed},
    {"high byte is a character", "", 0, kOver, Key::character(0xE1), "\xE1", 1, kOver,
     EditOutcome::changed},
    {"blank is a character", "ab", 2, kInsert, ch(' '), "ab ", 3, kInsert, EditOutcome::changed},
    {"unmappable is refused", "ab", 1, kInsert, Key::unmappable(), "ab", 1, kInsert,
     EditOutcome::beep},
    // The 255-character limit.
    {"256th character refused", kFull, 255, kOver, ch('y'), kFull, 255, kOver, EditOutcome::beep},
    {"255th character taken", kAlmostFull, 254, kOver, ch('y'), kAlmostFull + "y", 255, kOver,
     EditOutcome::changed},
    {"insert into full line refused", kFull, 3, kInsert, ch('y'), kFull, 3, kInsert,
     EditOutcome::beep},
    {"overwrite in full line taken", kFull, 0, kOver, ch('y'), "y" + kFull.substr(1), 1, kOver,
     EditOutcome::changed},
    {"Right at end of full line refused", kFull, 255, kInsert, ex(ext::right), kFull, 255, kInsert,
     EditOutcome::beep},
    // Enter and break.
    {"Enter ends line anywhere", "abc", 1, kInsert, ch('\r'), "abc", 1, kOver, EditOutcome::enter},
    {"Ctrl+M is Enter", "abc", 1, kOver, ctrl('M'), "abc", 1, kOver, EditOutcome::enter},
    {"Ctrl+C is the break key", "abc", 1, kOver, ctrl('C'), "abc", 1, kOver,
     EditOutcome::break_key},
    // Backspace and Del.
    {"Backspace deletes left", "abc", 2, kInsert, ch('\b'), "ac", 1, kInsert, EditOutcome::changed},
    {"127 is Backspace", "abc", 3, kOver, Key::character(127), "ab", 2, kOver,
     EditOutcome::changed},
    {"Backspace at 0 deletes under cursor", "abc", 0, kOver, ctrl('H'), "bc", 0, kOver,
     EditOutcome::changed},
    {"Backspace on empty line", "", 0, kInsert, ch('\b'), "", 0, kInsert, EditOutcome::changed},
    {"Del deletes under cursor", "abc", 1, kInsert, ex(ext::del), "ac", 1, kInsert,
     EditOutcome::changed},
    {"Del at end does nothing", "abc", 3, kOver, ex(ext::del), "abc", 3, kOver,
     EditOutcome::changed},
    // Cursor moves switch insert off.
    {"Left", "abc", 2, kInsert, ex(ext::left), "abc", 1, kOver, EditOutcome::changed},
    {"Left at 0", "abc", 0, kOver, ex(ext::left), "abc", 0, kOver, EditOutcome::changed},
    {"Ctrl+] is Left", "abc", 2, kOver, Key::character(29), "abc", 1, kOver, EditOutcome::changed},
    {"Right", "abc", 1, kInsert, ex(ext::right), "abc", 2, kOver, EditOutcome::changed},
    {"Right at end enters a blank", "abc", 3, kInsert, ex(ext::right), "abc ", 4, kOver,
     EditOutcome::changed},
    {"Ctrl+\\ is Right", "abc", 1, kOver, Key::character(28), "abc", 2, kOver,
     EditOutcome::changed},
    {"Home", "abc", 2, kInsert, ex(ext::home), "abc", 0, kOver, EditOutcome::changed},
    {"Ctrl+K is Home", "abc", 2, kOver, ctrl('K'), "abc", 0, kOver, EditOutcome::changed},
    {"End", "abc", 0, kInsert, ex(ext::end), "abc", 3, kOver, EditOutcome::changed},
    {"Ctrl+N is End", "abc", 0, kOver, ctrl('N'), "abc", 3, kOver, EditOutcome::changed},
    // Word moves.
    {"word left from inside a word", "ab cd", 4, kInsert, ex(ext::ctrl_left), "ab cd", 3, kOver,
     EditOutcome::changed},
    {"word left over separators", "ab, cd", 4, kOver, ex(ext::ctrl_left), "ab, cd", 0, kOver,
     EditOutcome::changed},
    {"word left with no word", "  ,", 3, kOver, ctrl('B'), "  ,", 0, kOver, EditOutcome::changed},
    {"word right to next word", "ab, cd", 1, kInsert, ex(ext::ctrl_right), "ab, cd", 4, kOver,
     EditOutcome::changed},
    {"word right with no next word", "ab, ", 0, kOver, ctrl('F'), "ab, ", 4, kOver,
     EditOutcome::changed},
    {"word right from separator", "a.b", 1, kOver, ctrl('F'), "a.b", 2, kOver,
     EditOutcome::changed},
    {"only letters and digits make words", "x\xE1y", 0, kOver, ctrl('F'), "x\xE1y", 2, kOver,
     EditOutcome::changed},
    // Erasing.
    {"Esc erases the line", "abc", 2, kInsert, ch('\x1b'), "", 0, kOver, EditOutcome::changed},
    {"Ctrl+U erases the line", "abc", 2, kOver, ctrl('U'), "", 0, kOver, EditOutcome::changed},
    {"Ctrl+End erases to end", "abcd", 1, kInsert, ex(ext::ctrl_end), "a", 1, kOver,
     EditOutcome::changed},
    {"Ctrl+E erases to end", "abcd", 2, kOver, ctrl('E'), "ab", 2, kOver, EditOutcome::changed},
    // Insert mode.
    {"Ins switches insert on", "ab", 1, kOver, ex(ext::insert), "ab", 1, kInsert,
     EditOutcome::changed},
    {"Ctrl+R switches insert off", "ab", 1, kInsert, ctrl('R'), "ab", 1, kOver,
     EditOutcome::changed},
    // Tab to the next multiple of 8, in the current mode.
    {"Tab from 0 enters 8 blanks", "", 0, kOver, ch('\t'), "        ", 8, kOver,
     EditOutcome::changed},
    {"Tab from 5 enters 3 blanks", "abcde", 5, kInsert, ctrl('I'), "abcde   ", 8, kInsert,
     EditOutcome::changed},
    {"Tab overwrites", "abcdefghij", 1, kOver, ch('\t'), "a       ij", 8, kOver,
     EditOutcome::changed},
    {"Tab inserts", "abcdefghij", 1, kInsert, ch('\t'), "a       bcdefghij", 8, kInsert,
     EditOutcome::changed},
    {"Tab from 8 enters 8 blanks", "12345678", 8, kOver, ch('\t'), "12345678        ", 16, kOver,
     EditOutcome::changed},
    {"Tab past 255 refused", kAlmostFull, 250, kOver, ch('\t'), kAlmostFull, 250, kOver,
     EditOutcome::beep},
    {"Tab at 248 of 248 refused", kAlmostFull.substr(0, 248), 248, kOver, ch('\t'),
     kAlmostFull.substr(0, 248), 248, kOver, EditOutcome::beep},
    {"Tab inserting up to 255 taken", kAlmostFull.substr(0, 250), 3, kInsert, ch('\t'),
     "xxx     " + kAlmostFull.substr(0, 247), 8, kInsert, EditOutcome::changed},
    {"Tab replacing within a full line taken", kFull, 0, kOver, ch('\t'),
     std::string(8, ' ') + kFull.substr(8), 8, kOver, EditOutcome::changed},
    // Keys with no effect, silent or with the beep.
    {"Ctrl+J ignored, insert off", "ab", 1, kInsert, ctrl('J'), "ab", 1, kOver,
     EditOutcome::ignored},
    {"Ctrl+T accepted", "ab", 1, kInsert, ctrl('T'), "ab", 1, kInsert, EditOutcome::changed},
    {"Ctrl+G refused", "ab", 1, kInsert, ctrl('G'), "ab", 1, kInsert, EditOutcome::beep},
    {"Ctrl+L refused", "ab", 1, kOver, ctrl('L'), "ab", 1, kOver, EditOutcome::beep},
    {"F1 ignored", "ab", 1, kInsert, ex(ext::f1), "ab", 1, kInsert, EditOutcome::ignored},
    {"F10 ignored", "ab", 1, kOver, ex(ext::f1 + 9), "ab", 1, kOver, EditOutcome::ignored},
    {"F12 ignored", "ab", 1, kOver, ex(ext::f12), "ab", 1, kOver, EditOutcome::ignored},
    {"Up refused", "ab", 1, kInsert, ex(ext::up), "ab", 1, kInsert, EditOutcome::beep},
    {"Down refused", "ab", 1, kOver, ex(ext::down), "ab", 1, kOver, EditOutcome::beep},
    {"PgUp refused", "ab", 1, kOver, ex(ext::page_up), "ab", 1, kOver, EditOutcome::beep},
    {"PgDn refused", "ab", 1, kOver, ex(ext::page_down), "ab", 1, kOver, EditOutcome::beep},
    {"Ctrl+Home refused", "ab", 1, kOver, ex(ext::ctrl_home), "ab", 1, kOver, EditOutcome::beep},
    {"Ctrl+PgUp refused", "ab", 1, kOver, ex(ext::ctrl_page_up), "ab", 1, kOver, EditOutcome::beep},
    {"Ctrl+PgDn refused", "ab", 1, kOver, ex(ext::ctrl_page_down), "ab", 1, kOver,
     EditOutcome::beep},
    {"Shift+Tab refused", "ab", 1, kOver, ex(ext::shift_tab), "ab", 1, kOver, EditOutcome::beep},
    {"Shift+F1 refused", "ab", 1, kOver, ex(ext::shift_f1), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+F10 refused", "ab", 1, kOver, ex(ext::alt_f1 + 9), "ab", 1, kOver, EditOutcome::beep},
    {"Shift+F11 refused", "ab", 1, kOver, ex(ext::shift_f11), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+F12 refused", "ab", 1, kOver, ex(ext::alt_f12), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+Q refused", "ab", 1, kOver, ex(16), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+P refused", "ab", 1, kOver, ex(25), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+A refused", "ab", 1, kOver, ex(30), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+M refused", "ab", 1, kOver, ex(50), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+1 refused", "ab", 1, kOver, ex(ext::alt_1), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+0 refused", "ab", 1, kOver, ex(ext::alt_1 + 9), "ab", 1, kOver, EditOutcome::beep},
    {"Alt+minus ignored", "ab", 1, kOver, ex(ext::alt_1 + 10), "ab", 1, kOver,
     EditOutcome::ignored},
    {"Ctrl+Up ignored", "ab", 1, kInsert, ex(ext::ctrl_up), "ab", 1, kInsert, EditOutcome::ignored},
    {"Ctrl+2 ignored", "ab", 1, kOver, ex(ext::ctrl_2), "ab", 1, kOver, EditOutcome::ignored},
    {"Ctrl+PrtSc ignored", "ab", 1, kOver, ex(ext::ctrl_print_screen), "ab", 1, kOver,
     EditOutcome::ignored},
    {"code between Alt rows ignored", "ab", 1, kOver, ex(26), "ab", 1, kOver, EditOutcome::ignored},
    // Other control characters are entered as their glyphs.
    {"Ctrl+A entered", "ab", 2, kOver, ctrl('A'), "ab\x01", 3, kOver, EditOutcome::changed},
    {"Ctrl+D entered", "ab", 0, kOver, ctrl('D'),
     "\x04"
     "b",
     1, kOver, EditOutcome::changed},
    {"Ctrl+O entered", "", 0, kOver, ctrl('O'), "\x0f", 1, kOver, EditOutcome::changed},
    {"Ctrl+P entered", "", 0, kOver, ctrl('P'), "\x10", 1, kOver, EditOutcome::changed},
    {"Ctrl+Q entered", "", 0, kOver, ctrl('Q'), "\x11", 1, kOver, EditOutcome::changed},
    {"Ctrl+S entered", "", 0, kOver, ctrl('S'), "\x13", 1, kOver, EditOutcome::changed},
    {"Ctrl+V entered", "", 0, kOver, ctrl('V'), "\x16", 1, kOver, EditOutcome::changed},
    {"Ctrl+W entered", "", 0, kOver, ctrl('W'), "\x17", 1, kOver, EditOutcome::changed},
    {"Ctrl+X entered", "", 0, kOver, ctrl('X'), "\x18", 1, kOver, EditOutcome::changed},
    {"Ctrl+Y entered", "", 0, kOver, ctrl('Y'), "\x19", 1, kOver, EditOutcome::changed},
    {"Ctrl+Z entered", "a", 0, kInsert, ctrl('Z'),
     "\x1a"
     "a",
     1, kInsert, EditOutcome::changed},
    {"code 30 entered", "", 0, kOver, Key::character(30), "\x1e", 1, kOver, EditOutcome::changed},
    {"code 31 entered", "", 0, kOver, Key::character(31), "\x1f", 1, kOver, EditOutcome::changed},
};

TEST(LineEditor, EveryKeyOfTheTable) {
  for (const EditCase& c : kCases) {
    LineEditor editor(c.line, c.cursor, c.insert);
    const EditOutcome outcome = editor.apply(c.key);
    EXPECT_EQ(outcome_name(outcome), outcome_name(c.outcome)) << c.name;
    EXPECT_EQ(editor.line(), c.expected_line) << c.name;
    EXPECT_EQ(editor.cursor(), c.expected_cursor) << c.name;
    EXPECT_EQ(editor.insert_mode(), c.expected_insert) << c.name;
  }
}

TEST(LineEditor, StartsEmptyInOverwriteMode) {
  LineEditor editor;
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(editor.cursor(), 0u);
  EXPECT_FALSE(editor.insert_mode());
}

// Typing far more than fits keeps the first 255 characters and refuses every further one.
TEST(LineEditor, LongTypingStopsAt255) {
  LineEditor editor;
  int refused = 0;
  for (int i = 0; i < 1000; ++i) {
    if (editor.apply(ch(static_cast<char>('a' + i % 26))) == EditOutcome::beep) ++refused;
  }
  EXPECT_EQ(editor.line().size(), LineEditor::kMaxLength);
  EXPECT_EQ(editor.line().substr(0, 3), "abc");
  EXPECT_EQ(refused, 1000 - 255);
}

}  // namespace
}  // namespace zolt
