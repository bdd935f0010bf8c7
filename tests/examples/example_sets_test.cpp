// The example sets shipped in examples/: each one the bytes the program writes for its
// list, read back to the same list, and every frequency one that a run can play.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "program/frequency_list.h"
#include "sets/set_file.h"
#include "shell/information_pages.h"
#include "sound/timeline/tone_rules.h"
#include "support/temp_folder.h"
#include "system/files_fixture.h"

namespace zolt {
namespace {

using Entries = std::vector<std::pair<float, float>>;

struct ExampleSet {
  std::string file;
  Entries entries;
};

Entries each_for(const std::vector<float>& frequencies, float seconds) {
  Entries entries;
  for (float f : frequencies) entries.emplace_back(f, seconds);
  return entries;
}

const std::vector<ExampleSet>& example_sets() {
  static const std::vector<ExampleSet> sets{
      {"HEARING.ZLT",
       each_for({50,   63,   80,   100,  125,  160,  200,  250,  315,  400,  500,   630,   800,
                 1000, 1250, 1600, 2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000},
                2)},
      {"OCTAVES.ZLT", each_for({55, 110, 220, 440, 880, 1760, 3520, 7040, 14080}, 5)},
      {"SCALE.ZLT", each_for({261.63f, 277.18f, 293.66f, 311.13f, 329.63f, 349.23f, 369.99f, 392,
                              415.3f, 440, 466.16f, 493.88f, 523.25f},
                             3)},
      {"SPECTRUM.ZLT", each_for({1000, 5000, 11000, 15000, 19000}, 1)},
  };
  return sets;
}

class ExampleSets : public testing::FilesTest {
 protected:
  PosixFileSystem shipped_posix;
  TextFiles shipped{shipped_posix, testing::console_forms(), ZOLT_EXAMPLES_DIR};
};

TEST_F(ExampleSets, EveryShippedFileIsOneOfTheSetsTestedHere) {
  std::vector<std::string> names;
  for (const DiskEntry& entry : shipped.list_files("*.*")) names.push_back(entry.name);
  std::vector<std::string> expected;
  for (const ExampleSet& set : example_sets()) expected.push_back(set.file);
  EXPECT_EQ(names, expected);
}

std::string shipped_bytes(const std::string& file) {
  std::ifstream in(std::string(ZOLT_EXAMPLES_DIR) + "/" + file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(ExampleSets, AreTheBytesTheProgramWritesForTheirLists) {
  for (const ExampleSet& set : example_sets()) {
    SCOPED_TRACE(set.file);
    files.open_output(1, set.file);
    for (auto [frequency, seconds] : set.entries) files.write_record(1, {frequency, seconds});
    files.close_all();
    EXPECT_EQ(shipped_bytes(set.file), folder.read(set.file));
  }
}

TEST_F(ExampleSets, ReadBackAsTheirListsOfPlayableTones) {
  for (const ExampleSet& set : example_sets()) {
    SCOPED_TRACE(set.file);
    Entries read;
    shipped.open_input(1, set.file);
    while (!shipped.at_end(1)) {
      float frequency = 0, seconds = 0;
      shipped.read_fields(1, {&frequency, &seconds});
      read.emplace_back(frequency, seconds);
    }
    shipped.close_all();
    EXPECT_EQ(read, set.entries);
    EXPECT_LE(read.size(), 50u);
    for (auto [frequency, seconds] : read) {
      // The frequencies the set editor itself stores, well inside what a tone can be.
      EXPECT_GE(frequency, 40) << frequency;
      EXPECT_GT(pitch_divisor(static_cast<std::int16_t>(std::nearbyint(frequency))), silent_divisor)
          << frequency;
      EXPECT_GT(seconds, 0) << frequency;
    }
  }
}

// What the set viewer does with an example: read through the set reader into the list,
// then saved again by the set writer, the same bytes.
TEST_F(ExampleSets, LoadAsTheViewerLoadsThemAndSaveToTheSameBytes) {
  for (const ExampleSet& set : example_sets()) {
    SCOPED_TRACE(set.file);
    FrequencyList list;
    open_set(shipped, set.file);
    while (read_next_entry(shipped, list)) {
    }
    shipped.close_all();
    ASSERT_EQ(list.count(), static_cast<int>(set.entries.size()));
    for (int k = 1; k <= list.count(); ++k) {
      EXPECT_EQ(list.entry(k).freq, set.entries[k - 1].first);
      EXPECT_EQ(list.entry(k).dur, set.entries[k - 1].second);
    }
    write_set(files, set.file, list);
    EXPECT_EQ(folder.read(set.file), shipped_bytes(set.file));
  }
}

// The help's last page names example sets ("... the set OCTAVES."); each one it names is
// shipped.
TEST_F(ExampleSets, EverySetTheHelpNamesIsShipped) {
  int named = 0;
  for (std::string_view row : help_page_2()) {
    const std::size_t at = row.find("the set ");
    if (at == std::string_view::npos) continue;
    std::string_view name = row.substr(at + 8);
    name = name.substr(0, name.find_first_of(". "));
    ++named;
    EXPECT_TRUE(std::ifstream(std::string(ZOLT_EXAMPLES_DIR) + "/" + std::string(name) + ".ZLT"))
        << name;
  }
  EXPECT_EQ(named, 2);
}

}  // namespace
}  // namespace zolt
