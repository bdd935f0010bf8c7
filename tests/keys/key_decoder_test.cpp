/*
 * Checks the translation of terminal input into PC keys, each either a character of the PC's code
 * page, an extended code, or unmappable. Two functions are tried alone: key_of_function_key for
 * curses codes and terminfo names, and alt_key_of for a byte typed with Alt. The rest feeds whole
 * streams to a KeyDecoder, which holds back an Esc or a partial sequence until the next input or a
 * flush settles what it was. Feeding, flushing and draining with next() happen in one loop shared
 * by both stream tables.
 */
#include "keys/key_decoder.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace zolt {
namespace {

namespace ext = extended_code;

Key ch(std::uint8_t c) {
  return Key::character(c);
}
Key xk(std::uint8_t c) {
  return Key::extended(c);
}

// Turns the keys into text such as "char 97; ext 30; ", so that a failed comparison prints kinds
// and codes that can be read, and two streams differ wherever a kind, a code or the order differs.
std::string describe(const std::vector<Key>& keys) {
  std::string text;
  for (const Key& key : keys) {
    text += key.kind == Key::Kind::character  ? "char "
            : key.kind == Key::Kind::extended ? "ext "
                                              : "unmappable ";
    text += std::to_string(key.code) + "; ";
  }
  return text;
}

// One call of key_of_function_key and its result; an empty expected value means that the key has
// no PC counterpart and must be dropped.
struct FunctionKeyCase {
  const char* name;
  int code;
  // Decides the result for the cases that share extended_key_code, since their codes are all the
  // same.
  const char* terminfo_name;
  std::optional<Key> expected;
};

// Named by its case in test listings, not by its bytes.
void PrintTo(const FunctionKeyCase& c, std::ostream* os) {
  *os << c.name;
}

// Adds nothing to the base class; it carries the parameter type and gives TEST_P and the table
// below a common suite name.
class FunctionKey : public ::testing::TestWithParam<FunctionKeyCase> {};

TEST_P(FunctionKey, MapsToThePcKey) {
  const FunctionKeyCase& c = GetParam();
  EXPECT_EQ(key_of_function_key(c.code, c.terminfo_name), c.expected);
}

// Codes from KEY_MAX up are the ones ncurses assigns to terminfo's extended names.
constexpr int extended_key_code = KEY_MAX + 1;

// Function keys come in blocks of twelve: plain, Shift from 13, Ctrl from 25, Ctrl+Shift from 37,
// Alt from 49 and Alt+Shift from 61. So KEY_F(38) is the second key of the Ctrl+Shift block and
// gives 95, the code of Ctrl+F2. In the extended names the final digit is the modifier: 5 and 6
// count as Ctrl, 3 and 7 as Alt, no digit as Shift, and 9 is refused. Case names become parts of
// test names, so they must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, FunctionKey,
    ::testing::Values(
        FunctionKeyCase{"Up", KEY_UP, "KEY_UP", xk(ext::up)},
        FunctionKeyCase{"Down", KEY_DOWN, "KEY_DOWN", xk(ext::down)},
        FunctionKeyCase{"Left", KEY_LEFT, "KEY_LEFT", xk(ext::left)},
        FunctionKeyCase{"Right", KEY_RIGHT, "KEY_RIGHT", xk(ext::right)},
        FunctionKeyCase{"Home", KEY_HOME, "KEY_HOME", xk(ext::home)},
        FunctionKeyCase{"End", KEY_END, "KEY_END", xk(ext::end)},
        FunctionKeyCase{"PageUp", KEY_PPAGE, "KEY_PPAGE", xk(ext::page_up)},
        FunctionKeyCase{"PageDown", KEY_NPAGE, "KEY_NPAGE", xk(ext::page_down)},
        FunctionKeyCase{"Insert", KEY_IC, "KEY_IC", xk(ext::insert)},
        FunctionKeyCase{"Delete", KEY_DC, "KEY_DC", xk(ext::del)},
        FunctionKeyCase{"KeypadHome", KEY_A1, "KEY_A1", xk(ext::home)},
        FunctionKeyCase{"KeypadPageDown", KEY_C3, "KEY_C3", xk(ext::page_down)},
        FunctionKeyCase{"ShiftLeftIsLeft", KEY_SLEFT, "KEY_SLEFT", xk(ext::left)},
        FunctionKeyCase{"ShiftUpIsUp", KEY_SR, "KEY_SR", xk(ext::up)},
        FunctionKeyCase{"ShiftTab", KEY_BTAB, "KEY_BTAB", xk(ext::shift_tab)},
        FunctionKeyCase{"BackspaceKey", KEY_BACKSPACE, "KEY_BACKSPACE", ch(8)},
        FunctionKeyCase{"KeypadEnter", KEY_ENTER, "KEY_ENTER", ch(13)},
        FunctionKeyCase{"F1", KEY_F(1), "KEY_F(1)", xk(59)},
        FunctionKeyCase{"F10", KEY_F(10), "KEY_F(10)", xk(68)},
        FunctionKeyCase{"F11", KEY_F(11), "KEY_F(11)", xk(ext::f11)},
        FunctionKeyCase{"F12", KEY_F(12), "KEY_F(12)", xk(ext::f12)},
        FunctionKeyCase{"ShiftF1", KEY_F(13), "KEY_F(13)", xk(84)},
        FunctionKeyCase{"ShiftF3", KEY_F(15), "KEY_F(15)", xk(86)},
        FunctionKeyCase{"ShiftF10", KEY_F(22), "KEY_F(22)", xk(93)},
        FunctionKeyCase{"ShiftF12", KEY_F(24), "KEY_F(24)", xk(ext::shift_f12)},
        FunctionKeyCase{"CtrlF1", KEY_F(25), "KEY_F(25)", xk(94)},
        FunctionKeyCase{"CtrlF11", KEY_F(35), "KEY_F(35)", xk(ext::ctrl_f11)},
        FunctionKeyCase{"CtrlShiftF2IsCtrlF2", KEY_F(38), "KEY_F(38)", xk(95)},
        FunctionKeyCase{"AltF1", KEY_F(49), "KEY_F(49)", xk(104)},
        FunctionKeyCase{"AltF10", KEY_F(58), "KEY_F(58)", xk(113)},
        FunctionKeyCase{"AltF12", KEY_F(60), "KEY_F(60)", xk(ext::alt_f12)},
        FunctionKeyCase{"AltShiftF3IsAltF3", KEY_F(63), "KEY_F(63)", xk(106)},
        FunctionKeyCase{"F0IsNoPcKey", KEY_F(0), "KEY_F(0)", std::nullopt},
        FunctionKeyCase{"MouseIsNoPcKey", KEY_MOUSE, "KEY_MOUSE", std::nullopt},
        FunctionKeyCase{"CtrlLeft", extended_key_code, "kLFT5", xk(ext::ctrl_left)},
        FunctionKeyCase{"CtrlRight", extended_key_code, "kRIT5", xk(ext::ctrl_right)},
        FunctionKeyCase{"CtrlUp", extended_key_code, "kUP5", xk(ext::ctrl_up)},
        FunctionKeyCase{"CtrlDown", extended_key_code, "kDN5", xk(ext::ctrl_down)},
        FunctionKeyCase{"CtrlHome", extended_key_code, "kHOM5", xk(ext::ctrl_home)},
        FunctionKeyCase{"CtrlEnd", extended_key_code, "kEND5", xk(ext::ctrl_end)},
        FunctionKeyCase{"CtrlPageUp", extended_key_code, "kPRV5", xk(ext::ctrl_page_up)},
        FunctionKeyCase{"CtrlPageDown", extended_key_code, "kNXT5", xk(ext::ctrl_page_down)},
        FunctionKeyCase{"CtrlInsert", extended_key_code, "kIC5", xk(146)},
        FunctionKeyCase{"CtrlDelete", extended_key_code, "kDC5", xk(147)},
        FunctionKeyCase{"CtrlShiftLeftIsCtrlLeft", extended_key_code, "kLFT6", xk(ext::ctrl_left)},
        FunctionKeyCase{"AltLeft", extended_key_code, "kLFT3", xk(155)},
        FunctionKeyCase{"CtrlAltEndIsAltEnd", extended_key_code, "kEND7", xk(159)},
        FunctionKeyCase{"ShiftUpByName", extended_key_code, "kUP", xk(ext::up)},
        FunctionKeyCase{"ShiftDeleteByName", extended_key_code, "kDC", xk(ext::del)},
        FunctionKeyCase{"UnknownName", extended_key_code, "kxIN", std::nullopt},
        FunctionKeyCase{"UnknownModifier", extended_key_code, "kLFT9", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, AltKeysOfTypedBytes) {
  struct Case {
    std::uint8_t byte;
    std::optional<Key> expected;
  };
  // Letters give the same code in either case ('a' and 'A' are both 30), and digits run on from 1,
  // so that '9' gives 128 and '0' follows with 129. '!' gives 120, a key of its own row. Space
  // stays a plain character with Alt held, while 127 and 13 become the extended codes 14 and 28.
  // Bytes 1 and 200 have no Alt key, which the decoder has to handle separately, as in the case
  // EscThenAControlByte.
  for (const Case& c : {Case{'q', xk(16)},     Case{'p', xk(25)},      Case{'a', xk(30)},
                        Case{'l', xk(38)},     Case{'z', xk(44)},      Case{'m', xk(50)},
                        Case{'A', xk(30)},     Case{'x', xk(45)},      Case{'1', xk(ext::alt_1)},
                        Case{'9', xk(128)},    Case{'0', xk(129)},     Case{'-', xk(130)},
                        Case{'=', xk(131)},    Case{'!', xk(120)},     Case{'/', xk(53)},
                        Case{' ', ch(' ')},    Case{127, xk(14)},      Case{13, xk(28)},
                        Case{1, std::nullopt}, Case{200, std::nullopt}}) {
    // The byte is widened to int so that a failure prints its number and not a raw character.
    EXPECT_EQ(alt_key_of(c.byte), c.expected) << int{c.byte};
  }
}

// What the decoder is fed: a byte or function key code, or a pause (flush).
struct Input {
  // 0 to 255 for a byte, a curses code above that, or a negative value for a pause.
  int code;
  // Matters for function keys only, so plain bytes leave it empty.
  const char* name = "";
};
// Negative, so it cannot be mistaken for a byte or a curses code; the loop in the stream test
// turns it into flush().
constexpr Input pause_input{-1};

// The expected keys cover the whole stream in order, without saying which input produced which
// key.
struct StreamCase {
  const char* name;
  std::vector<Input> inputs;
  std::vector<Key> expected;
};

// Named by its case in test listings, not by its bytes.
void PrintTo(const StreamCase& c, std::ostream* os) {
  *os << c.name;
}

// Shared by two tables, KeyDecoder and EscapeSequence, which run through the same test body.
class Stream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(Stream, DecodesToPcKeys) {
  const StreamCase& c = GetParam();
  // One decoder serves the whole stream, because what it holds back from one input decides how the
  // next is read.
  KeyDecoder decoder;
  std::vector<Key> keys;
  // The decoder is emptied after each input. One input may give no key, as an Esc does at first,
  // or two, as when KEY_F(5) after an Esc releases both the Esc and F5.
  for (const Input& input : c.inputs) {
    if (input.code < 0) {
      decoder.flush();
    } else {
      decoder.feed(input.code, input.name);
    }
    while (const std::optional<Key> key = decoder.next()) keys.push_back(*key);
  }
  // Nothing may be held back at the end, so a stream whose last input could still be the start of
  // a sequence must finish with a pause.
  EXPECT_FALSE(decoder.pending());
  EXPECT_EQ(describe(keys), describe(c.expected));
}

// Makes one input of each byte and ends with a pause, which settles a lone Esc or a sequence cut
// short. A literal passed here stops at its first byte 0, so the case NulIsCtrl2 lists its inputs
// by hand.
std::vector<Input> bytes_of(const std::string& text) {
  std::vector<Input> inputs;
  // Without the cast, a byte such as 0xc3 would be negative where char is signed, and the loop
  // would take it for a pause.
  for (char c : text) inputs.push_back({static_cast<unsigned char>(c)});
  inputs.push_back(pause_input);
  return inputs;
}

// Valid UTF-8 becomes a code page byte: C3 A9 gives 0x82. A well-formed sequence with no place on
// the page gives one unmappable key, as does the overlong E0 80 80, while C0 AF gives two because
// C0 can start nothing. A byte that breaks a sequence is not lost: C3 then 'a' gives unmappable,
// then 'a'. Literals such as "\x1b" "a" are split because a hex escape would otherwise swallow the
// following hex digit.
INSTANTIATE_TEST_SUITE_P(
    KeyDecoder, Stream,
    ::testing::Values(
        StreamCase{"PlainCharacters", bytes_of("a1 /"), {ch('a'), ch('1'), ch(' '), ch('/')}},
        StreamCase{"ControlKeysArriveAsCharacters",
                   bytes_of("\x03\x1a\x13\x11\x1c\r\t"),
                   {ch(3), ch(26), ch(19), ch(17), ch(28), ch(13), ch(9)}},
        StreamCase{"BackspaceAsDeleteOrCtrlH", bytes_of("\x7f\x08"), {ch(8), ch(8)}},
        StreamCase{"NulIsCtrl2", {{0}, pause_input}, {xk(ext::ctrl_2)}},
        StreamCase{"EscAloneAfterAPause", {{27}, pause_input, {'a'}}, {ch(27), ch('a')}},
        StreamCase{"EscFollowedAtOnceIsAlt",
                   bytes_of("\x1b"
                            "a\x1b"
                            "5"),
                   {xk(30), xk(124)}},
        StreamCase{"TwoEscapes", bytes_of("\x1b\x1b"), {ch(27), ch(27)}},
        StreamCase{"EscThenAControlByte", bytes_of("\x1b\x03"), {ch(27), ch(3)}},
        StreamCase{"EscThenAFunctionKey", {{27}, {KEY_F(5), "KEY_F(5)"}}, {ch(27), xk(63)}},
        StreamCase{"EscThenUtf8", bytes_of("\x1b\xc3\xa9"), {ch(27), ch(0x82)}},
        StreamCase{"TwoByteUtf8", bytes_of("\xc3\xa9\xc2\xa3"), {ch(0x82), ch(0x9c)}},
        StreamCase{"ThreeByteUtf8", bytes_of("\xe2\x95\x94\xe2\x98\xba"), {ch(0xc9), ch(1)}},
        StreamCase{"CharacterOutsideThePage",
                   bytes_of("\xe2\x82\xac"
                            "a"),
                   {Key::unmappable(), ch('a')}},
        StreamCase{"FourByteUtf8", bytes_of("\xf0\x9f\x98\x80"), {Key::unmappable()}},
        StreamCase{"StrayContinuationByte",
                   bytes_of("\x80"
                            "a"),
                   {Key::unmappable(), ch('a')}},
        StreamCase{
            "InvalidLeadBytes", bytes_of("\xc0\xff"), {Key::unmappable(), Key::unmappable()}},
        StreamCase{"OverlongNul", bytes_of("\xe0\x80\x80"), {Key::unmappable()}},
        StreamCase{"OverlongSlash", bytes_of("\xc0\xaf"), {Key::unmappable(), Key::unmappable()}},
        StreamCase{"Surrogate", bytes_of("\xed\xa0\x80"), {Key::unmappable()}},
        StreamCase{"BeyondUnicode", bytes_of("\xf4\x90\x80\x80"), {Key::unmappable()}},
        StreamCase{"SequenceBrokenByAByte",
                   bytes_of("\xc3"
                            "a"),
                   {Key::unmappable(), ch('a')}},
        StreamCase{"SequenceBrokenByEsc",
                   bytes_of("\xe2\x95\x1b"
                            "b"),
                   {Key::unmappable(), xk(48)}},
        StreamCase{"SequenceCutShortByAPause", {{0xc3}, pause_input}, {Key::unmappable()}},
        StreamCase{"SequenceBrokenByAFunctionKey",
                   {{0xc3}, {KEY_UP, "KEY_UP"}},
                   {Key::unmappable(), xk(ext::up)}},
        StreamCase{
            "IgnoredFunctionKeyLeavesNothing", {{KEY_MOUSE, "KEY_MOUSE"}, {'x'}}, {ch('x')}}),
    [](const auto& info) { return std::string(info.param.name); });

// The one key given for a sequence that is recognised as such but names no key, so that its bytes
// are not typed as characters. ESC [ 9;5 D gives it, as does ESC [ 1 ; cut off by a pause. ESC [
// followed at once by a pause does not: that is Alt+[, code 26. Modifier 9 on ESC [ 3 ~ gives it
// too, but modifier 0 on an arrow leaves the plain arrow. An input that breaks a sequence still
// counts: ESC [ 1 then a carriage return gives this key and then 13.
constexpr Key unnamed = Key::extended(ext::unnamed);

// Escape sequences that terminfo left to the decoder, as the terminal sends them; each is
// followed by "Z" so that a byte typed out of a sequence would show.
INSTANTIATE_TEST_SUITE_P(
    EscapeSequence, Stream,
    ::testing::Values(
        StreamCase{"CsiArrows",
                   bytes_of("\x1b[A\x1b[B\x1b[C\x1b[DZ"),
                   {xk(ext::up), xk(ext::down), xk(ext::right), xk(ext::left), ch('Z')}},
        StreamCase{"CsiHomeEnd", bytes_of("\x1b[H\x1b[FZ"), {xk(ext::home), xk(ext::end), ch('Z')}},
        StreamCase{"CtrlLeftRight",
                   bytes_of("\x1b[1;5D\x1b[1;5CZ"),
                   {xk(ext::ctrl_left), xk(ext::ctrl_right), ch('Z')}},
        StreamCase{"CtrlUpDown",
                   bytes_of("\x1b[1;5A\x1b[1;5BZ"),
                   {xk(ext::ctrl_up), xk(ext::ctrl_down), ch('Z')}},
        StreamCase{"CtrlHomeEnd",
                   bytes_of("\x1b[1;5H\x1b[1;5FZ"),
                   {xk(ext::ctrl_home), xk(ext::ctrl_end), ch('Z')}},
        StreamCase{"ShiftArrowIsArrow", bytes_of("\x1b[1;2DZ"), {xk(ext::left), ch('Z')}},
        StreamCase{
            "AltAndCtrlAltArrows", bytes_of("\x1b[1;3D\x1b[1;7CZ"), {xk(155), xk(157), ch('Z')}},
        StreamCase{"ModifiedF1ToF4",
                   bytes_of("\x1b[1;2P\x1b[1;5Q\x1b[1;3R\x1b[1;6SZ"),
                   {xk(84), xk(95), xk(106), xk(97), ch('Z')}},
        StreamCase{"VtEditingKeys",
                   bytes_of("\x1b[2~\x1b[3~\x1b[5~\x1b[6~\x1b[1~\x1b[4~Z"),
                   {xk(ext::insert), xk(ext::del), xk(ext::page_up), xk(ext::page_down),
                    xk(ext::home), xk(ext::end), ch('Z')}},
        StreamCase{
            "RxvtHomeEnd", bytes_of("\x1b[7~\x1b[8~Z"), {xk(ext::home), xk(ext::end), ch('Z')}},
        StreamCase{"ModifiedEditingKeys",
                   bytes_of("\x1b[3;5~\x1b[5;5~\x1b[2;3~Z"),
                   {xk(147), xk(ext::ctrl_page_up), xk(162), ch('Z')}},
        StreamCase{"VtFunctionKeys",
                   bytes_of("\x1b[11~\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24~Z"),
                   {xk(59), xk(63), xk(64), xk(68), xk(ext::f11), xk(ext::f12), ch('Z')}},
        StreamCase{"ModifiedFunctionKeys",
                   bytes_of("\x1b[15;2~\x1b[24;5~\x1b[17;3~Z"),
                   {xk(88), xk(ext::ctrl_f12), xk(109), ch('Z')}},
        StreamCase{"LinuxConsoleF1ToF5", bytes_of("\x1b[[A\x1b[[EZ"), {xk(59), xk(63), ch('Z')}},
        StreamCase{"ShiftTab", bytes_of("\x1b[ZZ"), {xk(ext::shift_tab), ch('Z')}},
        StreamCase{"Ss3CursorAndPfKeys",
                   bytes_of("\x1bOA\x1bOD\x1bOH\x1bOP\x1bOSZ"),
                   {xk(ext::up), xk(ext::left), xk(ext::home), xk(59), xk(62), ch('Z')}},
        StreamCase{"Ss3WithAModifier",
                   bytes_of("\x1bO5D\x1bO2P\x1bO1;5CZ"),
                   {xk(ext::ctrl_left), xk(84), xk(ext::ctrl_right), ch('Z')}},
        StreamCase{"KeypadEnterEndsALine", bytes_of("\x1bOM"), {ch(13)}},
        StreamCase{"KeypadDigits",
                   bytes_of("\x1bOp\x1bOq\x1bOt\x1bOy"),
                   {ch('0'), ch('1'), ch('4'), ch('9')}},
        StreamCase{"KeypadSigns",
                   bytes_of("\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOX"),
                   {ch('*'), ch('+'), ch(','), ch('-'), ch('.'), ch('/'), ch('=')}},
        StreamCase{"UnknownCsiIsOneKeyWithoutACharacter",
                   bytes_of("\x1b[E\x1b[200~\x1b[?1;2c\x1b[1;5;7D\x1b[9;5DZ"),
                   {unnamed, unnamed, unnamed, unnamed, unnamed, ch('Z')}},
        StreamCase{"UnknownTildeAndModifier",
                   bytes_of("\x1b[99~\x1b[3;9~\x1b[1;0DZ"),
                   {unnamed, unnamed, xk(ext::left), ch('Z')}},
        StreamCase{"UnknownSs3", bytes_of("\x1bOE\x1bOzZ"), {unnamed, unnamed, ch('Z')}},
        StreamCase{"LongParametersAreReadToTheEnd",
                   bytes_of("\x1b[" + std::string(100, '1') + ";5DZ"),
                   {unnamed, ch('Z')}},
        StreamCase{"AltBracketAndAltOAlone",
                   {{27}, {'['}, pause_input, {27}, {'O'}, pause_input},
                   {xk(26), xk(24)}},
        StreamCase{"SequenceCutShortByAPause",
                   {{27}, {'['}, {'1'}, {';'}, pause_input, {'Z'}},
                   {unnamed, ch('Z')}},
        StreamCase{
            "SequenceBrokenByAControlByte", bytes_of("\x1b[1\rZ"), {unnamed, ch(13), ch('Z')}},
        StreamCase{
            "SequenceBrokenByEsc", bytes_of("\x1b[1\x1b[DZ"), {unnamed, xk(ext::left), ch('Z')}},
        StreamCase{"SequenceBrokenByAFunctionKey",
                   {{27}, {'['}, {'2'}, {KEY_UP, "KEY_UP"}},
                   {unnamed, xk(ext::up)}},
        StreamCase{
            "EscEscThenASequence", bytes_of("\x1b\x1b[DZ"), {ch(27), xk(ext::left), ch('Z')}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zolt
