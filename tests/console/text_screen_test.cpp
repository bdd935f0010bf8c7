/*
 * Checks the text screen's model: cells, colours, cursor, scrolling and errors. Most tests build a
 * fresh screen, place the cursor, carry out one operation and read back the cells and the cursor
 * position. Two parameterized groups cover where printed items land and what control codes do.
 * Throughout, rows 1 to 24 form a window that scrolls while row 25 stays put, and column 81 stands
 * for a full line whose wrap is still to come. The last tests cover what an attached view is told
 * and the cursor's visibility.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "console/screen_view.h"
#include "support/error_number.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

// Stands in for a real display and only counts how often the screen asks to be shown.
class CountingView : public ScreenView {
 public:
  void show(const TextScreen&) override { ++shows; }
  int shows = 0;
};

// The text of `length` columns of `row` starting at `column`.
std::string text_at(const TextScreen& screen, int row, int column, int length) {
  // Columns count from 1 and string positions from 0, hence the subtraction.
  return screen.row_text(row).substr(column - 1, length);
}

std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

// Text is left on row 1 and on row 25 first, so the test also proves that clearing reaches the row
// outside the scrolling window.
TEST(TextScreen, ClearScreenBlanksEveryRowInTheCurrentColours) {
  TextScreen screen;
  screen.put_text("leftover");
  screen.locate(25, 10);
  screen.put_text("bottom");
  screen.set_color(14, 1);
  screen.clear_screen();
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    for (int c = 1; c <= TextScreen::screen_columns; ++c) {
      // ASSERT stops at the first wrong cell, where EXPECT could report a failure for every cell
      // of the screen.
      ASSERT_EQ(screen.cell(r, c), (Cell{' ', Attribute{14, 1, false}})) << r << "," << c;
    }
  }
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

// Where output lands: each case prints from a given column of row 1 and says where its
// characters went and where the cursor stands afterwards.
struct PlacementCase {
  // Also becomes part of the test's name, so it must be unique and made of letters and digits
  // only.
  const char* name;
  int start_column;
  std::function<void(TextScreen&)> print;
  // Only as many columns as the text has are compared. A blank at the end of the text therefore
  // checks that nothing was written just after the item.
  std::vector<std::pair<int, std::string>> expected_rows;  // row, text from column 1
  int row;
  // 81 when the item filled the row: the cursor waits past column 80 and the next character wraps.
  int column;
};

// Named by its case in test listings, not by its bytes.
void PrintTo(const PlacementCase& c, std::ostream* os) {
  *os << c.name;
}

class Placement : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, PutsItemsAndCursorWhereTheRulesSay) {
  const PlacementCase& c = GetParam();
  TextScreen screen;
  screen.locate(1, c.start_column);
  c.print(screen);
  for (const auto& [row, text] : c.expected_rows) {
    EXPECT_EQ(screen.row_text(row).substr(0, text.size()), text) << "row " << row;
  }
  EXPECT_EQ(screen.row(), c.row);
  EXPECT_EQ(screen.column(), c.column);
}

// One text fills a row exactly and the other runs 20 characters over, so they test both sides of
// the row's end.
const std::string k80 = repeated('a', 80);
const std::string k100 = repeated('a', 80) + repeated('b', 20);

// An item that does not fit in the rest of the row starts on a fresh one. The number 528 prints as
// " 528 ", five columns: from column 76 it ends at 80 and stays, from 77 it would need column 81
// and moves. Picture fields and put_text skip this rule and simply wrap. Zones start at columns 1,
// 15, 29, 43 and 57, and from 57 on the next zone is column 1 of a new row.
INSTANTIATE_TEST_SUITE_P(
    TextScreen, Placement,
    ::testing::Values(
        PlacementCase{"EightyCharactersEndLineFillOneRow",
                      1,
                      [](TextScreen& s) {
                        // The text leaves the cursor at column 81, and ending the line then moves
                        // down once, not twice, so the x lands on row 2.
                        s.print_text(k80, Ending::end_line);
                        s.print_text("x", Ending::stay);
                      },
                      {{1, k80}, {2, "x "}},
                      2,
                      2},
        PlacementCase{"HundredCharactersContinueOnTheNextRow",
                      1,
                      [](TextScreen& s) { s.print_text(k100, Ending::stay); },
                      {{1, k80}, {2, repeated('b', 20) + " "}},
                      2,
                      21},
        PlacementCase{"LongTextStartsOnAFreshRow",
                      5,
                      [](TextScreen& s) { s.print_text(k100, Ending::stay); },
                      {{1, repeated(' ', 80)}, {2, k80}, {3, repeated('b', 20) + " "}},
                      3,
                      21},
        PlacementCase{"NumberThatDoesNotFitMovesToTheNextRow",
                      77,
                      [](TextScreen& s) { s.print_number(528, Ending::stay); },
                      {{1, repeated(' ', 80)}, {2, " 528  "}},
                      2,
                      6},
        PlacementCase{"NumberThatJustFitsLeavesTheLineFull",
                      76,
                      [](TextScreen& s) { s.print_number(528, Ending::stay); },
                      {{1, repeated(' ', 75) + " 528 "}},
                      1,
                      81},
        PlacementCase{"ShortTextAtColumn79MovesToTheNextRow",
                      79,
                      [](TextScreen& s) { s.print_text("abc", Ending::stay); },
                      {{1, repeated(' ', 80)}, {2, "abc "}},
                      2,
                      4},
        PlacementCase{"PictureFieldWrapsWithoutTheFitRule",
                      79,
                      [](TextScreen& s) { s.print_using("###.#", 5, Ending::stay); },
                      {{1, repeated(' ', 78) + "  "}, {2, "5.0 "}},
                      2,
                      4},
        PlacementCase{"PictureFieldGetsNoBlanks",
                      1,
                      [](TextScreen& s) {
                        // The text takes columns 1 to 10, the field "  5.0" columns 11 to 15 and
                        // the last text 16 to 34, which leaves the cursor at 35. A blank after the
                        // field, as print_number adds, would shift the rest by one.
                        s.print_text("There are ", Ending::stay);
                        s.print_using("###.#", 5, Ending::stay);
                        s.print_text(" minutes remaining ", Ending::stay);
                      },
                      {{1, "There are   5.0 minutes remaining  "}},
                      1,
                      35},
        PlacementCase{"NegativeAndFractionNumbersKeepTheirTrailingBlank",
                      1,
                      [](TextScreen& s) {
                        // A number has a minus or a blank in front and one blank behind, and a
                        // fraction has no zero before its point. "-3.5 " takes five columns and "
                        // .5 " four, so the cursor ends at column 10.
                        s.print_number(-3.5f, Ending::stay);
                        s.print_number(0.5f, Ending::stay);
                      },
                      {{1, "-3.5  .5  "}},
                      1,
                      10},
        PlacementCase{"HeadingAndTableRowsUseTheZones",
                      1,
                      [](TextScreen& s) {
                        // "Number" ends at column 6, so the next item starts at column 15. The
                        // second heading is one item whose inner blanks are plain text; only the
                        // numbers below it are placed by zones, at columns 1, 15 and 29.
                        s.print_text("Number", Ending::next_zone);
                        s.print_text("Freq.   Duration in seconds", Ending::end_line);
                        s.print_number(1, Ending::next_zone);
                        s.print_number(528, Ending::next_zone);
                        s.print_number(30, Ending::end_line);
                      },
                      {{1, "Number        Freq.   Duration in seconds "},
                       {2,
                        " 1            "
                        " 528          "
                        " 30  "}},
                      3,
                      1},
        PlacementCase{
            "EightCharacterNamesStandFiveToARow",
            1,
            [](TextScreen& s) {
              // The fifth name starts at column 57, the last zone, so the sixth goes to column 1
              // of row 2. Its own move to the next zone leaves the cursor at column 15.
              for (const char* name : {"AAAAAAAA", "B", "CCCCCCCC", "D", "EEEEEEEE", "F"}) {
                s.print_text(name, Ending::next_zone);
              }
            },
            {{1,
              "AAAAAAAA      B             CCCCCCCC      D             "
              "EEEEEEEE      "},
             {2, "F "}},
            2,
            15},
        PlacementCase{"NextZoneAtColumnOneMovesToColumn15",
                      1,
                      [](TextScreen& s) { s.print_text("", Ending::next_zone); },
                      {},
                      1,
                      15},
        PlacementCase{"ItemEndingAtColumn14IsFollowedByZone29",
                      1,
                      [](TextScreen& s) { s.print_text(repeated('z', 14), Ending::next_zone); },
                      {},
                      1,
                      29},
        PlacementCase{"NextZoneFromColumn56ReachesZone57",
                      56,
                      [](TextScreen& s) { s.print_text("", Ending::next_zone); },
                      {},
                      1,
                      57},
        PlacementCase{"NextZoneAtColumn57StartsANewRow",
                      57,
                      [](TextScreen& s) { s.print_text("", Ending::next_zone); },
                      {{1, repeated(' ', 80)}},
                      2,
                      1},
        PlacementCase{"NextZoneWhenLineFullStartsANewRowOnce",
                      1,
                      [](TextScreen& s) { s.print_text(k80, Ending::next_zone); },
                      {},
                      2,
                      1},
        PlacementCase{"EmptyTextEndLineLeavesAnEmptyRow",
                      1,
                      [](TextScreen& s) {
                        // Ending a line with nothing on it still moves down, so row 1 stays blank.
                        s.print_text("", Ending::end_line);
                        s.print_text("x", Ending::stay);
                      },
                      {{1, repeated(' ', 80)}, {2, "x"}},
                      2,
                      2},
        PlacementCase{"EmptyTextEndLineWhenLineFullMovesOnce",
                      1,
                      [](TextScreen& s) {
                        // The line is full but the wrap has not happened yet, so the empty item
                        // that follows moves the cursor to row 2 and no further.
                        s.print_text(k80, Ending::stay);
                        s.print_text("", Ending::end_line);
                      },
                      {{1, k80}, {2, repeated(' ', 80)}},
                      2,
                      1},
        PlacementCase{"LocateToColumn80IsNotLineFull",
                      80,
                      [](TextScreen& s) { s.print_text("x", Ending::stay); },
                      {{1, repeated(' ', 79) + "x"}},
                      1,
                      81},
        PlacementCase{"PutTextNeverMovesTheItemToANewRow",
                      79,
                      [](TextScreen& s) { s.put_text("abc"); },
                      {{1, repeated(' ', 78) + "ab"}, {2, "c "}},
                      2,
                      2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextScreen, NewLineOnRow24ScrollsTheWindowAndKeepsRow25) {
  TextScreen screen;
  for (int r = 1; r <= TextScreen::screen_rows; ++r) {
    screen.locate(r, 1);
    // Each row carries its own number, so the checks below can tell which row moved where.
    screen.put_text("row" + std::to_string(r));
  }
  // The colours change only after all rows are written, so just the row freed by scrolling shows
  // them. Row 25 must still have the starting colours, 7 on 0.
  screen.set_color(14, 1);
  screen.locate(24, 5);
  screen.new_line();
  EXPECT_EQ(text_at(screen, 1, 1, 5), "row2 ");
  EXPECT_EQ(text_at(screen, 23, 1, 5), "row24");
  EXPECT_EQ(screen.row_text(24), repeated(' ', 80));
  EXPECT_EQ(screen.cell(24, 1).attribute, (Attribute{14, 1, false}));
  EXPECT_EQ(text_at(screen, 25, 1, 5), "row25");
  EXPECT_EQ(screen.cell(25, 1).attribute, (Attribute{7, 0, false}));
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, NewLineOnRow25ScrollsTheWindowAndGoesToRow24) {
  TextScreen screen;
  screen.put_text("top");
  screen.locate(24, 1);
  screen.put_text("last window row");
  screen.locate(25, 1);
  screen.put_text("status");
  // There is no row below 25, so the cursor goes to row 24, which scrolling has just emptied. The
  // text on row 25 stays.
  screen.new_line();
  EXPECT_EQ(text_at(screen, 23, 1, 15), "last window row");
  EXPECT_EQ(screen.row_text(24), repeated(' ', 80));
  EXPECT_EQ(text_at(screen, 25, 1, 6), "status");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, WrapFromRow25ContinuesOnRow24) {
  TextScreen screen;
  screen.locate(25, 79);
  // "ab" fills columns 79 and 80 of row 25. The wrap before "c" leads to row 24, as a new line
  // from row 25 does, and "cd" leaves the cursor at column 3.
  screen.put_text("abcd");
  EXPECT_EQ(text_at(screen, 25, 79, 2), "ab");
  EXPECT_EQ(text_at(screen, 24, 1, 3), "cd ");
  EXPECT_EQ(screen.row(), 24);
  EXPECT_EQ(screen.column(), 3);
}

// One control code sent from a given position. A starting or expected column of 81 means that the
// line is full.
struct ControlCase {
  const char* name;
  int row;
  int column;
  std::uint8_t code;
  int expected_row;
  int expected_column;
};

// Named by its case in test listings, not by its bytes.
void PrintTo(const ControlCase& c, std::ostream* os) {
  *os << c.name;
}

class ControlCode : public ::testing::TestWithParam<ControlCase> {};

TEST_P(ControlCode, MovesTheCursorAsTheTableSays) {
  const ControlCase& c = GetParam();
  TextScreen screen;
  // locate refuses column 81, so a full line can only be reached by writing a character in column
  // 80.
  if (c.column == 81) {
    screen.locate(c.row, 80);
    screen.put_char('x');
  } else {
    screen.locate(c.row, c.column);
  }
  screen.put_char(c.code);
  EXPECT_EQ(screen.row(), c.expected_row);
  EXPECT_EQ(screen.column(), c.expected_column);
}

// Tab stops are eight columns apart, at 1, 9, 17 and so on. A tab on a stop goes on to the next, 9
// to 17; from column 75 it fills the row, and on a full line it wraps first and ends at column 9
// of the next row. Codes 28 to 31 move right, left, up and down and stop at the window's corners
// and edges instead of scrolling. Codes 10 and 13 both go to the start of the next row.
INSTANTIATE_TEST_SUITE_P(
    TextScreen, ControlCode,
    ::testing::Values(
        ControlCase{"TabFromColumn1", 3, 1, 9, 3, 9}, ControlCase{"TabFromColumn8", 3, 8, 9, 3, 9},
        ControlCase{"TabOnATabStopStillWritesABlank", 3, 9, 9, 3, 17},
        ControlCase{"TabToTheEndOfTheRow", 3, 75, 9, 3, 81},
        ControlCase{"TabWhenLineFullWrapsFirst", 3, 81, 9, 4, 9},
        ControlCase{"LineFeed", 3, 40, 10, 4, 1}, ControlCase{"CarriageReturn", 3, 40, 13, 4, 1},
        ControlCase{"Home", 20, 40, 11, 1, 1}, ControlCase{"FormFeed", 20, 40, 12, 1, 1},
        ControlCase{"Right", 3, 40, 28, 3, 41},
        ControlCase{"RightAtColumn80WrapsToNextRow", 3, 80, 28, 4, 1},
        ControlCase{"RightWhenLineFullGoesToNextRow", 3, 81, 28, 4, 1},
        ControlCase{"RightAtTheWindowsEndStays", 24, 80, 28, 24, 80},
        ControlCase{"Left", 3, 40, 29, 3, 39},
        ControlCase{"LeftAtColumn1GoesToRowAbove", 3, 1, 29, 2, 80},
        ControlCase{"LeftAtTheWindowsStartStays", 1, 1, 29, 1, 1},
        ControlCase{"LeftWhenLineFull", 3, 81, 29, 3, 80}, ControlCase{"Up", 3, 40, 30, 2, 40},
        ControlCase{"UpAtTheTopStays", 1, 40, 30, 1, 40},
        ControlCase{"UpFromRow25EntersTheWindow", 25, 40, 30, 24, 40},
        ControlCase{"Down", 3, 40, 31, 4, 40},
        ControlCase{"DownAtTheWindowBottomStays", 24, 40, 31, 24, 40},
        ControlCase{"Bell", 3, 40, 7, 3, 40}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TextScreen, OtherLowCodesAreWrittenAsGlyphs) {
  // Backspace (8), escape (27) and delete (127) are among these: they have no control effect here,
  // but fill a cell and advance the cursor by one column.
  for (int code : {0, 1, 6, 8, 14, 27, 127, 176, 255}) {
    TextScreen screen;
    screen.locate(2, 5);
    screen.put_char(static_cast<std::uint8_t>(code));
    EXPECT_EQ(screen.cell(2, 5).code, code) << code;
    EXPECT_EQ(screen.column(), 6) << code;
  }
}

TEST(TextScreen, TabAndFormFeedUseTheCurrentColours) {
  TextScreen screen;
  screen.set_color(14, 1);
  // From column 1 the tab writes blanks in columns 1 to 8 in the current colours. Column 9, where
  // the cursor lands, is not written and keeps the starting colours.
  screen.put_char(9);
  EXPECT_EQ(screen.cell(1, 8), (Cell{' ', Attribute{14, 1, false}}));
  EXPECT_EQ(screen.cell(1, 9), (Cell{' ', Attribute{7, 0, false}}));
  screen.set_color(15, 4);
  // A form feed clears the whole screen, so even the last cell of row 25 takes the new colours.
  screen.put_char(12);
  EXPECT_EQ(screen.cell(25, 80), (Cell{' ', Attribute{15, 4, false}}));
}

TEST(TextScreen, ControlCodesInsidePrintedTextAreCarriedOut) {
  TextScreen screen;
  // The carriage return also starts a new row, so "cd" goes to row 2 and does not overwrite "ab".
  screen.print_text("ab\rcd", Ending::stay);
  EXPECT_EQ(text_at(screen, 1, 1, 3), "ab ");
  EXPECT_EQ(text_at(screen, 2, 1, 3), "cd ");
}

TEST(TextScreen, BellCharacterRingsAndWritesNothing) {
  TextScreen screen;
  int rings = 0;
  screen.set_bell([&rings] { ++rings; });
  // The bell takes no column, so b lands right beside a.
  screen.put_text("a\ab");
  EXPECT_EQ(rings, 1);
  EXPECT_EQ(text_at(screen, 1, 1, 3), "ab ");
}

// A foreground of 16 or more sets the attribute's third field and is stored less 16: 31 becomes 15
// and 26 becomes 10. Only the background's remainder by 8 is stored: 9 becomes 1 and 15 becomes 7.
TEST(TextScreen, ColourNumbersMapToCellAttributes) {
  struct Case {
    int foreground;
    int background;
    Attribute expected;
  };
  for (const Case& c :
       {Case{14, 1, {14, 1, false}}, Case{31, 1, {15, 1, true}}, Case{26, 1, {10, 1, true}},
        Case{16, 0, {0, 0, true}}, Case{7, 9, {7, 1, false}}, Case{15, 15, {15, 7, false}}}) {
    TextScreen screen;
    screen.set_color(c.foreground, c.background);
    screen.put_char('x');
    EXPECT_EQ(screen.cell(1, 1).attribute, c.expected) << c.foreground << " on " << c.background;
    // The screen reports the numbers as they were given, so 31 is still 31 here although the cell
    // holds 15.
    EXPECT_EQ(screen.foreground(), c.foreground);
    EXPECT_EQ(screen.background(), c.background);
  }
}

TEST(TextScreen, ForegroundAloneKeepsTheBackgroundAndOldCellsKeepTheirColours) {
  TextScreen screen;
  screen.set_color(14, 1);
  screen.put_char('a');
  // With one argument only the foreground changes. The background of 1 carries over to b, while a,
  // already written, keeps its own attribute.
  screen.set_color(31);
  screen.put_char('b');
  EXPECT_EQ(screen.cell(1, 1).attribute, (Attribute{14, 1, false}));
  EXPECT_EQ(screen.cell(1, 2).attribute, (Attribute{15, 1, true}));
}

using testing::error_number_of;

TEST(TextScreen, LocateChecksItsRangeAndMovesNothingOnError) {
  struct Case {
    int row;
    int column;
    int error;
  };
  for (const Case& c : {Case{25, 1, 0}, Case{1, 80, 0}, Case{25, 80, 0}, Case{0, 1, 5},
                        Case{26, 1, 5}, Case{1, 0, 5}, Case{1, 81, 5}, Case{-1, 1, 5}}) {
    TextScreen screen;
    // Starts away from the corner, at a position that no case asks for, so a failed locate that
    // moved the cursor would be noticed.
    screen.locate(3, 7);
    // An expected number of 0 means that no error was raised.
    EXPECT_EQ(error_number_of([&] { screen.locate(c.row, c.column); }), c.error)
        << c.row << "," << c.column;
    EXPECT_EQ(screen.row(), c.error ? 3 : c.row);
    EXPECT_EQ(screen.column(), c.error ? 7 : c.column);
  }
}

TEST(TextScreen, SetColorChecksItsRangeAndChangesNothingOnError) {
  struct Case {
    int foreground;
    int background;
    int error;
  };
  for (const Case& c : {Case{31, 15, 0}, Case{0, 0, 0}, Case{32, 1, 5}, Case{1, 16, 5},
                        Case{-1, 1, 5}, Case{1, -1, 5}}) {
    TextScreen screen;
    // Sets a known pair first. When one number is out of range, neither may change, even if the
    // other is valid.
    screen.set_color(14, 1);
    EXPECT_EQ(error_number_of([&] { screen.set_color(c.foreground, c.background); }), c.error)
        << c.foreground << " on " << c.background;
    EXPECT_EQ(screen.foreground(), c.error ? 14 : c.foreground);
    EXPECT_EQ(screen.background(), c.error ? 1 : c.background);
  }
  TextScreen screen;
  screen.set_color(14, 1);
  // The form with the foreground alone checks the same upper limit, 31.
  EXPECT_EQ(error_number_of([&] { screen.set_color(32); }), 5);
  EXPECT_EQ(screen.foreground(), 14);
}

TEST(TextScreen, BadPicturePrintsNothing) {
  TextScreen screen;
  // The picture has no number field and is refused before anything is printed. The line ending is
  // not carried out either, so the cursor stays at row 1, column 1.
  EXPECT_EQ(error_number_of([&] { screen.print_using("abc", 5, Ending::end_line); }), 5);
  EXPECT_EQ(screen.row_text(1), repeated(' ', 80));
  EXPECT_EQ(screen.row(), 1);
  EXPECT_EQ(screen.column(), 1);
}

TEST(TextScreen, EveryOperationShowsItsEffectOnce) {
  // Several of these do more than one thing inside: k100 wraps and then moves to a zone, and the
  // put_text case prints, starts a row and clears. Each must still ask for a single show, at its
  // end or wherever it is made.
  const std::vector<std::pair<const char*, std::function<void(TextScreen&)>>> operations = {
      {"clear_screen", [](TextScreen& s) { s.clear_screen(); }},
      {"locate", [](TextScreen& s) { s.locate(5, 5); }},
      {"set_color", [](TextScreen& s) { s.set_color(14, 1); }},
      {"set_color foreground", [](TextScreen& s) { s.set_color(14); }},
      {"print_text", [](TextScreen& s) { s.print_text(k100, Ending::next_zone); }},
      {"print_number", [](TextScreen& s) { s.print_number(528, Ending::end_line); }},
      {"print_using", [](TextScreen& s) { s.print_using("###.#", 5, Ending::end_line); }},
      {"put_char", [](TextScreen& s) { s.put_char(9); }},
      {"new_line", [](TextScreen& s) { s.new_line(); }},
      {"put_text", [](TextScreen& s) { s.put_text("abc\r\x0c"); }},
      {"show_cursor", [](TextScreen& s) { s.show_cursor(CursorShape::half_block); }},
      {"hide_cursor", [](TextScreen& s) { s.hide_cursor(); }},
  };
  for (const auto& [name, operation] : operations) {
    TextScreen screen;
    CountingView view;
    screen.attach(&view);
    // Attaching may show the screen by itself, so the count starts again just before the
    // operation.
    view.shows = 0;
    operation(screen);
    EXPECT_EQ(view.shows, 1) << name;
  }
}

// A new screen shows no cursor until show_cursor is called, which sets the shape and the
// visibility together.
TEST(TextScreen, CursorStartsHiddenAndKeepsItsShape) {
  TextScreen screen;
  EXPECT_FALSE(screen.cursor_visible());
  screen.show_cursor(CursorShape::half_block);
  EXPECT_TRUE(screen.cursor_visible());
  EXPECT_EQ(screen.cursor_shape(), CursorShape::half_block);
  screen.hide_cursor();
  EXPECT_FALSE(screen.cursor_visible());
}

}  // namespace
}  // namespace zolt
