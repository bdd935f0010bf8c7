// Sets on disk: the bytes a reader meets (made by this program, by editors on Linux and
// on the PC, or by no editor at all) and what they read as; writing and reading back.

#include "sets/set_file.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/error_number.h"
#include "system/files_fixture.h"

namespace zolt {
namespace {

using Entries = std::vector<std::pair<float, float>>;

// The error comes last and defaults to 0, so a row whose bytes read through to the end leaves it
// out. A row with an error still lists entries: the pairs completed before the error stay in the
// list.
struct ReadCase {
  const char* name;
  std::string bytes;
  Entries entries;  // what the list holds when the reading ends
  int error = 0;    // the error that ends it, 0 when it reaches the end of the data
};

class SetFileTest : public testing::FilesTest {
 protected:
  // Reads the set as the viewer does; the error that ended the reading, or 0.
  int read(const std::string& bytes) {
    // Stored in upper case and opened below in lower case, so each reading also relies on names
    // matching without regard to case.
    folder.write("S.ZLT", bytes);
    // The list is a member shared by the whole test, and the reading appends to it.
    list.clear();
    return testing::error_number_of([&] {
      open_set(files, "s.zlt");
      while (read_next_entry(files, list)) {
      }
      // Reached only when the loop ends without an error. An error leaves the lambda earlier, so
      // tests that read again after one call close_all themselves.
      files.close_all();
    });
  }
  Entries entries() const {
    Entries out;
    for (int k = 1; k <= list.count(); ++k) out.emplace_back(list.entry(k).freq, list.entry(k).dur);
    return out;
  }
  FrequencyList list;
};

TEST_F(SetFileTest, BytesReadAsPairsOfValues) {
  using namespace std::string_literals;
  // Values pair up in order of arrival, whatever the line ends. In the LF CR row the CR ends an
  // empty field, read as 0, which pairs with 440; then 3 pairs with the next empty field. A value
  // left without a partner is error::input_past_end and adds no entry.
  const std::vector<ReadCase> cases{
      {"CR LF", "528,5\r\n440,3\r\n", {{528, 5}, {440, 3}}},
      {"LF alone, as Linux editors end lines", "528,5\n440,3\n", {{528, 5}, {440, 3}}},
      {"CR alone", "528,5\r440,3\r", {{528, 5}, {440, 3}}},
      {"LF CR is two line ends, the second an empty field",
       "528,5\n\r440,3\n\r",
       {{528, 5}, {0, 440}, {3, 0}}},
      {"no line end after the last value", "528,5", {{528, 5}}},
      {"blanks between the values", "528 5\r\n440 , 3\r\n", {{528, 5}, {440, 3}}},
      {"values spread over lines", "528\r\n5\r\n440\r\n3\r\n", {{528, 5}, {440, 3}}},
      {"a tab is no separator", "1\t5,2\r\n", {{15, 2}}},
      {"Ctrl+Z ends the data",
       "528,5\r\n\x1a"
       "440,3\r\n",
       {{528, 5}}},
      {"Ctrl+Z inside a line",
       "528,5\r\n44\x1a"
       "0,3\r\n",
       {{528, 5}},
       error::input_past_end},
      {"quotes are no numbers", "\"528\",5\r\n", {{0, 5}}},
      {"byte 0 is dropped",
       "5\0"
       "28,5\0\r\n"s,
       {{528, 5}}},
      {"an empty file", "", {}},
      {"a trailing empty line", "528,5\r\n\r\n", {{528, 5}}, error::input_past_end},
      {"an odd count of values", "528,5,440", {{528, 5}}, error::input_past_end},
      {"text after a number is ignored", "12abc,7\r\n", {{12, 7}}},
      {"a field that starts with no number", "abc,7\r\n", {{0, 7}}},
      {"a number beyond the single range", "528,5\r\n1E39,5\r\n", {{528, 5}}, error::overflow},
      {"7 significant digits", "1234567,.1234567\r\n", {{1234567, 0.1234567f}}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    // This call fills the list that entries() copies on the next line, so the two checks must keep
    // this order.
    EXPECT_EQ(read(c.bytes), c.error);
    EXPECT_EQ(entries(), c.entries);
    files.close_all();
  }
}

TEST_F(SetFileTest, WrittenAsOneCrLfLinePerEntryInTheWrittenForm) {
  list.append(528, 5);
  list.append(440.5f, 0.25f);
  // Seven significant digits are the most these values need, and a fraction below 1 is written
  // without its leading zero.
  list.append(1234567, 0.1234567f);
  write_set(files, "new.zlt", list);
  EXPECT_EQ(folder.read("NEW.ZLT"), "528,5\r\n440.5,.25\r\n1234567,.1234567\r\n");
}

TEST_F(SetFileTest, EveryWholeFrequencyReadsBackUnchanged) {
  // Sets of the longest length, one after another, over every whole frequency.
  for (int first = 1; first <= 32767; first += FrequencyList::max_entries) {
    list.clear();
    // The second condition cuts the last set short at 32767.
    for (int f = first; f < first + FrequencyList::max_entries && f <= 32767; ++f) {
      // Durations are whole eighths from 0 to 124.5, which binary floats hold exactly and at most
      // six digits write in full, so exact comparison is fair. Frequency 1000 gets 3 / 8 = 0.375.
      list.append(static_cast<float>(f), static_cast<float>(f % 997) / 8);
    }
    // Copied before the reading, because read() clears this same list.
    const Entries written = entries();
    write_set(files, "whole.zlt", list);
    ASSERT_EQ(read(folder.read("WHOLE.ZLT")), 0);
    ASSERT_EQ(entries(), written) << first;
  }
}

TEST_F(SetFileTest, MoreThanFiftyPairsAreReadWhole) {
  std::string bytes;
  // Frequencies run from 101 to 175, so entry 75 must be 175.
  for (int k = 1; k <= 75; ++k) bytes += std::to_string(100 + k) + ",1\r\n";
  EXPECT_EQ(read(bytes), 0);
  ASSERT_EQ(list.count(), 75);
  EXPECT_EQ(list.entry(75).freq, 175);
}

TEST_F(SetFileTest, AFileLongerThanTheListHoldsIsClosedWithOutOfMemory) {
  std::string bytes;
  for (int k = 0; k < FrequencyList::max_entries; ++k) bytes += "440,1\r\n";
  EXPECT_EQ(read(bytes), 0);
  EXPECT_EQ(list.count(), FrequencyList::max_entries);

  // One pair past the bound raises the error, and the list keeps the entries it already had.
  EXPECT_EQ(read(bytes + "550,2\r\n"), error::out_of_memory);
  EXPECT_EQ(list.count(), FrequencyList::max_entries);
  // Asking for the end of a number that is not open raises this error. The reading itself must
  // have closed the file, since the error skipped the close_all in read().
  EXPECT_EQ(testing::error_number_of([&] { files.at_end(set_file_number); }),
            error::bad_file_name_or_number);  // closed
}

TEST_F(SetFileTest, TenMegabytesOfRandomBytesEndAtTheBoundOrWithAnError) {
  // A fixed seed gives the same bytes on every run, so a failure can be repeated.
  std::mt19937 random(20261231);
  for (int round = 0; round < 3; ++round) {
    std::string bytes(10 << 20, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    // Every random file hits Ctrl+Z early; one without it goes on much further.
    if (round > 0) {
      for (char& c : bytes) {
        // Byte 26 is Ctrl+Z. Round 1 turns it into a separator and round 2 into a digit, so
        // neither round can stop at an early end of data.
        if (c == 26) c = round == 1 ? ',' : '5';
      }
    }
    const int error = read(bytes);
    SCOPED_TRACE(round);
    // Which ending random bytes reach is not fixed, so any of these errors passes; another error
    // number fails.
    EXPECT_TRUE(error == 0 || error == error::out_of_memory || error == error::overflow ||
                error == error::type_mismatch || error == error::input_past_end)
        << error;
    EXPECT_LE(list.count(), FrequencyList::max_entries);
    files.close_all();
  }
}

TEST_F(SetFileTest, ALineOfAHundredThousandDigits) {
  EXPECT_EQ(read(std::string(100000, '7') + ",5\r\n"), error::overflow);
  files.close_all();
  // Leading zeros add length but no value, so a field of 100003 digits still reads as 440.
  EXPECT_EQ(read(std::string(100000, '0') + "440,5\r\n"), 0);
  EXPECT_EQ(entries(), (Entries{{440, 5}}));
}

}  // namespace
}  // namespace zolt
