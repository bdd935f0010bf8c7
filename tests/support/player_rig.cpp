/*
 * Drives a TonePlayer and a ToneControl through a test's calls on one virtual clock, now_, without
 * threads. The player is stepped whenever next_step() says it is due, and sleep_player turns what
 * a step returns into the next due time. A call from the test lets the player catch up, acts on
 * the control and lets the player run again; when the control has to wait, wait_until steps the
 * player inside that wait. Opening a device is only a due time between start() and take(), and
 * Output counts the opened device's calls and charges writes to now_.
 */
#include "support/player_rig.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace zolt::testing {
namespace {

// A player that takes this many steps without time passing spins.
constexpr std::int64_t spin_steps = 10'000;

}  // namespace

// The model device as the player sees it: its calls counted, and a write that takes
// the player's time.
class PlayerRig::Output : public PcmOutput {
 public:
  Output(PlayerRig& rig, SoundHabit habit)
      : rig_(rig),
        device_(
            std::move(habit), [&rig] { return rig.now_; }, rig.listener_) {
    // The rig holds a plain pointer to a device that this object owns. The destructor clears it,
    // so an old Output must be gone before the next is made, or the pointer to the new device
    // would be lost.
    rig_.device_ = &device_;
  }
  ~Output() override { rig_.device_ = nullptr; }
  int rate_hz() const override { return device_.rate_hz(); }
  std::size_t period_frames() const override { return device_.period_frames(); }
  std::size_t buffer_frames() const override { return device_.buffer_frames(); }
  // This and queued_frames() go through levels(), so a call to either counts as a level read.
  std::size_t room_frames() override { return levels().room; }
  std::size_t queued_frames() override { return levels().queued; }
  Levels levels() override {
    ++rig_.record_.level_reads;
    return device_.levels();
  }
  void write(const float* samples, std::size_t frames) override {
    device_.write(samples, frames);
    ++rig_.record_.writes;
    // An unpaced device leaves held_at_write_ empty, and player_step then makes no check.
    if (!device_.unpaced() && !rig_.options_.habit.unpaced) {
      // What the stream maps ahead of what is heard: the device's start-up and the
      // write-ahead, and the lead-in, which is the step's.
      const Listener::Stream& stream = rig_.listener_.streams().back();
      const double rate_per_ns = device_.rate_hz() * 1e-9;
      // The last term is the stream's start-up: at 48000 Hz, one heard 10 ms after its first write
      // adds 480 frames.
      const double ahead =
          static_cast<double>(write_ahead_margin_ns) * rate_per_ns +
          static_cast<double>(device_.period_frames()) +
          (stream.heard_ns - static_cast<double>(stream.first_write_ns)) * rate_per_ns;
      rig_.held_at_write_ = static_cast<double>(device_.held_frames()) - ahead;
    }
    // Time moves only after the measurement, so held_at_write_ belongs to the moment the write
    // began.
    rig_.now_ += rig_.options_.write_ns;
  }
  void drop() override { device_.drop(); }
  bool running() const override { return device_.running(); }
  bool unpaced() const override { return device_.unpaced(); }
  std::uint64_t underruns() const override { return device_.underruns(); }

 private:
  PlayerRig& rig_;
  VirtualSoundDevice device_;
};

PlayerRig::PlayerRig(SessionOptions options)
    : options_(std::move(options)), control_([this] { notify(); }, [] {}, *this) {
  if (options_.caller_late_ns > 0)
    control_.set_release_observer([this](std::int64_t released_ns) {
      // The player runs here while the released caller is still away, so its steps do not see the
      // caller's new tone yet. The max keeps time from going back when write_ns has carried now_
      // past `back`.
      const std::int64_t back = released_ns + options_.caller_late_ns;
      run_player_until(back);
      now_ = std::max(now_, back);
    });
  // The casts are made here because the bases are private: make_unique, being outside the class,
  // could not convert *this to them.
  player_ = std::make_unique<TonePlayer>(control_, static_cast<PlayerHost&>(*this),
                                         static_cast<DeviceSource&>(*this), options_.times);
  next_ns_ = 0;
  run_player_until(0);
}

PlayerRig::~PlayerRig() = default;

void PlayerRig::notify() {
  // A sleeping player gets a step now in place of its deadline. For one that is awake or late the
  // notice is stored, and its next sleep_player uses it up and returns at once, so it is not lost.
  // Several stored notices count as one.
  if (waiting_) {
    waiting_ = false;
    next_ns_ = now_;
  } else {
    notified_ = true;
  }
}

RealTimeGrant PlayerRig::real_time() const {
  return now_ < options_.real_time_known_ns ? RealTimeGrant::asking : options_.real_time;
}

void PlayerRig::wait_until(std::optional<std::int64_t>) {
  throw std::logic_error("a stepped player never waits itself");
}

void PlayerRig::start() {
  // An opening stays set until take() collects it, even after its time has passed, so another
  // start() before that changes nothing and is not counted.
  if (opening_done_ns_) return;
  ++record_.opens_tried;
  opening_done_ns_ = now_ + (record_.opens_tried == 1 ? options_.open_ns : options_.reopen_ns);
  opening_told_ = false;
}

bool PlayerRig::busy() const {
  return opening_done_ns_.has_value() && now_ < *opening_done_ns_;
}

std::unique_ptr<PcmOutput> PlayerRig::take(std::string* failure) {
  // Null with `failure` untouched means nothing is ready yet; a failed opening also fills in
  // `failure`.
  if (!opening_done_ns_ || now_ < *opening_done_ns_) return nullptr;
  // Used up before the checks below, so that a failed opening needs a new start().
  opening_done_ns_.reset();
  const SoundHabit& habit = options_.habit;
  const bool dead = habit.dies_at_ns >= 0 && now_ >= habit.dies_at_ns;
  // The end is exclusive: a stall at 2 s lasting 1 s fails at 2 s but no longer at 3 s.
  const bool stalled = habit.stall_at_ns >= 0 && now_ >= habit.stall_at_ns &&
                       now_ < habit.stall_at_ns + habit.stall_ns;
  if (dead || stalled || now_ < habit.answers_from_ns) {
    *failure = "the virtual server does not answer";
    return nullptr;
  }
  ToneSnapshot look;
  control_.snapshot(now_, look);
  record_.opened_m.push_back(look.m);
  SoundHabit fresh = habit;
  // A device opened after a stall meets a server that has caught up.
  if (habit.stall_at_ns >= 0 && now_ >= habit.stall_at_ns) fresh.stall_at_ns = -1;
  return std::make_unique<Output>(*this, fresh);
}

// The player's sleep: a notice already given ends it at once. Some timed wake-ups come
// late, as a busy machine's would.
void PlayerRig::sleep_player(std::optional<std::int64_t> deadline_ns) {
  // A deadline already reached is not counted in wakes_, so it does not shift which wake-ups come
  // late.
  if (notified_ || (deadline_ns && *deadline_ns <= now_)) {
    notified_ = false;
    next_ns_ = now_;
    return;
  }
  // Without a deadline, only notify() or the end of an opening brings the next step.
  if (!deadline_ns) {
    waiting_ = true;
    next_ns_.reset();
    return;
  }
  std::int64_t late = 0;
  ++wakes_;
  // With late_every 3, timed wake-ups 3, 6 and 9 come late. A lateness function replaces that rule
  // altogether.
  if (options_.lateness) {
    late = options_.lateness(wakes_, *deadline_ns);
    if (late > 0) ++record_.late_wakes;
  } else if (options_.late_every > 0 &&
             wakes_ % static_cast<std::uint64_t>(options_.late_every) == 0) {
    std::uniform_int_distribution<std::int64_t> draw(options_.late_min_ns, options_.late_max_ns);
    late = draw(late_draws_);
    ++record_.late_wakes;
  }
  waiting_ = late == 0;  // a late player does not wake for a notice either
  next_ns_ = *deadline_ns + late;
}

// The opener's end wakes a waiting player, as a notice would.
std::optional<std::int64_t> PlayerRig::next_step() const {
  std::optional<std::int64_t> next = next_ns_;
  // Needs waiting_, so a player made late sleeps through the opening's end, and opening_told_ lets
  // one opening wake it only once. If the opening ends at 5 ms and the player sleeps until 20 ms,
  // the next step is at 5 ms.
  if (opening_done_ns_ && !opening_told_ && waiting_ && (!next || *opening_done_ns_ < *next))
    next = std::max(*opening_done_ns_, now_);
  return next;
}

void PlayerRig::run_player_until(std::int64_t t) {
  for (;;) {
    const std::optional<std::int64_t> next = next_step();
    if (!next || *next > t) return;
    now_ = std::max(now_, *next);
    player_step();
  }
}

void PlayerRig::player_step() {
  if (now_ == last_step_ns_) {
    if (++same_time_steps_ > spin_steps) throw std::logic_error("the player spins");
  } else {
    last_step_ns_ = now_;
    same_time_steps_ = 0;
  }
  if (opening_done_ns_ && *opening_done_ns_ <= now_) opening_told_ = true;
  // Cleared before the step, so that a notice given during it is stored for the sleep that
  // follows.
  waiting_ = false;
  next_ns_.reset();
  held_at_write_.reset();
  const TonePlayer::Next next = player_->step();
  const PlayerStats stats = player_->stats();
  record_.most_correction = std::max(record_.most_correction, std::abs(stats.correction));
  if (stats.lead_in_ns != 0 && (record_.lead_changes.empty() ||
                                record_.lead_changes.back().lead_in_ns != stats.lead_in_ns)) {
    ToneSnapshot look;
    control_.snapshot(now_, look);
    record_.lead_changes.push_back({look.m, stats.lead_in_ns});
  }
  // The lead-in is taken off only now, from the stats after the step. With 1000 frames beyond the
  // start-up and a lead-in of 20 ms at 48000 Hz (960 frames), 40 are recorded.
  if (held_at_write_)
    record_.most_beyond_lead_frames =
        std::max(record_.most_beyond_lead_frames,
                 *held_at_write_ - static_cast<double>(stats.lead_in_ns) * stats.rate_hz * 1e-9);
  if (next.again)
    next_ns_ = now_;
  else
    sleep_player(next.at_ns);
}

void PlayerRig::notify_all(std::condition_variable&) {
  caller_notified_ = true;
}

// The caller sleeps until its deadline or a notice; the player steps meanwhile.
void PlayerRig::wait_until(std::unique_lock<std::mutex>& lock, std::condition_variable&,
                           std::int64_t deadline_ns) {
  // The mutex is free while the player steps, as in a condition variable's wait, and is held again
  // on return and on the throw.
  lock.unlock();
  caller_notified_ = false;
  for (;;) {
    const std::optional<std::int64_t> next = next_step();
    // A negative deadline means none. A step due exactly at the deadline is still taken before the
    // wait ends.
    if (next && (deadline_ns < 0 || *next <= deadline_ns)) {
      now_ = std::max(now_, *next);
      player_step();
      if (caller_notified_) break;
    } else if (deadline_ns >= 0) {
      now_ = std::max(now_, deadline_ns);
      break;
    } else {
      lock.lock();
      throw std::logic_error("a wait that nothing can end");
    }
  }
  lock.lock();
}

void PlayerRig::play_tone(std::int16_t frequency, float ticks) {
  run_player_until(now_);
  ToneCall call;
  call.frequency = frequency;
  call.ticks = ticks;
  call.called_ns = now_;
  ToneSnapshot look;
  control_.snapshot(now_, look);
  call.m_called = look.m;
  // Serials rise: a tone queued is the plan's last, with a later serial than any before.
  const std::uint64_t last_before = look.plan.empty() ? 0 : look.plan.tones.back().serial;
  // May step the player and move now_ while it waits, so the time, M and the plan are read again
  // afterwards.
  control_.play_tone(frequency, ticks);
  call.returned_ns = now_;
  control_.snapshot(now_, look);
  call.m_returned = look.m;
  call.m_held = look.clock.held();
  call.queued = !look.plan.empty() && look.plan.tones.back().serial > last_before;
  if (call.queued) call.planned = look.plan.tones.back();
  calls_.push_back(call);
  run_player_until(now_);
}

void PlayerRig::silence_tones() {
  run_player_until(now_);
  control_.silence_tones();
  ToneSnapshot look;
  control_.snapshot(now_, look);
  const double m = look.m;
  // As the schedule cuts its plan: tones not begun by M are taken back, the one sounding
  // ends at M.
  for (ToneCall& call : calls_) {
    if (!call.queued || call.taken_back) continue;
    // With M at 60, a tone from 0 to 50 stays as it is, one from 50 to 100 now ends at 60, and one
    // from 100 is taken back.
    if (call.planned.start >= m)
      call.taken_back = true;
    else
      call.planned.end = std::min(call.planned.end, m);
  }
  run_player_until(now_);
}

void PlayerRig::beep() {
  run_player_until(now_);
  control_.beep();
  run_player_until(now_);
}

void PlayerRig::pause(double seconds) {
  const std::int64_t target = now_ + std::llround(seconds * 1e9);
  run_player_until(target);
  // run_player_until stops at the last step taken, so the rest of the pause is added here.
  now_ = std::max(now_, target);
}

}  // namespace zolt::testing
