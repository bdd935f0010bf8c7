// The bytes of a file against what reading it gives, through the text files on real files.

#include "system/field_reader.h"

#include <sstream>

#include "console/number_format.h"
#include "support/error_number.h"
#include "system/files_fixture.h"

namespace zolt {
namespace {

using testing::error_number_of;

struct ReadCase {
  std::string name;
  std::string bytes;
  // One letter per read: n a number field, s a string field, l a line, e the end test.
  std::string reads;
  // What each read gave: a number in its written form, a string or line in [ ], T or F
  // for the end test, #n for error n.
  std::string expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
  *os << c.name;
}

const ReadCase reads[] = {
    {"CrLf", "528,5\r\n", "nne", "528 5 T"},
    {"SpaceBetween", "528 5\r\n", "nne", "528 5 T"},
    {"SpacesAroundComma", "528 , 5\r\n", "nne", "528 5 T"},
    {"TrailingEmptyLine", "528,5\r\n\r\n", "nnen", "528 5 F 0"},
    {"PastTrailingEmptyLine", "528,5\r\n\r\n", "nnnn", "528 5 0 #62"},
    {"NoLineEnd", "528,5", "nne", "528 5 T"},
    {"EmptyFieldBeforeReturn", "528,\r\n", "nne", "528 0 T"},
    {"LettersAfterDigits", "12abc,7", "nne", "12 7 T"},
    {"LineFeedAlone", "528,5\n440,3\n", "nnnne", "528 5 440 3 T"},
    {"LineFeedAloneTrailingEmptyLine", "528,5\n\n", "nnenn", "528 5 F 0 #62"},
    {"ReturnAlone", "528,5\r440,3\r", "nnnne", "528 5 440 3 T"},
    {"LineFeedThenReturnIsTwoLineEnds", "528,5\n\r440,3", "nnnnne", "528 5 0 440 3 T"},
    {"LinesOfLineFeedThenReturn", "A\n\rB", "llle", "[A] [] [B] T"},
    {"LinesOfEachEnd", "A\r\nB\nC\rD", "lllle", "[A] [B] [C] [D] T"},
    {"CtrlZEndsTheData",
     "528,5\r\n\x1a"
     "440,3\r\n",
     "nnen", "528 5 T #62"},
    {"CtrlZInsideAField",
     "52\x1a"
     "8,5",
     "nel", "52 T #62"},
    {"CtrlZFirst",
     "\x1a"
     "528,5",
     "el", "T #62"},
    {"QuotedStringKeepsCommasAndBlanks", "\" a, b \",c\r\n", "sse", "[ a, b ] [c] T"},
    {"QuotedStringKeepsLineEnds", "\"x\r\ny\nz\" ,w", "ss", "[x\r\ny\nz] [w]"},
    {"QuotedStringThenLineEnd", "\"x\"  \r\n5", "sn", "[x] 5"},
    {"QuotedStringWithoutClosingQuote", "\"abc", "se", "[abc] T"},
    {"UnquotedStringStopsAtComma", "a text, with comma\r\n", "ss", "[a text] [with comma]"},
    {"UnquotedStringTrimmed", "  \tab c  ,x", "ss", "[ab c] [x]"},
    {"UnquotedStringEndsAtLineFeed", "ab\ncd", "ss", "[ab] [cd]"},
    {"LineKeepsCommasAndQuotes", "a,\"b\" c\r\nd", "lle", "[a,\"b\" c] [d] T"},
    {"ByteZeroDropped",
     std::string("5\0"
                 "28,\"a\0b\"\r\nc\0d",
                 15),
     "nsl", "528 [ab] [cd]"},
    {"ByteZeroAloneInAField", std::string("\0,5", 3), "nn", "0 5"},
    {"EmptyFile", "", "enls", "T #62 #62 #62"},
    {"OnlySpaces", "   ", "n", "#62"},
    {"TabsInsideANumber", "1\t5,2\r\n", "nn", "15 2"},
    {"Decimals", "528.25,.5\r\n-3,1E3", "nnnn", "528.25 .5 -3 1000"},
    {"TooLarge", "1E39,5", "nn", "#6 5"},
    {"TypeMarkThatDoesNotFit", "3.5%,5", "nn", "#13 5"},
};

class FieldReaderTest : public testing::FilesTest,
                        public ::testing::WithParamInterface<ReadCase> {};

std::string one_read(TextFiles& files, char read) {
  std::string result;
  float number = -1.0f;
  std::string text = "<unchanged>";
  const int error = error_number_of([&] {
    switch (read) {
      case 'n':
        files.read_fields(1, {&number});
        result = format_written(number);
        break;
      case 's':
        files.read_fields(1, {&text});
        result = "[" + text + "]";
        break;
      case 'l':
        result = "[" + files.read_line(1) + "]";
        break;
      default:
        result = files.at_end(1) ? "T" : "F";
    }
  });
  if (error != 0) {
    // A failed read leaves its target as it was.
    EXPECT_EQ(number, -1.0f);
    EXPECT_EQ(text, "<unchanged>");
    return "#" + std::to_string(error);
  }
  return result;
}

TEST_P(FieldReaderTest, ReadsTheBytes) {
  const ReadCase& c = GetParam();
  folder.write("CASE.ZLT", c.bytes);
  files.open_input(1, "case.zlt");
  std::string results;
  for (char read : c.reads) results += (results.empty() ? "" : " ") + one_read(files, read);
  EXPECT_EQ(results, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Bytes, FieldReaderTest, ::testing::ValuesIn(reads),
                         [](const auto& info) { return info.param.name; });

using FieldReaderFiles = testing::FilesTest;

TEST_F(FieldReaderFiles, FieldsAcrossBufferBoundaries) {
  // 7 bytes a line: the lines cross the 512-byte buffer at different places.
  std::ostringstream bytes;
  for (int i = 0; i < 300; ++i) bytes << (100 + i) << "," << (i % 10) << "\r\n";
  folder.write("LONG.ZLT", bytes.str());
  files.open_input(1, "LONG.ZLT");
  for (int i = 0; i < 300; ++i) {
    float frequency = 0.0f, duration = 0.0f;
    files.read_fields(1, {&frequency, &duration});
    ASSERT_EQ(frequency, 100.0f + i);
    ASSERT_EQ(duration, static_cast<float>(i % 10));
  }
  EXPECT_TRUE(files.at_end(1));
}

// The real file system, counting what is asked of each read.
class CountingFileSystem : public PosixFileSystem {
 public:
  std::vector<std::size_t> asked;
  int read(int fd, char* buffer, std::size_t size, std::size_t& got) override {
    asked.push_back(size);
    return PosixFileSystem::read(fd, buffer, size, got);
  }
};

TEST(FieldReaderBlocks, ReadsInBlocksOf512Bytes) {
  testing::TempFolder folder;
  folder.write("SET.ZLT", std::string(1400, 'x'));
  CountingFileSystem counting;
  TextFiles files{counting, testing::console_forms(), folder.path()};
  files.open_input(1, "SET.ZLT");
  EXPECT_EQ(files.read_line(1).size(), 1400u);
  EXPECT_TRUE(files.at_end(1));
  // Three blocks with data, one that finds the end; the end is then remembered.
  EXPECT_EQ(counting.asked, std::vector<std::size_t>(4, 512));
}

TEST_F(FieldReaderFiles, OneReadFillsSeveralTargets) {
  folder.write("MIX.ZLT", "528,a name,5\r\n");
  files.open_input(1, "MIX.ZLT");
  float frequency = 0.0f, duration = 0.0f;
  std::string name;
  files.read_fields(1, {&frequency, &name, &duration});
  EXPECT_EQ(frequency, 528.0f);
  EXPECT_EQ(name, "a name");
  EXPECT_EQ(duration, 5.0f);
}

}  // namespace
}  // namespace zolt
