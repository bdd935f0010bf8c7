#include "sound/recording/sitting_recording.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <exception>
#include <limits>

namespace zolt {
namespace {

// How often the writer looks: often enough that a killed program loses little, seldom
// enough to cost nothing.
constexpr std::chrono::milliseconds writer_look{75};
constexpr std::size_t render_frames = 4096;
constexpr std::size_t silence_piece = 65536;

}  // namespace

SittingRecording::SittingRecording(ToneControl& control, std::unique_ptr<WavFile> file)
    : control_(control),
      file_(std::move(file)),
      stream_(model_rate_hz, model_rate_hz),
      rendered_(render_frames) {
  control_.keep_plan_changes(true);
}

SittingRecording::~SittingRecording() {
  finish();
}

void SittingRecording::start() {
  writer_ = std::thread([this] { run(); });
}

void SittingRecording::run() {
  pthread_setname_np(pthread_self(), "zolt-wav");
  std::unique_lock lock(thread_mutex_);
  while (!stopping_) {
    lock.unlock();
    write_up_to_now();
    lock.lock();
    stop_changed_.wait_for(lock, writer_look, [this] { return stopping_; });
  }
}

void SittingRecording::write_up_to_now() {
  if (failed()) return;
  control_.follow(control_.now_ns(), look_);
  for (const PlanChange& change : look_.plan_changes) plan_.apply(change);
  try {
    render_to(look_.m);
    flush_written();
  } catch (const std::exception& e) {
    fail(e.what());
    // Nothing more is written: the timeline need keep nothing for it.
    control_.keep_plan_changes(false);
  }
  // The tones the stream is done with: whatever follows them is known by now.
  std::vector<PlannedTone>& tones = plan_.tones;
  const double done = stream_.done_with();
  tones.erase(tones.begin(), std::find_if(tones.begin(), tones.end(),
                                          [done](const PlannedTone& t) { return t.end > done; }));
}

void SittingRecording::render_to(double m) {
  const TonePlan& plan = plan_;
  if (!begun_) {
    if (plan.empty()) return;
    // The file begins where the first tone's first band-limited step begins to sound.
    stream_.begin_at(plan.tones.front().start, plan.tones.front().serial);
    begun_ = true;
  }
  for (;;) {
    silence_held_ += stream_.leave_out_silence(std::numeric_limits<std::int64_t>::max(), plan, m);
    const std::size_t got =
        stream_.render(rendered_.data(), rendered_.size(), plan, {.silence = m, .sound = m});
    if (got == 0) return;
    take(rendered_.data(), got);
  }
}

// After the last tone's end (at most 2 * latency() + 1 samples): its last step's tail.
void SittingRecording::render_tail() {
  const TonePlan& plan = plan_;
  if (!begun_) return;
  for (std::int64_t left = 4 * stream_.latency() + 4; left > 0 && !stream_.quiet(); --left) {
    const auto one_more = static_cast<double>(stream_.position() + 1);
    if (stream_.render(rendered_.data(), 1, plan, {.silence = one_more, .sound = one_more}) == 0)
      return;
    take(rendered_.data(), 1);
  }
}

// Zeros are held back, and written only when a sound follows them.
void SittingRecording::take(const float* samples, std::size_t count) {
  std::vector<std::int16_t> converted(count);
  dither_.convert(samples, count, converted.data());
  for (const std::int16_t sample : converted) {
    if (sample == 0) {
      ++silence_held_;
      continue;
    }
    while (silence_held_ > 0) {
      const auto piece = std::min<std::int64_t>(silence_held_, silence_piece);
      written_.insert(written_.end(), static_cast<std::size_t>(piece), 0);
      silence_held_ -= piece;
      if (written_.size() >= silence_piece) flush_written();
    }
    written_.push_back(sample);
  }
}

void SittingRecording::flush_written() {
  file_->append(written_.data(), written_.size());
  written_.clear();
}

void SittingRecording::finish() {
  {
    std::lock_guard lock(thread_mutex_);
    if (finished_) return;
    finished_ = true;
    stopping_ = true;
  }
  stop_changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  write_up_to_now();
  // Nothing changes the plan from here on.
  control_.keep_plan_changes(false);
  if (!failed()) {
    try {
      render_tail();
      flush_written();
      file_->write_out();
    } catch (const std::exception& e) {
      fail(e.what());
    }
  }
  try {
    file_->close();
  } catch (const std::exception& e) {
    fail(e.what());
  }
}

void SittingRecording::fail(const std::string& reason) {
  std::lock_guard lock(failure_mutex_);
  if (failure_.empty()) failure_ = reason;
}

bool SittingRecording::failed() const {
  std::lock_guard lock(failure_mutex_);
  return !failure_.empty();
}

std::string SittingRecording::closing_notice() const {
  std::lock_guard lock(failure_mutex_);
  if (failure_.empty()) return "";
  return "The recording stopped early: " + failure_ + ".";
}

}  // namespace zolt
