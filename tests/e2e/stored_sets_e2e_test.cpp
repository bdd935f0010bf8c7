// Stored sets in a real terminal, with real files in the program's current folder: the
// typical use heard through the real sound path (ALSA's default device into a private
// PulseAudio null sink), and a set made, listed, opened, changed, extended, saved, kept
// and deleted, with the messages of names that are no sets.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/screen_answer.h"
#include "support/pulse_server.h"
#include "support/recording_wait.h"
#include "support/tmux_session.h"
#include "support/tone_measure.h"
#include "support/wav_reader.h"

namespace zolt {
namespace {

using testing::answer;
using testing::MeasuredTone;
using testing::PulseServer;
using testing::TmuxSession;

// The program's tones are whole divisions of this clock, so a requested frequency is met only
// approximately: 1193182 / 440 is 2711.8, cut to 2711, which sounds at 440.13 Hz.
constexpr double timer_hz = 1193182.0;
// One tick is 33 fast periods of 2048 timer cycles; a second is 18 ticks.
constexpr double tick_seconds = 33 * 2048 / timer_hz;

// A file that cannot be opened gives the text "<missing>", so one comparison covers both content
// and existence, and an empty file (an empty string) stays distinct from a deleted one. Binary
// mode keeps the carriage returns that the expectations spell out.
std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// A row of spaces alone becomes empty: find_last_not_of then returns npos, and npos + 1 wraps to
// 0, so everything is erased.
std::string trimmed(std::string row) {
  row.erase(row.find_last_not_of(' ') + 1);
  return row;
}

TEST(StoredSetRunEndToEnd, AStoredSetIsListedOpenedAndPlayedEntryByEntry) {
  PulseServer server;
  const std::string wav = server.folder() + "/set.wav";
  // Recording starts before the program does, so the first tone's beginning is in the file.
  server.start_recording(wav);
  {
    testing::TmuxOptions options;
    // A set as a Linux editor writes it (line feeds alone), and one more set to list.
    options.files = {{"tones.zlt", "440,1\n660,.5\n880,2\n"}, {"OTHER.ZLT", "100,1\r\n"}};
    // The server's variable assignments stand before the program in the shell command, which
    // points this one process at the private server.
    TmuxSession tmux(server.shell_assignments() + " " + testing::shell_quoted(ZOLT_BINARY),
                     options);
    answer(tmux, "Make selection and press ENTER", "3");
    ASSERT_TRUE(tmux.wait_for_text("To create a new file enter NEW  M=Menu?")) << tmux.text();
    // OTHER comes first although it is created second, and both names show in capitals without
    // their extension.
    EXPECT_EQ(trimmed(tmux.row(2)), "OTHER         TONES");
    EXPECT_EQ(trimmed(tmux.row(4)), "These are your audio files.");
    answer(tmux, "To create a new file enter NEW  M=Menu?", "tones");
    ASSERT_TRUE(tmux.wait_for_text("To add one frequency hit ENTER?")) << tmux.text();
    EXPECT_EQ(trimmed(tmux.row(1)), "This is your file named TONES.ZLT");
    EXPECT_EQ(trimmed(tmux.row(5)), " 2             660           .5");
    EXPECT_EQ(trimmed(tmux.row(10)), "To modify enter the number between 1 and 3");
    // 99 lies outside the entry numbers 1 to 3 and starts the run instead of a change.
    answer(tmux, "To add one frequency hit ENTER?", "99");
    // Zero minutes still plays the set once through, hence exactly three tones below.
    answer(tmux, "How many minutes ?", "0");
    answer(tmux, "What % of each frequency do you want to sweep C/R=0 ?", "");
    ASSERT_TRUE(tmux.wait_for_text("Finished with this run. Touch anykey to continue."))
        << tmux.text();
    EXPECT_NE(tmux.text().find(" 880    2"), std::string::npos) << tmux.text();
    // The recording can lag behind the screen, so the tones are awaited in the file before the key
    // that leaves the run.
    ASSERT_TRUE(testing::wait_until_heard(wav, 3));
    tmux.type("x");
    answer(tmux, "Make selection and press ENTER", "10");
    EXPECT_EQ(tmux.wait_for_exit(), 0);
  }
  server.stop_recording();

  const testing::WavSound sound = testing::read_wav(wav);
  const std::vector<MeasuredTone> tones = testing::measure_tones(sound.samples, sound.rate_hz);
  // A count other than three stops the test here, before the fixed indexes below are used.
  ASSERT_EQ(tones.size(), 3u);
  // The divisors are cut, not rounded: 2712 would give 439.96 Hz, 0.16 below the expected 440.13
  // and well outside the tolerance.
  EXPECT_NEAR(tones[0].frequency_hz, timer_hz / 2711, 0.05);
  EXPECT_NEAR(tones[1].frequency_hz, timer_hz / 1807, 0.1);
  EXPECT_NEAR(tones[2].frequency_hz, timer_hz / 1355, 0.1);
  // At 18 ticks a second, the durations 1, .5 and 2 become 18, 9 and 36 ticks. The first tone thus
  // lasts 18 * 0.05664 = 1.0196 s, and a plain second would fail the 1 ms tolerance.
  const std::vector<double> ticks{18, 9, 36};
  for (std::size_t k = 0; k < tones.size(); ++k) {
    EXPECT_NEAR(tones[k].length_seconds, ticks[k] * tick_seconds, 0.001) << k;
    if (k > 0) {
      // Each tone must begin where the one before it ends, within 1 ms, so a gap between entries
      // fails as well as a wrong length.
      EXPECT_NEAR(tones[k].start_seconds, tones[k - 1].start_seconds + tones[k - 1].length_seconds,
                  0.001)
          << k;
    }
  }
}

TEST(StoredSetsEndToEnd, ASetIsMadeListedOpenedChangedExtendedSavedKeptAndDeleted) {
  TmuxSession tmux(testing::shell_quoted(ZOLT_BINARY));
  // The name is typed as "mine" below, but the file on disk is in capitals with the extension
  // added.
  const std::string set = tmux.folder() + "/MINE.ZLT";
  answer(tmux, "Make selection and press ENTER", "3");
  answer(tmux, "To create a new file enter NEW  M=Menu?", "new");
  answer(tmux, "Name of file to create?", "mine");
  answer(tmux, "Frequency # 1=ABORT 1 ?", "440");
  answer(tmux, "Duration in seconds C/R=5?", "2");
  answer(tmux, "Frequency # 1=ABORT 2 ?", "550");
  // An empty answer takes the default of 5 seconds, which is written out as "550,5".
  answer(tmux, "Duration in seconds C/R=5?", "");
  // 9 in place of a third frequency ends the entry and keeps the two before it; 1 would abandon
  // the set, as the last steps of this test do.
  answer(tmux, "Frequency # 1=ABORT 3 ?", "9");
  ASSERT_TRUE(tmux.wait_for_text("These are your audio files.")) << tmux.text();
  EXPECT_EQ(trimmed(tmux.row(2)), "MINE");
  EXPECT_EQ(file_bytes(set), "440,2\r\n550,5\r\n");

  answer(tmux, "To create a new file enter NEW  M=Menu?", "mine");
  answer(tmux, "To add one frequency hit ENTER?", "1");
  answer(tmux, "New frequency min=40 (9=abort)?", "500");
  answer(tmux, "New duration in seconds ?", "3");
  ASSERT_TRUE(tmux.wait_for_text("The new data for #  1  will be  500  cps for  3  seconds."))
      << tmux.text();
  answer(tmux, "If OK enter a 1.  To redo, enter a 9 ?", "1");
  ASSERT_TRUE(tmux.wait_for_text(" 1             500           3")) << tmux.text();
  // ENTER alone appends after the last entry, so the new one is number 3.
  answer(tmux, "To add one frequency hit ENTER?", "");
  ASSERT_TRUE(tmux.wait_for_text("You will add a frequency to #  3")) << tmux.text();
  answer(tmux, "New frequency min=40 (9=abort)?", "660");
  answer(tmux, "New duration in seconds ?", "4");
  answer(tmux, "If OK enter a 1.  To redo, enter a 9 ?", "1");
  ASSERT_TRUE(tmux.wait_for_text(" 3             660           4")) << tmux.text();
  // The file is read while the set is still open: both confirmed changes are already on disk, and
  // the untouched second entry is unchanged.
  EXPECT_EQ(file_bytes(set), "500,3\r\n550,5\r\n660,4\r\n");

  // Kept with ENTER, deleted with 9999; both back at the set menu.
  answer(tmux, "To add one frequency hit ENTER?", "d");
  ASSERT_TRUE(tmux.wait_for_text("WARNING....you are about to delete this file.")) << tmux.text();
  answer(tmux, "If OK enter 9999 otherwise just hit ENTER?", "");
  ASSERT_TRUE(tmux.wait_for_text("These are your audio files.")) << tmux.text();
  EXPECT_EQ(file_bytes(set), "500,3\r\n550,5\r\n660,4\r\n");
  answer(tmux, "To create a new file enter NEW  M=Menu?", "mine");
  answer(tmux, "To add one frequency hit ENTER?", "D");
  answer(tmux, "If OK enter 9999 otherwise just hit ENTER?", "9999");
  ASSERT_TRUE(tmux.wait_for_text("These are your audio files.")) << tmux.text();
  // The row that listed MINE is blank, as it was the folder's only set.
  EXPECT_EQ(trimmed(tmux.row(2)), "");
  EXPECT_EQ(file_bytes(set), "<missing>");

  // A name that is no set: the invalid-name message on row 10, then the set menu again.
  answer(tmux, "To create a new file enter NEW  M=Menu?", "nosuch");
  ASSERT_TRUE(tmux.wait_for_text("To try again hit ENTER ?")) << tmux.text();
  EXPECT_EQ(trimmed(tmux.row(10)), "You have entered an invalid name.");
  tmux.press("Enter");
  answer(tmux, "To create a new file enter NEW  M=Menu?", "m");

  // The picker: A back to the menu; an unknown name to new-set creation, left with 1.
  answer(tmux, "Make selection and press ENTER", "4");
  ASSERT_TRUE(tmux.wait_for_text("These are your stored files.")) << tmux.text();
  answer(tmux, "Filename  A = abort?", "a");
  answer(tmux, "Make selection and press ENTER", "4");
  answer(tmux, "Filename  A = abort?", "nosuch");
  ASSERT_TRUE(tmux.wait_for_text("You have not created any audio files")) << tmux.text();
  answer(tmux, "Name of file to create?", "x");
  answer(tmux, "Frequency # 1=ABORT 1 ?", "1");
  answer(tmux, "Make selection and press ENTER", "10");
  EXPECT_EQ(tmux.wait_for_exit(), 0);
  // Leaving at the first frequency must not leave even an empty file behind.
  EXPECT_EQ(file_bytes(tmux.folder() + "/X.ZLT"), "<missing>");
}

}  // namespace
}  // namespace zolt
