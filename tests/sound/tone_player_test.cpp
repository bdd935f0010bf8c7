#include "sound/tone_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "sound/blep_table.h"
#include "sound/sound_card_tone_device.h"
#include "sound/wake_signal.h"
#include "support/model_pcm_output.h"

namespace zolt {
namespace {

// A device that takes a buffer of samples and then never plays any of them: its room
// and delay stand still, as a stream held by its sound server's would.
class StuckOutput : public PcmOutput {
 public:
  int rate_hz() const override { return 48000; }
  std::size_t period_frames() const override { return 960; }
  std::size_t buffer_frames() const override { return 3840; }
  std::size_t room_frames() override { return buffer_frames() - held_; }
  std::size_t queued_frames() override { return held_; }
  void write(const float*, std::size_t frames) override {
    held_ = std::min(buffer_frames(), held_ + frames);
    running_ = true;
  }
  void drop() override { held_ = 0, running_ = false; }
  void drain() override { drop(); }
  bool running() const override { return running_; }
  std::uint64_t underruns() const override { return 0; }

 private:
  std::size_t held_ = 0;
  bool running_ = false;
};

TEST(TonePlayer, ADeviceThatStopsTakingSoundIsLeftAndTheTonesAreTimedWithoutIt) {
  SoundCardToneDevice device([] { return std::make_unique<StuckOutput>(); }, [] {});
  device.play_tone(440, 9);
  device.play_tone(880, 9);
  device.beep();  // returns: without the device the tones are timed by the clock
  EXPECT_FALSE(device.stats().sound_card);
  EXPECT_NE(device.closing_notice().find("the device stopped taking sound"), std::string::npos)
      << device.closing_notice();
}

// Without a device the player sleeps to each tone's end: a long tone costs a few
// wake-ups, not one per period.
TEST(TonePlayer, WithoutADeviceEachToneIsTimedByOneSleep) {
  SoundCardToneDevice device(
      []() -> std::unique_ptr<PcmOutput> { throw PcmFailure("no device here"); }, [] {});
  device.play_tone(1000, 36);  // two seconds
  device.beep();
  EXPECT_FALSE(device.stats().sound_card);
  EXPECT_LE(device.stats().clock_looks, 4u);
}

// The player against a model device in real time, with the stream's times shortened.
// Times measured are lower bounds (a loaded machine only makes them longer), except
// where the timeline must not have frozen.
constexpr double fast_period_ms = 2048.0 / 1193182 * 1000;
constexpr double tick_ms = 33 * fast_period_ms;  // 56.6 ms
constexpr std::int64_t frames_per_tick = 2719;   // 33 fast periods at 48 kHz
constexpr StreamTimes short_times{200'000'000, 200'000'000, 3'000'000'000, 2'500'000'000};

double ms_since(std::int64_t start_ns) {
  return (monotonic_ns() - start_ns) / 1e6;
}

// The device opens in the background as soon as it is made, and each opening reads the
// model's faults then: they are set by `set_up` before.
struct ModelDevice {
  using SetUp = std::function<void(testing::DeviceModel&)>;
  explicit ModelDevice(const SetUp& set_up = {}, StreamTimes times = short_times)
      : model(made_model(set_up)),
        device([m = model] { return testing::open_model_device(m); }, [] {}, times) {}
  static std::shared_ptr<testing::DeviceModel> made_model(const SetUp& set_up) {
    auto made = std::make_shared<testing::DeviceModel>();
    if (set_up) set_up(*made);
    return made;
  }
  std::shared_ptr<testing::DeviceModel> model;
  SoundCardToneDevice device;
};

// However long the device takes to open, the first tone's counts start with its sound:
// the second play_tone waits for the first tone, which is heard whole.
TEST(TonePlayer, ASlowOpeningDelaysTheRunButTheSecondToneStillWaits) {
  for (int delay_ms : {0, 150, 600}) {
    SCOPED_TRACE(::testing::Message() << "opening takes " << delay_ms << " ms");
    auto model = std::make_shared<testing::DeviceModel>();
    model->open_delay_ms = delay_ms;
    const std::int64_t start = monotonic_ns();
    SoundCardToneDevice device([model] { return testing::open_model_device(model); }, [] {},
                               short_times);
    device.play_tone(440, 2);
    device.play_tone(550, 2);  // released with one fast period of 440 left in M
    // M runs the lead L ahead of what is heard.
    const double lead_ms = device.stats().lead_frames / 48.0;
    EXPECT_GE(ms_since(start), delay_ms + 2 * tick_ms - lead_ms - 2 * fast_period_ms);
    device.beep();
    EXPECT_EQ(model->openings, 1);
    EXPECT_GE(model->sound_of(1), 4 * frames_per_tick * 95 / 100);
    EXPECT_EQ(device.closing_notice(), "");
  }
}

// A device slower to open than the first tone waits for: the tones are timed by the
// clock meanwhile, and the device takes over at the first tone that starts after it
// opened. Nothing is said: no sound was lost for a fault.
TEST(TonePlayer, ADeviceSlowerThanTheFirstToneWaitsForIsTakenAtALaterTone) {
  // Made before the player starts, so that the first tone finds the player waiting for it
  // (on a loaded machine the player's own making of it could outlast the opening).
  BlepTable::for_rate(48000);
  StreamTimes times = short_times;
  times.first_open_ns = 100'000'000;
  auto model = std::make_shared<testing::DeviceModel>();
  model->open_delay_ms = 400;
  // The band-limiting table made beforehand: made by the player at its start it takes
  // longer than the device's opening in a slow (sanitized) build, and 440 is heard.
  BlepTable::for_rate(model_rate_hz);
  const std::int64_t start = monotonic_ns();
  SoundCardToneDevice device([model] { return testing::open_model_device(model); }, [] {}, times);
  device.play_tone(440, 9);  // timed by the clock from 100 ms on
  device.play_tone(550, 9);
  EXPECT_GE(ms_since(start), 100 + 9 * tick_ms - 2 * fast_period_ms);
  device.play_tone(660, 9);
  device.beep();
  EXPECT_EQ(model->openings, 1);
  EXPECT_TRUE(device.stats().sound_card);
  // 550 and 660 were heard, not 440, which began before the device was there.
  EXPECT_GE(model->sound_of(1), 18 * frames_per_tick * 95 / 100);
  EXPECT_LE(model->sound_of(1), 18 * frames_per_tick * 105 / 100);
  EXPECT_EQ(device.closing_notice(), "");
}

// A device that stalls or dies mid-run is left; the tones go on timed by the clock (the
// run is not held up by more than the stall check), and the next run hears them again
// through a fresh opening.
TEST(TonePlayer, ADeviceThatStallsOrDiesIsLeftAndTheNextRunIsHeardAgain) {
  for (bool death : {false, true}) {
    SCOPED_TRACE(death ? "the device dies" : "the device stalls");
    ModelDevice d([death](testing::DeviceModel& m) {
      m.faulty_opening = 1;
      m.fault_after_ns = 150'000'000;
      m.fault_is_death = death;
    });
    d.device.play_tone(440, 2);  // let the opening settle
    d.device.beep();
    const std::int64_t start = monotonic_ns();
    for (int i = 0; i < 10; ++i) d.device.play_tone(static_cast<std::int16_t>(500 + 10 * i), 2);
    d.device.beep();
    const double run_ms = ms_since(start);
    EXPECT_GE(run_ms, 10 * 2 * tick_ms - 2 * fast_period_ms);
    EXPECT_LT(run_ms, 10 * 2 * tick_ms + 600);
    const std::string notice = d.device.closing_notice();
    EXPECT_NE(notice.find(death ? "the model device died" : "the device stopped taking sound"),
              std::string::npos)
        << notice;
    // The faulty device heard the tones up to its fault only (the settling tone and
    // about 150 ms of the run; a caller slowed down by a loaded machine may have started
    // a new run that a second opening heard).
    EXPECT_LT(d.model->sound_of(1), 12 * frames_per_tick);

    usleep(300000);  // past the retry time: the next run tries the device again
    const int openings = d.model->openings;
    const std::int64_t heard_before = d.model->sound_of(openings);
    d.device.play_tone(800, 4);
    d.device.play_tone(900, 4);
    d.device.beep();
    const int last = d.model->openings;
    EXPECT_GE(last, 2);
    EXPECT_TRUE(d.device.stats().sound_card);
    // The next run whole, through the last opening.
    EXPECT_GE(d.model->sound_of(last) - (last == openings ? heard_before : 0),
              8 * frames_per_tick * 95 / 100);
  }
}

// A server that hears its samples long after taking them (its latency beyond the
// buffer, not yet in its delay when the stream starts) is neither a stall nor lost sound:
// the lead takes it in, and the tones joined in time are heard whole, without a gap.
TEST(TonePlayer, ALateHearingDeviceIsFollowedNotLeft) {
  ModelDevice d([](testing::DeviceModel& m) { m.latency_frames = 7200; });  // 150 ms
  const std::int64_t start = monotonic_ns();
  d.device.play_tone(440, 4);
  d.device.play_tone(550, 4);
  // Released the lead L (now the latency too) before 440 is heard to its end.
  const double lead_ms = d.device.stats().lead_frames / 48.0;
  EXPECT_GE(ms_since(start), 4 * tick_ms - lead_ms - 2 * fast_period_ms);
  d.device.play_tone(660, 4);
  d.device.beep();
  const PlayerStats stats = d.device.stats();
  EXPECT_EQ(stats.lost_sound, 0u);
  EXPECT_GE(stats.lead_frames, 7200);
  EXPECT_EQ(d.model->openings, 1);
  EXPECT_GE(d.model->sound_of(1), 12 * frames_per_tick * 95 / 100);
  EXPECT_EQ(d.device.closing_notice(), "");
}

// silence_tones while the device holds only silence (at a run's end, "/" between two
// tones) leaves the stream running with the lead it has; while it still holds sound not
// yet heard, the stream drops it and starts again.
TEST(TonePlayer, SilenceDropsTheStreamOnlyWhileItHoldsSound) {
  ModelDevice d;
  d.device.play_tone(440, 2);
  d.device.beep();  // heard to its end
  usleep(50000);
  d.device.silence_tones();
  d.device.play_tone(550, 2);
  d.device.beep();
  EXPECT_EQ(d.device.stats().starts, 1u) << "silence in silence";
  EXPECT_GE(d.model->sound_of(1), 4 * frames_per_tick * 95 / 100);
  d.device.play_tone(660, 4);
  usleep(50000);  // 660 sounds, and more of it is written than heard
  d.device.silence_tones();
  const std::int64_t before = d.model->sound_of(1);
  d.device.play_tone(770, 2);
  d.device.beep();
  const PlayerStats stats = d.device.stats();
  EXPECT_EQ(stats.starts, 2u) << "silence while a tone sounds";
  EXPECT_EQ(stats.underruns, 0u);
  EXPECT_EQ(d.model->openings, 1);
  EXPECT_GE(d.model->sound_of(1) - before, 2 * frames_per_tick * 95 / 100) << "770 whole";
}

// The stretches of sound in `samples` (begin, end), split by silences of a millisecond
// or more: a square wave is never that long near zero.
std::vector<std::pair<std::size_t, std::size_t>> sound_pieces(const std::vector<float>& samples) {
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  std::size_t quiet = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    if (std::abs(samples[i]) < 1e-3f) {
      ++quiet;
      continue;
    }
    if (pieces.empty() || quiet >= 48)
      pieces.emplace_back(i, i + 1);
    else
      pieces.back().second = i + 1;
    quiet = 0;
  }
  return pieces;
}

// When the sample at `index` reached the device.
std::int64_t arrival_ns(const testing::DeviceModel& model, std::size_t index) {
  const auto after = std::upper_bound(
      model.arrivals.begin(), model.arrivals.end(), index,
      [](std::size_t i, const testing::DeviceModel::Arrival& a) { return i < a.first; });
  return std::prev(after)->at_ns;
}

// A device that stands still for a moment and then catches up on it at once, reporting
// only part of the catching up at first, is followed again once it plays steadily: M
// runs with the clock throughout, neither moved on by the part first seen nor jumping
// ahead when the rest comes.
TEST(TonePlayer, ADeviceCatchingUpAfterAStallKeepsTheTimelineWithTheClock) {
  ModelDevice d([](testing::DeviceModel& m) {
    m.faulty_opening = 1;
    m.fault_after_ns = 300'000'000;
    m.stall_ends_after_ns = 120'000'000;  // less than the stall check
  });
  std::vector<ToneControl::Queued> queued;  // on this thread, under the device's lock
  d.device.observe_queue([&queued](const ToneControl::Queued& q) { queued.push_back(q); });
  for (int i = 0; i < 12; ++i) d.device.play_tone(static_cast<std::int16_t>(500 + 10 * i), 2);
  d.device.beep();
  EXPECT_EQ(d.model->openings, 1);
  EXPECT_EQ(d.device.closing_notice(), "");
  ASSERT_EQ(queued.size(), 12u);
  // From the second tone on M runs (the first waited for the stream to be heard).
  for (std::size_t i = 2; i < queued.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "tone " << i);
    const double model_ms = (queued[i].at - queued[i - 1].at) / 48.0;
    const double clock_ms = (queued[i].at_ns - queued[i - 1].at_ns) / 1e6;
    EXPECT_NEAR(model_ms, clock_ms, 5);
  }
}

// A device that takes every sample at once (ALSA's null or file plugin) is paced by the
// clock from the first moments of its first stream on: M runs with the clock, and the
// device is given each sample when it has been heard, silences included, and the tones
// whole, as a WAV the file plugin writes would hold them. The quiet that stops the stream
// reaches it when the next tone starts.
TEST(TonePlayer, ADeviceFasterThanRealTimeIsGivenTheSoundAsItIsHeard) {
  StreamTimes times = short_times;
  times.quiet_stop_ns = 300'000'000;
  ModelDevice d([](testing::DeviceModel& m) { m.takes_at_once = true; }, times);
  std::vector<ToneControl::Queued> queued;  // on this thread, under the device's lock
  d.device.observe_queue([&queued](const ToneControl::Queued& q) { queued.push_back(q); });
  d.device.play_tone(440, 9);
  d.device.play_tone(550, 1);  // joins 440
  d.device.beep();
  d.device.play_tone(660, 1);  // after the pause the beep waited for
  d.device.beep();
  usleep(600000);  // past the quiet stop
  d.device.play_tone(880, 5);
  d.device.beep();
  EXPECT_TRUE(d.device.stats().paced);
  EXPECT_EQ(d.model->openings, 1);
  // Once the stream is heard, M moves as far as the clock between two queueings.
  ASSERT_EQ(queued.size(), 4u);
  EXPECT_NEAR((queued[2].at - queued[1].at) / 48.0, (queued[2].at_ns - queued[1].at_ns) / 1e6, 5);

  std::lock_guard lock(d.model->mutex);
  const auto pieces = sound_pieces(d.model->kept);
  ASSERT_EQ(pieces.size(), 3u);
  const std::int64_t lengths[] = {10 * frames_per_tick, frames_per_tick, 5 * frames_per_tick};
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "piece " << i);
    // A caller that a loaded machine makes late within the tone's last fast period hears
    // the tone go on to the next one, as on the PC: one fast period (82 frames) more.
    EXPECT_NEAR(static_cast<double>(pieces[i].second - pieces[i].first),
                static_cast<double>(lengths[i]), 48 + 82);
  }
  // Between two pieces the device was given the silence heard between them: as long as
  // the time between their sounds reaching it, within two periods of the player's looks.
  for (std::size_t i = 1; i < pieces.size(); ++i) {
    SCOPED_TRACE(::testing::Message() << "before piece " << i);
    const double given_ms = (pieces[i].first - pieces[i - 1].second) / 48.0;
    const double heard_ms =
        (arrival_ns(*d.model, pieces[i].first) - arrival_ns(*d.model, pieces[i - 1].second - 1)) /
        1e6;
    EXPECT_NEAR(given_ms, heard_ms, 40);
  }
}

// A first stream too short to tell such a device by (a tone shorter than what it takes
// at once) leaves it to be told by a later one: from then on it is paced, and the quiet
// that stops a stream reaches it as silence.
TEST(TonePlayer, ADeviceFasterThanRealTimeIsToldByALaterStreamWhenTheFirstIsShort) {
  StreamTimes times = short_times;
  times.quiet_stop_ns = 300'000'000;
  ModelDevice d([](testing::DeviceModel& m) { m.takes_at_once = true; }, times);
  d.device.play_tone(440, 1);
  d.device.beep();
  usleep(600000);  // past the quiet stop
  d.device.play_tone(550, 9);
  d.device.beep();
  usleep(600000);
  d.device.play_tone(660, 1);
  d.device.beep();
  EXPECT_TRUE(d.device.stats().paced);

  std::lock_guard lock(d.model->mutex);
  const auto pieces = sound_pieces(d.model->kept);
  ASSERT_EQ(pieces.size(), 3u);
  const double given_ms = (pieces[2].first - pieces[1].second) / 48.0;
  const double heard_ms =
      (arrival_ns(*d.model, pieces[2].first) - arrival_ns(*d.model, pieces[1].second - 1)) / 1e6;
  EXPECT_NEAR(given_ms, heard_ms, 40) << "the quiet before the last tone";
}

// A device that takes every sample at once, and says when it is closed.
class ClosingOutput : public StuckOutput {
 public:
  explicit ClosingOutput(std::atomic<int>& closed) : closed_(closed) {}
  ~ClosingOutput() override { ++closed_; }
  std::size_t room_frames() override { return buffer_frames(); }
  std::size_t queued_frames() override { return 0; }

 private:
  std::atomic<int>& closed_;
};

// Before the process is handed over, the device is closed there and then, not left to
// the process's end.
TEST(TonePlayer, CloseStopsThePlayerAndClosesTheDeviceAtOnce) {
  std::atomic<int> closed = 0;
  SoundCardToneDevice device([&closed] { return std::make_unique<ClosingOutput>(closed); }, [] {});
  device.play_tone(440, 18);
  for (int k = 0; k < 200 && device.stats().opens == 0; ++k) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_EQ(device.stats().opens, 1u);
  EXPECT_EQ(closed, 0);
  device.close();
  EXPECT_EQ(closed, 1);
  device.close();
  EXPECT_EQ(closed, 1);
}

}  // namespace
}  // namespace zolt
