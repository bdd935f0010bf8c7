/*
 * Pins down how command-line arguments become a headless run and which message each bad
 * combination gives. The arguments pass through read_options and then read_headless_request, which
 * returns the filled request or throws HeadlessUsageError with the whole text for the user. The
 * same options can also go to modifier_without_run, which returns its message as a string, empty
 * when there is nothing to object to. Messages are compared word for word, so a change of wording
 * has to be made here as well.
 */
#include "headless/headless_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolt {
namespace {

using Run = HeadlessRequest::Run;

// Puts "zolt" where argv holds the program's name, so the cases list just the arguments. Both
// steps run inside this one call, so an error thrown by either of them reaches the calling test.
HeadlessRequest request_of(const std::vector<std::string>& arguments) {
  std::vector<std::string> all{"zolt"};
  all.insert(all.end(), arguments.begin(), arguments.end());
  return read_headless_request(read_options(all));
}

std::string shown(const std::vector<std::string>& arguments) {
  std::string text = "zolt";
  for (const std::string& a : arguments) text += " " + a;
  return text;
}

// The values, read by the number rules and given the questions' meanings.
TEST(HeadlessRequest, ValuesAreReadAsTheQuestionsTakeThem) {
  const HeadlessRequest set = request_of({"--play=scale", "--minutes=10", "-v"});
  EXPECT_EQ(set.run, Run::stored_set);
  // The name typed as "scale" comes back in upper case with the extension added.
  EXPECT_EQ(set.set_name, "SCALE.ZLT");
  EXPECT_EQ(set.minutes, 10);
  EXPECT_TRUE(set.verbose);
  EXPECT_FALSE(set.pulsed);

  // A duration of 0 (or none) is 1 s; blanks, &H and a type mark as in an answer.
  const HeadlessRequest list = request_of({"--tones=440:0, 880 :2.5,&H1B8:,37:-1", "--band=10"});
  // The text is split at the commas and each part at its colon. " 880 " loses its blanks, and
  // &H1B8 is hexadecimal for 440 (256 + 176 + 8) with nothing after its colon, so it lasts 1 s.
  EXPECT_EQ(list.run, Run::typed_list);
  // Stops the test on a wrong count, since the lines below index up to tones[3] and would
  // otherwise read past the end.
  ASSERT_EQ(list.tones.size(), 4u);
  EXPECT_EQ(list.tones[0].freq, 440);
  EXPECT_EQ(list.tones[0].dur, 1);
  EXPECT_EQ(list.tones[1].freq, 880);
  EXPECT_EQ(list.tones[1].dur, 2.5f);
  EXPECT_EQ(list.tones[2].freq, 440);
  EXPECT_EQ(list.tones[2].dur, 1);
  EXPECT_EQ(list.tones[3].dur, -1);  // kept, and refused by play_tone
  EXPECT_EQ(list.band, 10);
  EXPECT_EQ(list.minutes, 0);

  // 999 is the longest pulse taken; the usage cases below refuse 1000.
  const HeadlessRequest pulsed = request_of({"--play=x", "--pulse=999"});
  EXPECT_TRUE(pulsed.pulsed);
  EXPECT_EQ(pulsed.pulse_milliseconds, 999);
  // Nothing after the equals sign reads as 0, not as an error.
  EXPECT_EQ(request_of({"--tones=440:1", "--pulse="}).pulse_milliseconds, 0);

  // Both values sit on their limits: the usage cases refuse 36.9 as a beginning and 32768 as an
  // end.
  const HeadlessRequest continuous = request_of({"--range=37:32767"});
  EXPECT_EQ(continuous.run, Run::range_sweep);
  EXPECT_EQ(continuous.sweep_begin, 37);
  EXPECT_EQ(continuous.sweep_end, 32767);
  EXPECT_EQ(continuous.sweep_step, 0);

  // The end may be 0 although a beginning must be at least 37, and a negative step sweeps
  // downwards.
  const HeadlessRequest stepped = request_of({"--range=1000:0:-100:.5:0.25", "--minutes=2"});
  EXPECT_EQ(stepped.sweep_end, 0);
  EXPECT_EQ(stepped.sweep_step, -100);
  EXPECT_EQ(stepped.step_seconds, 0.5f);
  EXPECT_EQ(stepped.delay_seconds, 0.25f);
  // The fifth field, the delay, may be left out; the step and its seconds come only together, as
  // the case "100:200:5" shows.
  EXPECT_EQ(request_of({"--range=100:200:10:1"}).delay_seconds, 0);
}

// Arguments without the program's name, and the complete text expected from the exception.
struct UsageCase {
  std::vector<std::string> arguments;
  std::string error;
};

// One case for each way to be refused. Where several options clash, the expected text also fixes
// which complaint wins: --play with both --band and --pulse is reported against --band.
const UsageCase usage_cases[] = {
    {{"--tones=36:1"},
     "zolt: --tones: \"36\" is no frequency of a list (37 or more, not 9); see zolt --help"},
    {{"--tones=440:1,9:1"},
     "zolt: --tones: \"9\" is no frequency of a list (37 or more, not 9); see zolt --help"},
    {{"--tones=440"}, "zolt: --tones: \"440\" is not FREQUENCY:SECONDS; see zolt --help"},
    {{"--tones=440:1:2"}, "zolt: --tones: \"440:1:2\" is not FREQUENCY:SECONDS; see zolt --help"},
    {{"--tones=440:1,"}, "zolt: --tones: \"\" is not FREQUENCY:SECONDS; see zolt --help"},
    {{"--tones=4x0:1"}, "zolt: --tones: \"4x0\" is not a number; see zolt --help"},
    {{"--tones=1e39:1"}, "zolt: --tones: \"1e39\" is too large; see zolt --help"},
    {{"--range=36.9:100"}, "zolt: --range: the beginning \"36.9\" is below 37; see zolt --help"},
    {{"--range=100:32768"},
     "zolt: --range: the end \"32768\" is outside 0 to 32767; see zolt --help"},
    {{"--range=100:-1"}, "zolt: --range: the end \"-1\" is outside 0 to 32767; see zolt --help"},
    {{"--range=100:200:5"},
     "zolt: --range: \"100:200:5\" is not BEGIN:END or BEGIN:END:STEP:SECONDS[:DELAY]; see zolt "
     "--help"},
    {{"--range=100:200:5:1:1:1"},
     "zolt: --range: \"100:200:5:1:1:1\" is not BEGIN:END or BEGIN:END:STEP:SECONDS[:DELAY]; see "
     "zolt --help"},
    {{"--play=x", "--pulse=1000"},
     "zolt: --pulse: \"1000\" is above 999 milliseconds; see zolt --help"},
    {{"--play=x", "--minutes=ten"}, "zolt: --minutes: \"ten\" is not a number; see zolt --help"},
    {{"--tones=440:1", "--band=5pc"}, "zolt: --band: \"5pc\" is not a number; see zolt --help"},
    {{"--play=ninechars"},
     "zolt: --play: \"ninechars\" is longer than a set's name of 8 characters; see zolt --help"},
    // Combinations that do not fit.
    {{"--play=x", "--tones=440:1"},
     "zolt: --play, --tones and --range: one run at a time; see zolt --help"},
    {{"--range=100:200", "--range=100:300", "--tones=440:1"},
     "zolt: --play, --tones and --range: one run at a time; see zolt --help"},
    {{"--range=100:200", "--band=5"}, "zolt: --band: a range sweep has no band; see zolt --help"},
    {{"--play=x", "--band=5", "--pulse=100"},
     "zolt: --band: a pulsed run has no band; see zolt --help"},
    {{"--range=100:200", "--pulse=100"},
     "zolt: --pulse: a range sweep has no pulses; see zolt --help"},
    // Anything that is not one of zolt's options.
    {{"--play=x", "--minuts=10"}, "zolt: --minuts=10: not an option of zolt's; see zolt --help"},
    {{"--play=x", "-q"}, "zolt: -q: not an option of zolt's; see zolt --help"},
    {{"--play=x", "minutes"}, "zolt: minutes: not an option of zolt's; see zolt --help"},
    {{"--play=x", "--", "-v"}, "zolt: -v: not an option of zolt's; see zolt --help"},
};

TEST(HeadlessRequest, EachUsageErrorNamesItsOption) {
  for (const UsageCase& c : usage_cases) {
    SCOPED_TRACE(shown(c.arguments));
    try {
      request_of(c.arguments);
      // Reached only when nothing was thrown, so a case that is wrongly accepted fails here under
      // its traced arguments.
      ADD_FAILURE() << "taken";
    } catch (const HeadlessUsageError& e) {
      EXPECT_EQ(e.what(), c.error);
    }
  }
}

TEST(HeadlessRequest, AModifierWithoutARunIsAUsageErrorButVerboseIsPassedOver) {
  // Takes the arguments by value because it inserts the program's name into them. The result is a
  // returned message, not an exception as in request_of.
  const auto error_of = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "zolt");
    return modifier_without_run(read_options(arguments));
  };
  EXPECT_EQ(error_of({"--minutes=3"}),
            "zolt: --minutes needs a run: --play, --tones or --range; see zolt --help");
  EXPECT_EQ(error_of({"--band=3"}),
            "zolt: --band needs a run: --play, --tones or --range; see zolt --help");
  // -D with its value is passed over, and the complaint is about --pulse.
  EXPECT_EQ(error_of({"-D", "none", "--pulse=3"}),
            "zolt: --pulse needs a run: --play, --tones or --range; see zolt --help");
  // Standard output as the target gets a message of its own; with a run beside it, as in the next
  // check, it is accepted.
  EXPECT_EQ(error_of({"--wav=-"}),
            "zolt: --wav=-: only a headless run writes to standard output; see zolt --help");
  EXPECT_EQ(error_of({"--wav=-", "--tones=440:1"}), "");
  // -v may be meant for the program the hand-over starts, as before.
  EXPECT_EQ(error_of({"-v"}), "");
  EXPECT_EQ(error_of({}), "");
  EXPECT_EQ(error_of({"--play=x", "--minutes=3"}), "");
}

}  // namespace
}  // namespace zolt
