// The numbered files' operations on real files in a temporary folder.

#include "system/text_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support/error_number.h"
#include "system/files_fixture.h"

namespace zolt {
namespace {

using testing::error_number_of;
using TextFilesTest = testing::FilesTest;

// A number needing more than seven digits is rounded and takes exponent form: 12345678 becomes
// 1.234568E+07. Text goes out without quotes, so the comma inside it looks just like the one
// between fields.
TEST_F(TextFilesTest, WritesRecordsInTheWrittenFormWithCrLf) {
  files.open_output(1, "set.zlt");
  files.write_record(1, {528.0f, 5.0f});
  files.write_record(1, {0.5f, -3.25f, std::string_view("text, as is")});
  files.write_record(1, {12345678.0f});
  files.close_file(1);
  EXPECT_EQ(folder.read("SET.ZLT"), "528,5\r\n.5,-3.25,text, as is\r\n1.234568E+07\r\n");
}

TEST_F(TextFilesTest, SevenSignificantDigitsReadBackUnchanged) {
  const float values[] = {528.0f, 32767.0f, 1234567.0f, 0.1234567f, 20.5f, 7.654321f, 1e-7f};
  files.open_output(1, "DIGITS.ZLT");
  // Writing each value twice makes the reading below cover both a field ended by a comma and one
  // ended by the line end.
  for (float value : values) files.write_record(1, {value, value});
  files.close_file(1);
  files.open_input(1, "DIGITS.ZLT");
  for (float value : values) {
    float first = 0.0f, second = 0.0f;
    files.read_fields(1, {&first, &second});
    EXPECT_EQ(first, value);
    EXPECT_EQ(second, value);
  }
  EXPECT_TRUE(files.at_end(1));
}

TEST_F(TextFilesTest, ReplacingKeepsTheOldContentUntilClosed) {
  folder.write("SET.ZLT", "440,3\r\n");
  files.open_output(1, "SET.ZLT");
  files.write_record(1, {528.0f, 5.0f});
  // Number 2 may open the name while number 1 is replacing it, and it gets the old record. The new
  // one appears under SET.ZLT when number 1 is closed.
  files.open_input(2, "SET.ZLT");
  EXPECT_EQ(files.read_line(2), "440,3");
  files.close_file(2);
  files.close_file(1);
  EXPECT_EQ(folder.read("SET.ZLT"), "528,5\r\n");
}

TEST_F(TextFilesTest, OutputClosedWithoutWritingLeavesAnEmptyFile) {
  folder.write("SET.ZLT", "440,3\r\n");
  files.open_output(1, "set.zlt");
  files.close_file(1);
  EXPECT_EQ(folder.read("SET.ZLT"), "");
}

// Numbers run from 1 to 255. Outside that range the error is 52, and opening a number already in
// use gives 55.
TEST_F(TextFilesTest, FileNumbers) {
  folder.write("A.ZLT", "1\r\n");
  EXPECT_EQ(error_number_of([&] { files.open_input(0, "A.ZLT"); }), 52);
  EXPECT_EQ(error_number_of([&] { files.open_input(256, "A.ZLT"); }), 52);
  EXPECT_EQ(error_number_of([&] { files.open_output(-1, "B.ZLT"); }), 52);
  files.open_input(255, "A.ZLT");
  EXPECT_EQ(error_number_of([&] { files.open_input(255, "A.ZLT"); }), 55);
  EXPECT_EQ(error_number_of([&] { files.open_output(255, "B.ZLT"); }), 55);
  // The name is checked before the number.
  EXPECT_EQ(error_number_of([&] { files.open_input(0, ""); }), 52);
  // Number 0 alone would give 52 and the busy 255 would give 55, so 64 and 68 here show that the
  // name was judged first.
  EXPECT_EQ(error_number_of([&] { files.open_input(0, "a+b"); }), 64);
  EXPECT_EQ(error_number_of([&] { files.open_input(255, "com1:"); }), 68);
  // A number that is not open.
  float value = 0.0f;
  EXPECT_EQ(error_number_of([&] { files.read_fields(7, {&value}); }), 52);
  EXPECT_EQ(error_number_of([&] { files.read_line(7); }), 52);
  EXPECT_EQ(error_number_of([&] { files.at_end(7); }), 52);
  EXPECT_EQ(error_number_of([&] { files.write_record(7, {1.0f}); }), 52);
  // Closing a number in range that is not open raises no error, unlike the operations above; 256
  // is out of range and still fails.
  EXPECT_EQ(error_number_of([&] { files.close_file(7); }), 0);
  EXPECT_EQ(error_number_of([&] { files.close_file(256); }), 52);
  files.close_file(255);
  EXPECT_EQ(error_number_of([&] { files.at_end(255); }), 52);
}

TEST_F(TextFilesTest, ModesOfOpenFiles) {
  folder.write("A.ZLT", "1\r\n");
  files.open_input(1, "A.ZLT");
  files.open_output(2, "B.ZLT");
  float value = 0.0f;
  // The wrong mode gives 54 for writing to an input and for at_end on an output, but reading from
  // an output gives 62.
  EXPECT_EQ(error_number_of([&] { files.write_record(1, {1.0f}); }), 54);
  EXPECT_EQ(error_number_of([&] { files.at_end(2); }), 54);
  EXPECT_EQ(error_number_of([&] { files.read_fields(2, {&value}); }), 62);
  EXPECT_EQ(error_number_of([&] { files.read_line(2); }), 62);
}

TEST_F(TextFilesTest, OneFileOpenForOutputOnlyOnce) {
  folder.write("A.ZLT", "1\r\n");
  ASSERT_EQ(symlink("A.ZLT", (folder / "LINK.ZLT").c_str()), 0);
  files.open_input(1, "A.ZLT");
  // Two inputs may share a file, but an open input blocks output to it. The reverse order differs:
  // ReplacingKeepsTheOldContentUntilClosed opens an input while the output is open.
  files.open_input(5, ".\\a.zlt");
  EXPECT_EQ(error_number_of([&] { files.open_output(2, "a.zlt"); }), 55);
  // The same file under another name is the same file.
  EXPECT_EQ(error_number_of([&] { files.open_output(2, "link.zlt"); }), 55);
  files.close_all();
  files.open_output(2, "A.ZLT");
  EXPECT_EQ(error_number_of([&] { files.open_output(3, "A.ZLT"); }), 55);
  EXPECT_EQ(error_number_of([&] { files.delete_file("a.zlt"); }), 55);
  files.close_file(2);
  EXPECT_EQ(folder.read("A.ZLT"), "");
}

TEST_F(TextFilesTest, NamesMatchIgnoringCase) {
  folder.write("528hz.zlt", "528,5\r\n");
  files.open_input(1, "528HZ.ZLT");
  EXPECT_EQ(files.read_line(1), "528,5");
  files.close_file(1);
  // Replacing keeps the name on disk; a new file gets the upper-case name.
  files.open_output(1, "528Hz.Zlt");
  files.write_record(1, {440.0f, 3.0f});
  files.close_file(1);
  files.open_output(1, "new.zlt");
  files.close_file(1);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"528hz.zlt", "NEW.ZLT"}));
  EXPECT_EQ(folder.read("528hz.zlt"), "440,3\r\n");
}

// Needs a file system that tells case apart, as the three names differ in nothing else. Upper-case
// letters sort before lower-case ones in byte order, so with TEST.ZLT gone, Test.ZLT comes before
// test.zlt.
TEST_F(TextFilesTest, ExactUpperCaseNameWinsElseFirstInByteOrder) {
  folder.write("test.zlt", "lower");
  folder.write("TEST.ZLT", "upper");
  folder.write("Test.ZLT", "mixed");
  files.open_input(1, "test.zlt");
  EXPECT_EQ(files.read_line(1), "upper");
  files.close_file(1);
  unlink((folder / "TEST.ZLT").c_str());
  files.open_input(1, "test.zlt");
  EXPECT_EQ(files.read_line(1), "mixed");
  files.close_file(1);
  // Without wildcards, one file only is deleted.
  files.delete_file("TEST.ZLT");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"test.zlt"}));
}

TEST_F(TextFilesTest, FoldersMatchIgnoringCaseAndStayBelowTheRoot) {
  mkdir((folder / "Sets").c_str(), 0755);
  folder.write("Sets/a.zlt", "in sets");
  folder.write("B.ZLT", "at the root");
  files.open_input(1, "SETS\\A.ZLT");
  EXPECT_EQ(files.read_line(1), "in sets");
  // Going up from Sets reaches the root, and the further .. steps stay there, so this is B.ZLT in
  // the program folder. Both slash and backslash separate folders.
  files.open_input(2, "sets/../../../b.zlt");
  EXPECT_EQ(files.read_line(2), "at the root");
  files.open_output(3, "\\sets\\new.zlt");
  files.close_all();
  EXPECT_EQ(folder.read("Sets/NEW.ZLT"), "");
}

TEST_F(TextFilesTest, NamesOnDiskAreTheUtf8OfTheirPcCharacters) {
  // 0x87 is c cedilla, 0x80 capital C cedilla: only a to z change case.
  files.open_output(1,
                    "\x87"
                    "a.zlt");
  files.write_record(1, {1.0f});
  files.close_file(1);
  // The literals are split because a hex escape takes in every hex digit after it: an A right
  // behind \xA7 would become part of the number.
  EXPECT_EQ(folder.read("\xC3\xA7"
                        "A.ZLT"),
            "1\r\n");
  folder.write(
      "\xC3\x87"
      "b.zlt",
      "2\r\n");
  files.open_input(1,
                   "\x80"
                   "B.ZLT");
  EXPECT_EQ(files.read_line(1), "2");
  files.close_file(1);
  EXPECT_EQ(error_number_of([&] {
              files.open_input(1,
                               "\x87"
                               "B.ZLT");
            }),
            53);
}

TEST_F(TextFilesTest, NamesWithoutAPcFormAreNoFiles) {
  folder.write(
      "\xff"
      "bad.zlt",
      "not UTF-8");
  folder.write(
      "\xE2\x82\xAC"
      ".zlt",
      "euro sign");
  folder.write("GOOD.ZLT", "good");
  // The byte 0xFF is not valid UTF-8 and the euro sign has no PC character, so the pattern passes
  // over both. GOOD.ZLT gives it a match, without which the call would end in error 53.
  files.delete_file("*.ZLT");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"\xE2\x82\xAC.zlt",
                                                      "\xff"
                                                      "bad.zlt"}));
}

TEST_F(TextFilesTest, DeletesEveryMatchingRegularFileWithAnEightThreeName) {
  for (const char* name : {"A.ZLT", "b.zlt", "C.TXT", "D", ".hidden.zlt", "verylongname.zlt"}) {
    folder.write(name, "x");
  }
  mkdir((folder / "E.ZLT").c_str(), 0755);
  // Left alone are the name starting with a dot, the base of more than eight characters and the
  // folder E.ZLT.
  files.delete_file("*.zlt");
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{".hidden.zlt", "C.TXT", "D", "E.ZLT", "verylongname.zlt"}));
  // A pattern without a dot matches only names without an extension, here D.
  files.delete_file("*");
  EXPECT_EQ(folder.names(),
            (std::vector<std::string>{".hidden.zlt", "C.TXT", "E.ZLT", "verylongname.zlt"}));
  files.delete_file("?.*");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{".hidden.zlt", "E.ZLT", "verylongname.zlt"}));
  // What remains is a folder and names outside the 8.3 form, so nothing matches and that is error
  // 53.
  EXPECT_EQ(error_number_of([&] { files.delete_file("*.*"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.delete_file("E.ZLT"); }), 53);
}

TEST_F(TextFilesTest, DeletionStopsAtAnOpenFile) {
  for (const char* name : {"A.ZLT", "B.ZLT", "C.ZLT"}) folder.write(name, "x");
  files.open_input(1, "B.ZLT");
  // Files go one at a time in name order: A.ZLT is deleted, B.ZLT is open and raises 55, and C.ZLT
  // is not reached. What was deleted stays deleted.
  EXPECT_EQ(error_number_of([&] { files.delete_file("*.ZLT"); }), 55);
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"B.ZLT", "C.ZLT"}));
}

// A missing folder or drive gives the same 53 as a missing file, while a bad character gives 64
// and an empty name 52.
TEST_F(TextFilesTest, DeletionErrors) {
  EXPECT_EQ(error_number_of([&] { files.delete_file("NONE.ZLT"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.delete_file("NOFOLDER\\*.ZLT"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.delete_file("a+b.zlt"); }), 64);
  EXPECT_EQ(error_number_of([&] { files.delete_file(""); }), 52);
  EXPECT_EQ(error_number_of([&] { files.delete_file("d:\\*.zlt"); }), 53);
}

TEST_F(TextFilesTest, ListsTheFilesAPatternMatches) {
  folder.write("b.zlt", "528,5\r\n");
  folder.write("A.ZLT", "");
  folder.write("C.TXT", "");
  folder.write("long name.zlt", "");
  ASSERT_EQ(mkdir((folder / "D.ZLT").c_str(), 0755), 0);
  std::vector<std::string> names;
  // Entry names come in upper case, so b.zlt on disk is listed as B.ZLT; its 7 bytes are 528,5
  // plus CR LF. The folder and the long name are left out.
  for (const DiskEntry& entry : files.list_files("*.zlt")) {
    names.push_back(entry.name + " " + std::to_string(entry.status.size_bytes));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"A.ZLT 0", "B.ZLT 7"}));
  EXPECT_EQ(error_number_of([&] { files.list_files("NONE\\*.ZLT"); }), 53);
}

TEST_F(TextFilesTest, CloseAllClosesEveryNumber) {
  folder.write("A.ZLT", "1\r\n");
  files.open_input(1, "A.ZLT");
  files.open_output(2, "B.ZLT");
  files.write_record(2, {7.0f});
  files.close_all_files();
  EXPECT_EQ(error_number_of([&] { files.at_end(1); }), 52);
  EXPECT_EQ(folder.read("B.ZLT"), "7\r\n");
  files.open_input(1, "A.ZLT");
  files.open_output(2, "B.ZLT");
}

TEST_F(TextFilesTest, EndingClosesAndSavesWhatIsOpen) {
  {
    // The inner scope ends this object before the file is read: its destructor, with no close
    // call, has to save the record.
    TextFiles ending{posix, testing::console_forms(), folder.path()};
    ending.open_output(3, "KEPT.ZLT");
    ending.write_record(3, {528.0f, 5.0f});
  }
  EXPECT_EQ(folder.read("KEPT.ZLT"), "528,5\r\n");
}

}  // namespace
}  // namespace zolt
