// Runs of a day and more on virtual time: every pass played and counted, the minutes
// remaining shown true to the end, and no memory kept from one pass to the next.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "runs/list_run.h"
#include "runs/range_sweep.h"
#include "support/heap_in_use.h"
#include "support/program_fixture.h"

namespace zolt {
namespace {

using testing::fast_period_seconds;
using testing::ProgramFixture;

constexpr double later = 30 * 86400.0;

struct Sample {
  double at = 0;         // virtual seconds
  double shown = 0;      // the minutes remaining on the screen
  std::size_t heap = 0;  // bytes in use
};

// The number after "There are " on `text`, past the "%" of a number too wide for its
// picture.
double minutes_shown(const std::string& text) {
  const std::size_t at = text.find("There are ");
  if (at == std::string::npos) return NAN;
  std::size_t from = at + 10;
  while (from < text.size() && (text[from] == ' ' || text[from] == '%')) ++from;
  return std::strtod(text.c_str() + from, nullptr);
}

TEST(LongRun, EveryPassCountedNoDriftNoMemoryKept) {
  struct Case {
    const char* name;
    std::function<Point(Program&)> activity;
    const char* typed;
    std::vector<int> pass;  // the frequencies of one pass
    int status_row;
    double minutes;
  };
  // Two 30 s tones a pass for 24 hours; a sweep of three 20 s pulses a pass for 25.
  // Both begin before midnight and run across it.
  const std::vector<Case> cases{
      {"24-hour list run", list_run, "1440\r\r", {440, 550}, 11, 1440},
      {"25-hour stepped sweep",
       range_sweep,
       "100\r300\r100\r1\r20\r1500\r",
       {100, 200, 300},
       18,
       1500},
  };
  for (const Case& c : cases) {
    ProgramFixture f(80000.0);
    f.screen.attach(nullptr);  // the history would grow with every tone
    f.state.list.append(440, 30);
    f.state.list.append(550, 30);
    f.tones.reserve(10'000);
    std::vector<Sample> samples;
    samples.reserve(10'000);
    // The runs sleep only in their pauses, right after showing the minutes remaining.
    f.clock.before_each_sleep([&] {
      const std::size_t heap = testing::heap_in_use();
      if (samples.size() == samples.capacity()) return;
      samples.push_back({f.clock.now(), minutes_shown(f.screen.row_text(c.status_row)), heap});
    });
    f.keys.type(c.typed).type_at(later, "x");
    const double start = f.clock.now();
    EXPECT_EQ(f.ending_of(c.activity), "restart") << c.name;

    // Every pass whole, each tone straight after the one before.
    const auto& tones = f.tones.tones();
    const std::size_t n = c.pass.size();
    ASSERT_EQ(tones.size() % n, 0u) << c.name;
    const std::size_t passes = tones.size() / n;
    int gaps = 0, out_of_order = 0;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      if (tones[i].frequency != c.pass[i % n]) ++out_of_order;
      if (i > 0 && std::abs(tones[i].start - tones[i - 1].end()) > 1e-9) ++gaps;
    }
    EXPECT_EQ(out_of_order, 0) << c.name;
    EXPECT_EQ(gaps, 0) << c.name;

    // Counted: the last pass began within the minutes, and the run ended at the check
    // after it, one pass later (to the clock's hundredth), once they were over.
    const double pass_seconds = tones.front().length_periods * fast_period_seconds * n;
    const double last_pass = tones[(passes - 1) * n].called_at - start;
    const double ended = f.keys.waits().back() - start;
    EXPECT_LE(last_pass, 60 * c.minutes) << c.name;
    EXPECT_GT(ended, 60 * c.minutes) << c.name;
    EXPECT_NEAR(ended - last_pass, pass_seconds, 0.01) << c.name;

    // The minutes remaining, shown after every tone, within the picture's tenth and the
    // clock's hundredth of a second of the true value, to the last.
    ASSERT_EQ(samples.size(), tones.size()) << c.name;
    double worst = 0;
    for (const Sample& s : samples) {
      const double truth = c.minutes - (s.at - start) / 60;
      worst = std::max(worst, std::abs(s.shown - truth));
    }
    EXPECT_LE(worst, 0.05 + 0.01 / 60 + 1e-5) << c.name;

    // The same bytes in use at the same point of every pass from the tenth on.
    const std::size_t settled = 10 * n;
    ASSERT_GT(samples.size(), settled) << c.name;
    std::size_t grown = 0;
    for (std::size_t i = settled; i < samples.size(); ++i) {
      if (samples[i].heap != samples[settled].heap) ++grown;
    }
    EXPECT_EQ(grown, 0u) << c.name << ": from " << samples[settled].heap << " to "
                         << samples.back().heap << " bytes";
  }
}

}  // namespace
}  // namespace zolt
