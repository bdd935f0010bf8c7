/*
 * Checks how a typed file name becomes a full upper-case path in 8.3 form, or raises a numbered
 * error. Most of it is tables of a name and its expected result, run in a loop that prints the
 * name on a mismatch. The later tests cover the split into folders and file, the stricter rule for
 * names found on disk, and the matching of wildcard patterns against such names.
 */
#include "system/file_name.h"

#include <gtest/gtest.h>

#include "support/error_number.h"

namespace zolt {
namespace {

using testing::error_number_of;

struct NameCase {
  std::string given;
  std::string full;  // the normalised name, empty when an error is expected
  int error = 0;
};

// When the call raises, the assignment to full never happens, so the result stays empty, as the
// cases with an error expect.
std::string normalised(const std::string& given, bool wildcards, int& error) {
  std::string full;
  error = error_number_of([&] { full = normalise_file_name(given, wildcards).full; });
  return full;
}

// Seven folders of 9 characters with their backslash. The table adds substr(9), which is six more:
// 13 * 9 = 117, plus 3 for the drive and root is 120, so a file name of 9 gives 129 and one of 10
// is too long. It must stay above the table, which is initialised from it.
const std::string deep = "ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\ABCDEFGH\\";

const NameCase open_names[] = {
    {"test.zlt", "C:\\TEST.ZLT"},
    {"TEST.ZLT", "C:\\TEST.ZLT"},
    {".\\test.zlt", "C:\\TEST.ZLT"},
    {"./test.zlt", "C:\\TEST.ZLT"},
    {"c:test.zlt", "C:\\TEST.ZLT"},
    {"C:\\test.zlt", "C:\\TEST.ZLT"},
    {"/sets/a.zlt", "C:\\SETS\\A.ZLT"},
    {"sets\\b\\..\\a.zlt", "C:\\SETS\\A.ZLT"},
    {"..\\a.zlt", "C:\\A.ZLT"},
    {"sets\\..\\..\\..\\a.zlt", "C:\\A.ZLT"},
    {"c:\\..\\a", "C:\\A"},
    {"zlt", "C:\\ZLT"},
    // 8.3 steps: a dot before a ninth character, the extension cut at 3.
    {"abcdefghij", "C:\\ABCDEFGH.IJ"},
    {"abcdefghijklmn", "C:\\ABCDEFGH.IJK"},
    {"abc.defg", "C:\\ABC.DEF"},
    {"abcdefghijk\\x", "C:\\ABCDEFGH.IJK\\X"},
    {"abc.", "C:\\ABC"},
    {"abcdefghi.zlt", "", 64},
    {"a.b.c", "", 64},
    {"abcdefghijklm.n", "", 64},
    // Only a to z change case; the PC's other letters stay as they are.
    {"\x87"
     "a.zlt",
     "C:\\\x87"
     "A.ZLT"},
    {"a b.zlt", "C:\\A B.ZLT"},
    // Characters and forms a name may not have.
    {"a+b", "", 64},
    {"a,b", "", 64},
    {"a;b", "", 64},
    {"a<b", "", 64},
    {"a=b", "", 64},
    {"a>b", "", 64},
    {"a[b", "", 64},
    {"a]b", "", 64},
    {"a|b", "", 64},
    {"a\"b", "", 64},
    {"a\x01"
     "b",
     "", 64},
    {"a\tb", "", 64},
    {"ab:c", "", 64},
    {"1:abc", "", 64},
    {".zlt", "", 64},
    {"sets\\.x\\a", "", 64},
    {"a\\\\b", "", 64},
    {"sets\\", "", 64},
    {".", "", 64},
    {"..", "", 64},
    {"c:", "", 64},
    {"*.zlt", "", 64},
    {"a?.zlt", "", 64},
    // At most 129 characters when normalised: 13 folders of 9, then a file of 9 or 10.
    {deep + deep.substr(9) + "ABCDE.ZLT", "C:\\" + deep + deep.substr(9) + "ABCDE.ZLT"},
    {deep + deep.substr(9) + "ABCDEF.ZLT", "", 64},
    // The empty name, devices and drives.
    {"", "", 52},
    {"com1:", "", 68},
    {"Kybd:", "", 68},
    {"lpt3:whatever", "", 68},
    {"PIPE:x", "", 68},
    {"COM3:", "", 64},
    {"com1", "C:\\COM1"},
    {"d:test.zlt", "", 68},
    {"a:x", "", 68},
    {"d:\\test.zlt", "D:\\TEST.ZLT"},
};

TEST(FileName, NormalisesForOpening) {
  for (const NameCase& c : open_names) {
    int error = 0;
    const std::string full = normalised(c.given, false, error);
    EXPECT_EQ(error, c.error) << c.given;
    EXPECT_EQ(full, c.full) << c.given;
  }
}

// The same function with wildcards allowed. A star in a folder step, or before a closing
// backslash, still gives 64.
TEST(FileName, WildcardsOnlyInTheLastStepOfADeletion) {
  const NameCase cases[] = {
      {"*.zlt", "C:\\*.ZLT"}, {"sets/?.zlt", "C:\\SETS\\?.ZLT"}, {"*", "C:\\*"},
      {"*\\a.zlt", "", 64},   {"a*b*.z*", "C:\\A*B*.Z*"},        {"*.zlt\\", "", 64},
  };
  for (const NameCase& c : cases) {
    int error = 0;
    const std::string full = normalised(c.given, true, error);
    EXPECT_EQ(error, c.error) << c.given;
    EXPECT_EQ(full, c.full) << c.given;
  }
}

TEST(FileName, SplitsFoldersAndFile) {
  // Both kinds of slash separate steps, and the step back cancels Old, which leaves SETS and NEW.
  const FileName name = normalise_file_name("sets/Old\\..\\new\\528hz.zlt", false);
  EXPECT_EQ(name.folders, (std::vector<std::string>{"SETS", "NEW"}));
  EXPECT_EQ(name.file, "528HZ.ZLT");
  EXPECT_FALSE(name.other_drive);
  EXPECT_TRUE(normalise_file_name("d:\\a", false).other_drive);
}

// Stricter than for typed names: what would have to be cut or dropped gives an empty form. Typed,
// abc.defg becomes ABC.DEF and a closing dot goes away; on disk, a.zltx and abc. have no form at
// all.
TEST(FileName, StrictFormOfNamesOnDisk) {
  const std::pair<std::string, std::string> cases[] = {
      {"test.zlt", "TEST.ZLT"},
      {"528Hz.Zlt", "528HZ.ZLT"},
      {"readme", "README"},
      {"a b.zlt", "A B.ZLT"},
      {"verylongname.zlt", ""},
      {"a.zltx", ""},
      {"abc.", ""},
      {".hidden.zlt", ""},
      {"a+b.zlt", ""},
      {"a.b.zlt", ""},
      {"a*.zlt", ""},
      {"a\\b.zlt", ""},
      {"", ""},
      {"\x81.zlt", "\x81.ZLT"},
  };
  for (const auto& [disk, form] : cases) EXPECT_EQ(strict_8_3_form(disk), form) << disk;
}

TEST(FileName, MatchesPatterns) {
  struct Match {
    std::string pattern, candidate;
    bool matches;
  };
  const Match cases[] = {
      {"*.ZLT", "TEST.ZLT", true},    {"*.ZLT", "TEST", false},
      {"*.ZLT", "TEST.ZL", false},    {"*", "TEST", true},
      {"*", "TEST.ZLT", false},       {"*.*", "TEST", true},
      {"*.*", "TEST.ZLT", true},      {"T?ST.*", "TEST.ZLT", true},
      {"T?ST", "TOAST", false},       {"A*B.ZLT", "AXX.ZLT", true},
      {"???.ZLT", "AB.ZLT", true},    {"???.ZLT", "ABCD.ZLT", false},
      {"TEST.Z?", "TEST.ZLT", false}, {"TEST.ZLT", "TEST.ZLT", true},
  };
  for (const Match& c : cases) {
    EXPECT_EQ(matches_pattern(c.pattern, c.candidate), c.matches)
        << c.pattern << " " << c.candidate;
  }
}

}  // namespace
}  // namespace zolt
