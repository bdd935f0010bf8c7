// The reasons of the file failures that the screen meets with the program's own messages,
// noted for the end of the program: whole sessions from the main menu in a folder of
// their own, as a user who may not write it where the case says so.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "shell/program_loop.h"
#include "support/child_process.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

const std::string scratch_refused = "zolt: could not write the scratch file ZLT: Permission denied";

std::string entries(int count) {
  std::string set;
  for (int k = 1; k <= count; ++k) set += std::to_string(100 + k) + ",1\r\n";
  return set;
}

TEST(FileFailures, TheReasonsTheScreenDoesNotShowAreNotedForTheEnd) {
  struct Case {
    const char* what;
    bool as_nobody;  // in a folder that user may not write
    std::string typed;
    std::string notice;
    // What the screen says, as it did before the reasons were noted.
    std::string screen = "You have entered an invalid name.";
  };
  const Case cases[] = {
      {"a save by the editor", true, "3\rcalm\r1\r500\r1\r1\r\rM\r10\r",
       scratch_refused + "\nzolt: could not save CALM.ZLT: Permission denied"},
      // The listing's trap takes it, and new-set creation starts again: 1 abandons it.
      {"a new set", true, "3\rnew\rmine\r440\r1\r9\rmine\r1\r10\r",
       scratch_refused + "\nzolt: could not save MINE.ZLT: Permission denied",
       "You have not created any audio files"},
      {"a deletion", true, "3\rcalm\rD\r9999\r\rM\r10\r",
       scratch_refused + "\nzolt: could not delete CALM.ZLT: Permission denied"},
      {"a set the user may not read", true, "3\rsecret\r\rM\r10\r",
       scratch_refused + "\nzolt: could not read SECRET.ZLT: Permission denied"},
      {"a set that is not there", false, "3\rnosuch\r\rM\r10\r",
       "zolt: could not read NOSUCH.ZLT: No such file or directory"},
      {"a value out of range", false, "3\rhuge\r\rM\r10\r",
       "zolt: could not read HUGE.ZLT: line 2: Overflow"},
      {"a frequency without its duration", false, "3\rodd\r\rM\r10\r",
       "zolt: could not read ODD.ZLT: line 3: Input past end of file"},
      {"more entries than a set holds", false, "3\rlong\r\rM\r10\r",
       "zolt: could not read LONG.ZLT: line 10001: more entries than a set holds"},
      // The same failure twice is said once.
      {"two failed saves", true, "3\rcalm\r1\r500\r1\r1\r\rcalm\r1\r500\r1\r1\r\rM\r10\r",
       scratch_refused + "\nzolt: could not save CALM.ZLT: Permission denied"},
      {"a name that cannot be a file's", false, "3\ra*b\r\rM\r10\r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::ProgramFixture f;
    f.folder.write("CALM.ZLT", "528,5\r\n");
    f.folder.write("SECRET.ZLT", "528,5\r\n");
    f.folder.write("HUGE.ZLT", "528,5\r\n440,1E39\r\n");
    f.folder.write("ODD.ZLT", "528,5\r\n440,3\r\n660\r\n");
    f.folder.write("LONG.ZLT", entries(FrequencyList::max_entries + 1));
    chmod(f.folder.path().c_str(), 0755);
    chmod((f.folder / "CALM.ZLT").c_str(), 0644);
    chmod((f.folder / "SECRET.ZLT").c_str(), 0600);
    f.keys.type(c.typed);
    const auto session = [&] {
      run_program(f.program, f.link);
      bool shown = false;
      for (int row = 1; row <= TextScreen::screen_rows; ++row) {
        shown = shown || f.history.showed(row, c.screen);
      }
      if (!shown) return 1;
      if (f.keys.left() != 0) return 2;
      if (f.notes.closing_notice() != c.notice) {
        std::fprintf(stderr, "noted: [%s]\n", f.notes.closing_notice().c_str());
        return 3;
      }
      return 0;
    };
    EXPECT_EQ(c.as_nobody ? testing::run_as_nobody(session) : session(), 0);
  }
}

}  // namespace
}  // namespace zolt
