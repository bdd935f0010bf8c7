// The set listing: the scratch file zlt it writes, the names it reads back from it, the
// sort and the zones, and the folders where zlt cannot be written.

#include "sets/set_listing.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sets/scratch_listing.h"
#include "support/child_process.h"
#include "support/error_number.h"
#include "support/program_fixture.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// Slot 0 of set_names is unused: the names start at 1. The caller passes the count, because
// list_sets leaves name_count at 0.
std::vector<std::string> names_of(const ProgramState& state, int count) {
  return {state.set_names.begin() + 1, state.set_names.begin() + 1 + count};
}

// The lines of a file written with CR LF line ends.
std::vector<std::string> lines_of(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < bytes.size();) {
    const std::size_t end = bytes.find("\r\n", at);
    lines.push_back(bytes.substr(at, end - at));
    // Steps over the CR LF, so the one that ends the file adds no empty line after it.
    at = end + 2;
  }
  return lines;
}

TEST(SetListing, SetsListSortedPaddedAndInZones) {
  testing::ProgramFixture f;
  f.folder.write("B.ZLT", "528,5\r\n");
  f.folder.write("A.ZLT", "");
  f.folder.write("LONGNAME.ZLT", "");
  f.folder.write("c.zlt", "");  // an editor's lower-case name
  // From here on nothing may be listed: another extension, a name longer than eight characters, a
  // name that starts with a dot, and a folder.
  f.folder.write("NOTE.TXT", "");
  f.folder.write("TOOLONGNAME.ZLT", "");
  f.folder.write(".HIDDEN.ZLT", "");
  ASSERT_EQ(mkdir((f.folder / "DIR.ZLT").c_str(), 0755), 0);

  list_sets(f.program);

  // Names come back in upper case and padded to eight characters, which is why c.zlt sorts between
  // B and LONGNAME.
  EXPECT_EQ(names_of(f.state, 4),
            (std::vector<std::string>{"A       ", "B       ", "C       ", "LONGNAME"}));
  EXPECT_EQ(f.state.name_count, 0);
  EXPECT_EQ(f.row(1), "");
  EXPECT_EQ(f.row(2), "A             B             C             LONGNAME");
  EXPECT_EQ(f.screen.row(), 2);
  // Zones are 14 columns wide, so the four names start at columns 1, 15, 29 and 43. The cursor
  // waits at the start of the fifth zone, 1 + 4 * 14 = 57.
  EXPECT_EQ(f.screen.column(), 57);
  EXPECT_EQ(f.trap.handler(), handler_point(Point::no_sets_handler));
  EXPECT_EQ(testing::error_number_of([&] { f.files.at_end(scratch_file_number); }),
            error::bad_file_name_or_number);  // number 5 is closed

  // The scratch file: three head lines, an empty one, the sets in the folder's byte order
  // of their names on disk, the summary.
  const std::vector<std::string> lines = lines_of(f.folder.read("ZLT"));
  // Three head lines, an empty one, four sets and the summary make 9.
  ASSERT_EQ(lines.size(), 9u) << f.folder.read("ZLT");
  EXPECT_EQ(lines[3], "");
  for (int k = 0; k < 3; ++k) {
    EXPECT_FALSE(lines[k].empty());
    EXPECT_EQ(lines[k].find_first_of(",\""), std::string::npos) << lines[k];
  }
  EXPECT_EQ(lines[4].substr(0, 23), "A        ZLT         0 ");
  // The number is the size in bytes: 528,5 with its CR LF is 7.
  EXPECT_EQ(lines[5].substr(0, 23), "B        ZLT         7 ");
  // On disk the name is c.zlt, and a lower-case c has a higher byte than L, so here LONGNAME comes
  // first, unlike on the screen.
  EXPECT_EQ(lines[6].substr(0, 12), "LONGNAME ZLT");
  EXPECT_EQ(lines[7].substr(0, 12), "C        ZLT");
  // Set lines carry ZLT at offset 9, after the padded name and a blank; the summary must not.
  EXPECT_NE(lines[8].substr(9, 3), "ZLT");
}

TEST(SetListing, FiveNamesToARowAndMoreThanFiftyKeptWhole) {
  testing::ProgramFixture f;
  std::vector<std::string> expected;
  // Written from 60 down to 1, so the order of creation is not the order expected.
  for (int k = 60; k >= 1; --k) f.folder.write("S" + std::to_string(k) + ".ZLT", "");
  for (int k = 1; k <= 60; ++k) expected.push_back("S" + std::to_string(k));
  // Sorted as text, not by number: S1, S10 to S19, S2, S20 and so on.
  std::sort(expected.begin(), expected.end());
  for (std::string& name : expected) name.resize(8, ' ');

  list_sets(f.program);

  EXPECT_EQ(names_of(f.state, 60), expected);
  EXPECT_EQ(f.row(2), "S1            S10           S11           S12           S13");
  // Sixty names at five to a row fill 12 rows, 2 to 13, which leaves row 14 empty.
  EXPECT_EQ(f.row(13), "S6            S60           S7            S8            S9");
  EXPECT_EQ(f.row(14), "");
}

TEST(SetListing, AnEmptyFolderListsNothingWithoutTheTrapsMessage) {
  testing::ProgramFixture f;
  list_sets(f.program);
  EXPECT_EQ(f.row(2), "");
  // Only the three head lines, the empty one and the summary are left when there are no sets.
  EXPECT_EQ(lines_of(f.folder.read("ZLT")).size(), 5u);
  EXPECT_EQ(f.trap.handler(), handler_point(Point::no_sets_handler));
  // The handler is installed but no error has entered it, so the empty folder was not treated as
  // an error.
  EXPECT_FALSE(f.trap.handling());
}

TEST(SetListing, TheSortHalvesItsGapsAndPrintsADotForEach) {
  struct Case {
    std::vector<std::string> names;
    std::string dots;
  };
  // The first gap is half the count, rounded down, and each pass halves it until it reaches 0.
  // Seven names take gaps 3 and 1, two dots; eight take 4, 2 and 1, three dots; a single name
  // starts at 0 and prints none.
  const std::vector<Case> cases{
      {{}, ""},
      {{"B       "}, ""},
      {{"B       ", "A       "}, "."},
      {{"D       ", "C       ", "B       ", "A       "}, ".."},
      {{"G", "F", "E", "D", "C", "B", "A"}, ".."},
      {{"H", "G", "F", "E", "D", "C", "B", "A"}, "..."},
      // Equal names; a prefix before the longer name; PC letters above the ASCII ones.
      {{"AB      ", "\x8e       ", "A       ", "AB      ", "Z       "}, ".."},
  };
  for (const Case& c : cases) {
    // A new fixture for each case, so that row 1 holds only this case's dots.
    testing::ProgramFixture f;
    std::copy(c.names.begin(), c.names.end(), f.state.set_names.begin() + 1);
    f.state.name_count = static_cast<float>(c.names.size());
    sort_set_names(f.program);
    std::vector<std::string> sorted = c.names;
    std::sort(sorted.begin(), sorted.end(), [](const std::string& a, const std::string& b) {
      return std::lexicographical_compare(
          a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            // Compared as unsigned bytes, so \x8e is 142 and sorts after Z at 90. As a signed char
            // it would be negative and come first.
            return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
          });
    });
    EXPECT_EQ(names_of(f.state, static_cast<int>(c.names.size())), sorted);
    EXPECT_EQ(f.row(1), c.dots);
  }
}

TEST(SetListing, ScratchFileThatCannotBeWrittenStillLists) {
  testing::ProgramFixture f;
  f.folder.write("B.ZLT", "");
  f.folder.write("A.ZLT", "");
  // A folder that already has the scratch file's name makes it impossible to create the file,
  // while the sets themselves can still be listed.
  ASSERT_EQ(mkdir((f.folder / "ZLT").c_str(), 0755), 0);  // zlt is a folder here
  list_sets(f.program);
  EXPECT_EQ(f.row(2), "A             B");
  EXPECT_EQ(testing::error_number_of([&] { f.files.at_end(scratch_file_number); }),
            error::bad_file_name_or_number);
}

TEST(SetListing, AFolderThatCannotBeWrittenStillLists) {
  testing::ProgramFixture f;
  f.folder.write("B.ZLT", "");
  f.folder.write("A.ZLT", "");
  // Other users may read and search the folder but not write to it, so the listing can find the
  // sets but cannot create zlt.
  ASSERT_EQ(chmod(f.folder.path().c_str(), 0755), 0);
  const int status = testing::run_as_nobody([&] {
    list_sets(f.program);
    // The screen is checked inside the body, and only a status of 0 or 1 comes back to the test.
    return f.row(2) == "A             B" ? 0 : 1;
  });
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(f.folder.exists("ZLT"));
}

TEST(SetListing, ScratchFileLeftOpenFailsEveryListingWith55) {
  testing::ProgramFixture f;
  f.folder.write("ZLT", "");
  // Takes the scratch file's number before the listing needs it; error 55 is the file being open
  // already.
  f.files.open_input(scratch_file_number, "zlt");
  // Starts at step 1, so the 112 in the expected ending shows that the listing moved the place
  // before it failed.
  enter_step(1, "set menu");
  EXPECT_EQ(f.ending_of([](Program& p) {
    list_sets(p);
    // Only gives the lambda its return type, as the error leaves list_sets first.
    return Point::top;
  }),
            "error 55 at 112");
}

TEST(SetListing, TheNoSetsHandlerGoesToNewSetCreation) {
  testing::ProgramFixture f;
  f.trap.trap_errors(handler_point(Point::no_sets_handler));
  // The handler has to run while an error is being handled, so one is raised through the trap
  // first. Leaving the handler ends that state, and the same call further down then fails with
  // error 20.
  ASSERT_TRUE(f.trap.on_error(RuntimeError(error::file_not_found, {})));
  EXPECT_EQ(f.ending_of(no_sets_handler), testing::returned(Point::new_set));
  EXPECT_EQ(f.row(1), "You have not created any audio files");
  EXPECT_FALSE(f.trap.handling());
  // Outside a handler it is error 20 at the handler's place.
  EXPECT_EQ(f.ending_of(no_sets_handler), "error 20 at 112");
}

}  // namespace
}  // namespace zolt
