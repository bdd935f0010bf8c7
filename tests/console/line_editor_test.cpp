/*
 * Drives the line editor one key at a time and checks the line, the cursor, the insert mode and
 * the reported outcome. Most of the work is in one table: a row gives a starting state, a single
 * key and the state expected after it, and one test applies the rows to fresh editors, so no row
 * depends on another. Two further tests cover what the table cannot: the state of an editor built
 * without arguments, and a long run of keys on the same editor. The small helpers above the table
 * only keep its rows short.
 */
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>

namespace zolt {
namespace {

namespace ext = extended_code;

// The editor takes its mode as a plain bool; these two names let a row show which mode it starts
// in and which it ends in.
constexpr bool insert_mode = true;
constexpr bool overwrite_mode = false;

// The cast goes through an unsigned byte because plain char may be signed, and a character above
// 127 would otherwise be a negative number.
Key ch(char c) {
  return Key::character(static_cast<std::uint8_t>(c));
}
// Ctrl with a letter is the letter's code less 64: 'M' is 77 and gives 13, the same key as
// ch('\r'), and 'H' gives 8, the same as ch('\b'). The letter must be upper case; 'm' would give
// 45, a minus sign.
Key ctrl(char letter) {
  return Key::character(static_cast<std::uint8_t>(letter - '@'));
}
// Extended codes are a number range of their own, apart from characters: ex(16) is Alt+Q and is
// refused, while character 16 is Ctrl+P and is entered. Keys in a row have consecutive codes, so
// f1 + 9 is F10 and alt_1 + 9 is Alt+0.
Key ex(std::uint8_t code) {
  return Key::extended(code);
}

// A line with no room left: inserting or appending is refused, but overwriting inside it still
// works. It must be defined before the table, whose rows copy it while they are built, since
// objects in one source file are initialised in the order they are defined. Rows using it write
// the end position as a plain 255, so they need changing along with max_length.
const std::string full_line(LineEditor::max_length, 'x');
// One character short of the limit, so exactly one more fits. The Tab rows also cut it to 248 or
// 250 characters to come close to the limit from a chosen length.
const std::string almost_full(LineEditor::max_length - 1, 'x');

// Turns an outcome into a word so that a failed comparison prints "beep" against "changed" and not
// bare enumerator values.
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
  // A new outcome needs its own case above; without one, two different outcomes would both become
  // "?" and compare as equal.
  return "?";
}

// The fields up to `key` are the state before the key and the key itself; the rest is what must
// hold afterwards. Rows are filled by position, so a new field has to go into every row at the
// same place.
struct EditCase {
  const char* name;
  std::string line;
  // Counted from 0 and allowed to equal the length of the line, which is the position after its
  // last character: 3 for "abc".
  std::size_t cursor;
  // A key that must switch insert off shows it only when the row starts with insert on; starting
  // in overwrite mode, the row would pass either way.
  bool insert;
  Key key;
  // For a refused key this repeats the starting line, which proves that nothing was entered in
  // part: Tab at 250 of 254 characters would need to reach 256, so not even the blanks that fit
  // are written.
  std::string expected_line;
  std::size_t expected_cursor;
  // Not to be derived from the outcome: Ctrl+J and F1 are both ignored, yet Ctrl+J switches insert
  // off and F1 leaves it on.
  bool expected_insert;
  // `changed` means the key was accepted, not that something differs: Left at position 0 and Del
  // at the end of the line report it too. `beep` is a refusal, `ignored` has no sound.
  EditOutcome outcome;
};

// Tab goes to the next multiple of 8, so from 5 it enters 3 blanks and from 8 it enters 8. With
// insert on, those blanks must fit beside the whole line: 250 characters and 5 blanks make exactly
// 255 and are taken. Some expected strings are written in two pieces because a hexadecimal escape
// takes in every hexadecimal digit after it: "\x04b" would be the single character 0x4B, not code
// 4 followed by a b.
const EditCase cases[] = {
    // Characters in both modes.
    {"overwrite replaces", "abc", 1, overwrite_mode, ch('X'), "aXc", 2, overwrite_mode,
     EditOutcome::changed},
    {"overwrite appends at end", "abc", 3, overwrite_mode, ch('d'), "abcd", 4, overwrite_mode,
     EditOutcome::changed},
    {"insert moves the rest right", "abc", 1, insert_mode, ch('X'), "aXbc", 2, insert_mode,
     EditOutcome::changed},
    {"high byte is a character", "", 0, overwrite_mode, Key::character(0xE1), "\xE1", 1,
     overwrite_mode, EditOutcome::changed},
    {"blank is a character", "ab", 2, insert_mode, ch(' '), "ab ", 3, insert_mode,
     EditOutcome::changed},
    {"unmappable is refused", "ab", 1, insert_mode, Key::unmappable(), "ab", 1, insert_mode,
     EditOutcome::beep},
    // The 255-character limit.
    {"256th character refused", full_line, 255, overwrite_mode, ch('y'), full_line, 255,
     overwrite_mode, EditOutcome::beep},
    {"255th character taken", almost_full, 254, overwrite_mode, ch('y'), almost_full + "y", 255,
     overwrite_mode, EditOutcome::changed},
    {"insert into full line refused", full_line, 3, insert_mode, ch('y'), full_line, 3, insert_mode,
     EditOutcome::beep},
    {"overwrite in full line taken", full_line, 0, overwrite_mode, ch('y'),
     "y" + full_line.substr(1), 1, overwrite_mode, EditOutcome::changed},
    {"Right at end of full line refused", full_line, 255, insert_mode, ex(ext::right), full_line,
     255, insert_mode, EditOutcome::beep},
    // Enter and break.
    {"Enter ends line anywhere", "abc", 1, insert_mode, ch('\r'), "abc", 1, overwrite_mode,
     EditOutcome::enter},
    {"Ctrl+M is Enter", "abc", 1, overwrite_mode, ctrl('M'), "abc", 1, overwrite_mode,
     EditOutcome::enter},
    {"Ctrl+C is the break key", "abc", 1, overwrite_mode, ctrl('C'), "abc", 1, overwrite_mode,
     EditOutcome::break_key},
    // Backspace and Del.
    {"Backspace deletes left", "abc", 2, insert_mode, ch('\b'), "ac", 1, insert_mode,
     EditOutcome::changed},
    {"127 is Backspace", "abc", 3, overwrite_mode, Key::character(127), "ab", 2, overwrite_mode,
     EditOutcome::changed},
    {"Backspace at 0 deletes under cursor", "abc", 0, overwrite_mode, ctrl('H'), "bc", 0,
     overwrite_mode, EditOutcome::changed},
    {"Backspace on empty line", "", 0, insert_mode, ch('\b'), "", 0, insert_mode,
     EditOutcome::changed},
    {"Del deletes under cursor", "abc", 1, insert_mode, ex(ext::del), "ac", 1, insert_mode,
     EditOutcome::changed},
    {"Del at end does nothing", "abc", 3, overwrite_mode, ex(ext::del), "abc", 3, overwrite_mode,
     EditOutcome::changed},
    // Cursor moves switch insert off.
    {"Left", "abc", 2, insert_mode, ex(ext::left), "abc", 1, overwrite_mode, EditOutcome::changed},
    {"Left at 0", "abc", 0, overwrite_mode, ex(ext::left), "abc", 0, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+] is Left", "abc", 2, overwrite_mode, Key::character(29), "abc", 1, overwrite_mode,
     EditOutcome::changed},
    {"Right", "abc", 1, insert_mode, ex(ext::right), "abc", 2, overwrite_mode,
     EditOutcome::changed},
    {"Right at end enters a blank", "abc", 3, insert_mode, ex(ext::right), "abc ", 4,
     overwrite_mode, EditOutcome::changed},
    {"Ctrl+\\ is Right", "abc", 1, overwrite_mode, Key::character(28), "abc", 2, overwrite_mode,
     EditOutcome::changed},
    {"Home", "abc", 2, insert_mode, ex(ext::home), "abc", 0, overwrite_mode, EditOutcome::changed},
    {"Ctrl+K is Home", "abc", 2, overwrite_mode, ctrl('K'), "abc", 0, overwrite_mode,
     EditOutcome::changed},
    {"End", "abc", 0, insert_mode, ex(ext::end), "abc", 3, overwrite_mode, EditOutcome::changed},
    {"Ctrl+N is End", "abc", 0, overwrite_mode, ctrl('N'), "abc", 3, overwrite_mode,
     EditOutcome::changed},
    // Word moves.
    {"word left from inside a word", "ab cd", 4, insert_mode, ex(ext::ctrl_left), "ab cd", 3,
     overwrite_mode, EditOutcome::changed},
    {"word left over separators", "ab, cd", 4, overwrite_mode, ex(ext::ctrl_left), "ab, cd", 0,
     overwrite_mode, EditOutcome::changed},
    {"word left with no word", "  ,", 3, overwrite_mode, ctrl('B'), "  ,", 0, overwrite_mode,
     EditOutcome::changed},
    {"word right to next word", "ab, cd", 1, insert_mode, ex(ext::ctrl_right), "ab, cd", 4,
     overwrite_mode, EditOutcome::changed},
    {"word right with no next word", "ab, ", 0, overwrite_mode, ctrl('F'), "ab, ", 4,
     overwrite_mode, EditOutcome::changed},
    {"word right from separator", "a.b", 1, overwrite_mode, ctrl('F'), "a.b", 2, overwrite_mode,
     EditOutcome::changed},
    {"only letters and digits make words", "x\xE1y", 0, overwrite_mode, ctrl('F'), "x\xE1y", 2,
     overwrite_mode, EditOutcome::changed},
    // Erasing.
    {"Esc erases the line", "abc", 2, insert_mode, ch('\x1b'), "", 0, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+U erases the line", "abc", 2, overwrite_mode, ctrl('U'), "", 0, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+End erases to end", "abcd", 1, insert_mode, ex(ext::ctrl_end), "a", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+E erases to end", "abcd", 2, overwrite_mode, ctrl('E'), "ab", 2, overwrite_mode,
     EditOutcome::changed},
    // Insert mode.
    {"Ins switches insert on", "ab", 1, overwrite_mode, ex(ext::insert), "ab", 1, insert_mode,
     EditOutcome::changed},
    {"Ctrl+R switches insert off", "ab", 1, insert_mode, ctrl('R'), "ab", 1, overwrite_mode,
     EditOutcome::changed},
    // Tab to the next multiple of 8, in the current mode.
    {"Tab from 0 enters 8 blanks", "", 0, overwrite_mode, ch('\t'), "        ", 8, overwrite_mode,
     EditOutcome::changed},
    {"Tab from 5 enters 3 blanks", "abcde", 5, insert_mode, ctrl('I'), "abcde   ", 8, insert_mode,
     EditOutcome::changed},
    {"Tab overwrites", "abcdefghij", 1, overwrite_mode, ch('\t'), "a       ij", 8, overwrite_mode,
     EditOutcome::changed},
    {"Tab inserts", "abcdefghij", 1, insert_mode, ch('\t'), "a       bcdefghij", 8, insert_mode,
     EditOutcome::changed},
    {"Tab from 8 enters 8 blanks", "12345678", 8, overwrite_mode, ch('\t'), "12345678        ", 16,
     overwrite_mode, EditOutcome::changed},
    {"Tab past 255 refused", almost_full, 250, overwrite_mode, ch('\t'), almost_full, 250,
     overwrite_mode, EditOutcome::beep},
    {"Tab at 248 of 248 refused", almost_full.substr(0, 248), 248, overwrite_mode, ch('\t'),
     almost_full.substr(0, 248), 248, overwrite_mode, EditOutcome::beep},
    {"Tab inserting up to 255 taken", almost_full.substr(0, 250), 3, insert_mode, ch('\t'),
     "xxx     " + almost_full.substr(0, 247), 8, insert_mode, EditOutcome::changed},
    {"Tab replacing within a full line taken", full_line, 0, overwrite_mode, ch('\t'),
     std::string(8, ' ') + full_line.substr(8), 8, overwrite_mode, EditOutcome::changed},
    // Keys with no effect, silent or with the beep.
    {"Ctrl+J ignored, insert off", "ab", 1, insert_mode, ctrl('J'), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    {"Ctrl+T accepted", "ab", 1, insert_mode, ctrl('T'), "ab", 1, insert_mode,
     EditOutcome::changed},
    {"Ctrl+G refused", "ab", 1, insert_mode, ctrl('G'), "ab", 1, insert_mode, EditOutcome::beep},
    {"Ctrl+L refused", "ab", 1, overwrite_mode, ctrl('L'), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"F1 ignored", "ab", 1, insert_mode, ex(ext::f1), "ab", 1, insert_mode, EditOutcome::ignored},
    {"F10 ignored", "ab", 1, overwrite_mode, ex(ext::f1 + 9), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    {"F12 ignored", "ab", 1, overwrite_mode, ex(ext::f12), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    {"Up refused", "ab", 1, insert_mode, ex(ext::up), "ab", 1, insert_mode, EditOutcome::beep},
    {"Down refused", "ab", 1, overwrite_mode, ex(ext::down), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"PgUp refused", "ab", 1, overwrite_mode, ex(ext::page_up), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"PgDn refused", "ab", 1, overwrite_mode, ex(ext::page_down), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Ctrl+Home refused", "ab", 1, overwrite_mode, ex(ext::ctrl_home), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Ctrl+PgUp refused", "ab", 1, overwrite_mode, ex(ext::ctrl_page_up), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Ctrl+PgDn refused", "ab", 1, overwrite_mode, ex(ext::ctrl_page_down), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Shift+Tab refused", "ab", 1, overwrite_mode, ex(ext::shift_tab), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Shift+F1 refused", "ab", 1, overwrite_mode, ex(ext::shift_f1), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Alt+F10 refused", "ab", 1, overwrite_mode, ex(ext::alt_f1 + 9), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Shift+F11 refused", "ab", 1, overwrite_mode, ex(ext::shift_f11), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Alt+F12 refused", "ab", 1, overwrite_mode, ex(ext::alt_f12), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Alt+Q refused", "ab", 1, overwrite_mode, ex(16), "ab", 1, overwrite_mode, EditOutcome::beep},
    {"Alt+P refused", "ab", 1, overwrite_mode, ex(25), "ab", 1, overwrite_mode, EditOutcome::beep},
    {"Alt+A refused", "ab", 1, overwrite_mode, ex(30), "ab", 1, overwrite_mode, EditOutcome::beep},
    {"Alt+M refused", "ab", 1, overwrite_mode, ex(50), "ab", 1, overwrite_mode, EditOutcome::beep},
    {"Alt+1 refused", "ab", 1, overwrite_mode, ex(ext::alt_1), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Alt+0 refused", "ab", 1, overwrite_mode, ex(ext::alt_1 + 9), "ab", 1, overwrite_mode,
     EditOutcome::beep},
    {"Alt+minus ignored", "ab", 1, overwrite_mode, ex(ext::alt_1 + 10), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    {"Ctrl+Up ignored", "ab", 1, insert_mode, ex(ext::ctrl_up), "ab", 1, insert_mode,
     EditOutcome::ignored},
    {"Ctrl+2 ignored", "ab", 1, overwrite_mode, ex(ext::ctrl_2), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    {"Ctrl+PrtSc ignored", "ab", 1, overwrite_mode, ex(ext::ctrl_print_screen), "ab", 1,
     overwrite_mode, EditOutcome::ignored},
    {"code between Alt rows ignored", "ab", 1, overwrite_mode, ex(26), "ab", 1, overwrite_mode,
     EditOutcome::ignored},
    // Other control characters are entered as their glyphs.
    {"Ctrl+A entered", "ab", 2, overwrite_mode, ctrl('A'), "ab\x01", 3, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+D entered", "ab", 0, overwrite_mode, ctrl('D'),
     "\x04"
     "b",
     1, overwrite_mode, EditOutcome::changed},
    {"Ctrl+O entered", "", 0, overwrite_mode, ctrl('O'), "\x0f", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+P entered", "", 0, overwrite_mode, ctrl('P'), "\x10", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+Q entered", "", 0, overwrite_mode, ctrl('Q'), "\x11", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+S entered", "", 0, overwrite_mode, ctrl('S'), "\x13", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+V entered", "", 0, overwrite_mode, ctrl('V'), "\x16", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+W entered", "", 0, overwrite_mode, ctrl('W'), "\x17", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+X entered", "", 0, overwrite_mode, ctrl('X'), "\x18", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+Y entered", "", 0, overwrite_mode, ctrl('Y'), "\x19", 1, overwrite_mode,
     EditOutcome::changed},
    {"Ctrl+Z entered", "a", 0, insert_mode, ctrl('Z'),
     "\x1a"
     "a",
     1, insert_mode, EditOutcome::changed},
    {"code 30 entered", "", 0, overwrite_mode, Key::character(30), "\x1e", 1, overwrite_mode,
     EditOutcome::changed},
    {"code 31 entered", "", 0, overwrite_mode, Key::character(31), "\x1f", 1, overwrite_mode,
     EditOutcome::changed},
};

// Uses checks that do not stop the test, so one run reports every row that fails, each under its
// name.
TEST(LineEditor, EveryKeyOfTheTable) {
  for (const EditCase& c : cases) {
    // The constructor puts the editor straight into the middle of an edit, so a row needs no
    // earlier keys whose own faults could spoil it.
    LineEditor editor(c.line, c.cursor, c.insert);
    // The outcome comes back from the call while the new state stays in the editor, so both have
    // to be looked at: neither shows the other.
    const EditOutcome outcome = editor.apply(c.key);
    EXPECT_EQ(outcome_name(outcome), outcome_name(c.outcome)) << c.name;
    EXPECT_EQ(editor.line(), c.expected_line) << c.name;
    EXPECT_EQ(editor.cursor(), c.expected_cursor) << c.name;
    EXPECT_EQ(editor.insert_mode(), c.expected_insert) << c.name;
  }
}

// Guards the default arguments or members of the constructor, which the table never uses because
// its rows pass all three values.
TEST(LineEditor, StartsEmptyInOverwriteMode) {
  LineEditor editor;
  EXPECT_EQ(editor.line(), "");
  EXPECT_EQ(editor.cursor(), 0u);
  EXPECT_FALSE(editor.insert_mode());
}

// Typing far more than fits keeps the first 255 characters and refuses every further one.
TEST(LineEditor, LongTypingStopsAt255) {
  LineEditor editor;
  // Counts only beeps, so a key that was dropped silently would make the total at the end too
  // small.
  int refused = 0;
  for (int i = 0; i < 1000; ++i) {
    // The letters run from a to z and start again, so the text shows which end of the typing was
    // kept. The sum is an int, hence the cast back to char.
    if (editor.apply(ch(static_cast<char>('a' + i % 26))) == EditOutcome::beep) ++refused;
  }
  EXPECT_EQ(editor.line().size(), LineEditor::max_length);
  // Had the editor dropped old characters to make room, the line would start with the 746th one
  // typed, an r, and not with abc.
  EXPECT_EQ(editor.line().substr(0, 3), "abc");
  // 745 beeps: the first 255 keys are taken and each later one is refused on its own, with no
  // recovery in between.
  EXPECT_EQ(refused, 1000 - 255);
}

}  // namespace
}  // namespace zolt
