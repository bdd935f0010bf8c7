/*
 * Keeps a run's figures under one mutex and turns them into a status line that a background thread
 * writes while the run plays. The run gives its limits through set_run(), then reports passes and
 * queued tones as they come. The redraw thread exists only on a terminal and draws nothing before
 * the first pass. finish() ends that thread and clears the line, so messages written afterwards
 * start on a clean one.
 */
#include "headless/run_progress.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "console/number_format.h"
#include "system/write_all.h"

namespace zolt {
namespace {

// At most 10 redraws a second.
constexpr std::chrono::milliseconds redraw_interval{100};
constexpr int bar_columns = 20;
constexpr float seconds_per_minute = 60.0f;
constexpr float ticks_per_second = 18.0f;
// Carriage return to column 1; "erase to the end of the line" after the text.
constexpr char line_start[] = "\r";
constexpr char line_rest[] = "\033[K";

}  // namespace

RunProgress::RunProgress(int fd, bool terminal, bool verbose, DayClock& clock)
    : fd_(fd), terminal_(terminal), verbose_(verbose), clock_(clock) {
  if (terminal_) redrawer_ = std::thread([this] { redraw_loop(); });
}

RunProgress::~RunProgress() {
  finish();
}

void RunProgress::set_run(float minutes, int tones_in_pass) {
  std::lock_guard lock(mutex_);
  minutes_ = minutes;
  tones_in_pass_ = tones_in_pass;
}

void RunProgress::pass_begins() {
  std::string said;
  {
    std::lock_guard lock(mutex_);
    // The clock starts here, so time spent before the first pass is not taken off the minutes.
    if (!started_) start_ = clock_.now();
    started_ = true;
    ++passes_;
    if (verbose_) {
      std::string minutes = format_picture("###.#", minutes_remaining());
      minutes.erase(0, minutes.find_first_not_of(' '));
      said = "zolt: pass " + std::to_string(passes_) + ", " + minutes + " minutes remaining\n";
    }
  }
  if (said.empty()) return;
  write(terminal_ ? line_start + said + line_rest : said);
  changed_.notify_all();
}

void RunProgress::tone_queued(std::int16_t frequency_hz, float duration_ticks) {
  std::lock_guard lock(mutex_);
  frequency_hz_ = frequency_hz;
  duration_ticks_ = duration_ticks;
  ++tones_;
}

void RunProgress::finish() {
  {
    std::lock_guard lock(mutex_);
    if (finished_) return;
    finished_ = true;
  }
  changed_.notify_all();
  // Joined with the mutex released, because the loop needs it to see finished_, and before the
  // erase below, so no redraw can follow it.
  if (redrawer_.joinable()) redrawer_.join();
  if (terminal_) write(std::string(line_start) + line_rest);
}

// Called with the lock held.
float RunProgress::minutes_remaining() {
  if (!started_) return minutes_;
  // Not clamped: 150 s into a 2-minute run gives -0.5.
  return minutes_ - ElapsedClock::seconds_between(start_, clock_.now()) / seconds_per_minute;
}

// Called with the lock held.
double RunProgress::fraction_done() {
  if (!started_) return 0;
  double done = 0;
  if (minutes_ > 0) {
    done = ElapsedClock::seconds_between(start_, clock_.now()) / (minutes_ * seconds_per_minute);
  } else if (tones_in_pass_ > 0) {
    done = static_cast<double>(tones_) / tones_in_pass_;
  } else {
    // With neither minutes nor a tone count there is nothing to measure, so the bar is full once
    // started.
    done = 1;
  }
  // The upper bound also keeps the count of dots in line() from going negative.
  return std::clamp(done, 0.0, 1.0);
}

std::string RunProgress::line() {
  std::lock_guard lock(mutex_);
  char tone[48];
  std::snprintf(tone, sizeof tone, "%5d Hz %8.3f s", frequency_hz_,
                static_cast<double>(duration_ticks_ / ticks_per_second));
  const double done = fraction_done();
  // Rounded down: 30 s of 2 minutes is 0.25, so 5 of 20 columns and 25%.
  const int filled = static_cast<int>(done * bar_columns);
  char percent[8];
  std::snprintf(percent, sizeof percent, "%3d%%", static_cast<int>(done * 100));
  return std::string(tone) + "  " + format_picture("###.#", minutes_remaining()) +
         " minutes remaining [" + std::string(filled, '#') +
         std::string(bar_columns - filled, '.') + "] " + percent;
}

void RunProgress::redraw_loop() {
  std::unique_lock lock(mutex_);
  while (!finished_) {
    if (started_) {
      // line() takes the same non-recursive mutex, and a slow write must not hold up
      // tone_queued().
      lock.unlock();
      write(line_start + line() + line_rest);
      lock.lock();
    }
    changed_.wait_for(lock, redraw_interval, [this] { return finished_; });
  }
}

void RunProgress::write(const std::string& text) {
  // Standard error that cannot be written to loses the line, not the run.
  (void)write_all(fd_, text);
}

}  // namespace zolt
