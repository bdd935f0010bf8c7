/*
 * Plays a pretend sound device without a thread: its position is worked out from the monotonic
 * clock whenever it is asked for. open_model_device numbers the opening and makes its counter,
 * then returns a ModelPcmOutput. Writes advance written_, taken() says how far the device has got,
 * and room and delay follow from the two. Sound counts and kept samples go into the shared
 * DeviceModel under its mutex.
 */
#include "support/model_pcm_output.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "sound/wake_signal.h"

namespace zolt::testing {
namespace {

constexpr int rate = 48000;
// At 48000 frames a second a period is 20 ms, and the buffer holds four of them, 80 ms.
constexpr std::size_t period = 960;
constexpr std::size_t buffer = 3840;
// How long a device back from a stall reports only what it has played since.
constexpr std::int64_t stale_reports_ns = 4'000'000;

class ModelPcmOutput : public PcmOutput {
 public:
  // The settings are copied here, so changing the model later affects only later openings.
  ModelPcmOutput(std::shared_ptr<DeviceModel> model, int opening)
      : model_(std::move(model)),
        opening_(opening),
        latency_(model_->latency_frames),
        faulty_(model_->faulty_opening == opening),
        fault_after_ns_(model_->fault_after_ns),
        death_(model_->fault_is_death),
        stall_ns_(model_->stall_ends_after_ns),
        at_once_(model_->takes_at_once) {}

  int rate_hz() const override { return rate; }
  std::size_t period_frames() const override { return period; }
  std::size_t buffer_frames() const override { return buffer; }
  std::size_t room_frames() override {
    return buffer - static_cast<std::size_t>(written_ - taken());
  }
  // The delay: what the buffer holds and what the server holds beyond it.
  std::size_t queued_frames() override {
    check_alive();
    if (!running_) return 0;
    // With 2000 frames written, 1500 taken and a latency of 480, the delay is 2000 - 1020 = 980:
    // 500 in the buffer and 480 beyond it. The floor of 0 keeps a stream just started from
    // reporting more than was written.
    return static_cast<std::size_t>(written_ - std::max<std::int64_t>(taken() - latency_, 0));
  }
  void write(const float* samples, std::size_t frames) override {
    check_alive();
    const std::int64_t now = monotonic_ns();
    if (!running_) {
      running_ = true;
      // A restarted stream plays from the moment it is restarted.
      start_ns_ = now;
      // Both ways of stopping leave written_ equal to taken_when_stopped_, so a restart begins
      // with an empty buffer and counts on from here.
      base_ = written_;
      // Set once per device, so a drop and restart does not put off the fault.
      if (first_write_ns_ == 0) first_write_ns_ = now;
    }
    written_ = std::max(written_, taken()) + static_cast<std::int64_t>(frames);
    const auto sound = std::count_if(samples, samples + frames, [](float s) { return s != 0; });
    std::lock_guard lock(model_->mutex);
    model_->sound_frames[opening_ - 1] += sound;
    if (at_once_) {
      // Noted before the samples are appended, while the size of `kept` is still the index of this
      // write's first sample.
      model_->arrivals.push_back({now, model_->kept.size()});
      model_->kept.insert(model_->kept.end(), samples, samples + frames);
    }
  }
  void drop() override {
    check_alive();
    running_ = false;
    written_ = taken_when_stopped_ = taken();
  }
  void drain() override {
    check_alive();
    // Does not wait for the sound to play out: everything written counts as taken at once.
    written_ = taken_when_stopped_ = std::max(written_, taken());
    running_ = false;
  }
  bool running() const override { return running_; }
  std::uint64_t underruns() const override { return 0; }

 private:
  // Multiplies first so that short times are not lost: 20 ms gives 960 frames. The product fits 64
  // bits for about 53 hours.
  std::int64_t frames_in(std::int64_t ns) const { return ns * rate / 1'000'000'000; }
  bool faulted(std::int64_t now) const {
    return faulty_ && first_write_ns_ != 0 && now - first_write_ns_ >= fault_after_ns_;
  }
  void check_alive() const {
    if (death_ && faulted(monotonic_ns())) throw PcmFailure("the model device died");
  }
  // Frames the device has taken from its buffer: at the rate since the stream started,
  // never more than written, and no more while it stalls.
  std::int64_t taken() const {
    if (at_once_) return written_;
    if (!running_) return taken_when_stopped_;
    std::int64_t now = monotonic_ns();
    if (!death_ && faulted(now)) {
      const std::int64_t stalled_at = first_write_ns_ + fault_after_ns_;
      const std::int64_t back_at = stalled_at + stall_ns_;
      // For a stall 100 ms into the stream that lasts 50 ms, the count holds at 4800 frames in
      // between. At 152 ms it is 4800 + 96 = 4896, and from 154 ms the full elapsed time counts
      // again, 7392, if that much was written.
      if (stall_ns_ == 0 || now < back_at) {
        now = stalled_at;
      } else if (now < back_at + stale_reports_ns) {
        return std::min(written_,
                        base_ + frames_in(stalled_at - start_ns_) + frames_in(now - back_at));
      }
    }
    // Time runs on while the buffer is dry, so frames written late are taken at once until the
    // stream is back in step with the clock.
    return std::min(written_, base_ + frames_in(now - start_ns_));
  }

  std::shared_ptr<DeviceModel> model_;
  int opening_;
  std::int64_t latency_;
  bool faulty_;
  std::int64_t fault_after_ns_;
  bool death_;
  std::int64_t stall_ns_;
  bool at_once_;
  bool running_ = false;
  std::int64_t start_ns_ = 0;
  std::int64_t first_write_ns_ = 0;
  std::int64_t base_ = 0;
  std::int64_t written_ = 0;
  std::int64_t taken_when_stopped_ = 0;
};

}  // namespace

std::int64_t DeviceModel::sound_of(int opening) {
  std::lock_guard lock(mutex);
  return opening <= static_cast<int>(sound_frames.size()) ? sound_frames[opening - 1] : 0;
}

std::unique_ptr<PcmOutput> open_model_device(const std::shared_ptr<DeviceModel>& model) {
  std::this_thread::sleep_for(std::chrono::milliseconds(model->open_delay_ms.load()));
  const int opening = ++model->openings;
  {
    std::lock_guard lock(model->mutex);
    // The slot must exist before the device's first write, which indexes it unchecked.
    model->sound_frames.resize(static_cast<std::size_t>(opening), 0);
  }
  return std::make_unique<ModelPcmOutput>(model, opening);
}

}  // namespace zolt::testing
