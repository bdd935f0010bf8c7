#pragma once
// The tone queue shared by the program's thread and the player: the three operations of
// the tone device on the caller's side, and the lock and notices through which the
// player advances the queue as it makes the sound.
//
// Every change of the queue and its counts happens under one lock, so the player never
// sees half a change. Callers that must wait (the wait rule of play_tone, beep) block on
// a condition variable that the player signals when the counts reach what they wait
// for; a test harness replaces the blocking with stepping the sound itself (Waiter).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

#include "sound/tone_timeline.h"

namespace zolt {

class ToneControl {
 public:
  // How a caller waits for the player, lock held on entry and exit.
  class Waiter {
   public:
    virtual ~Waiter() = default;
    virtual void wait(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done) = 0;
  };

  // `wake_player` is called (without the lock) when the player should look at the queue
  // again; `ring_bell` sends the bell. `waiter` null: block on the condition variable.
  ToneControl(std::function<void()> wake_player, std::function<void()> ring_bell,
              Waiter* waiter = nullptr);

  // The device's operations (see ToneDevice): the checks and waits of play_tone in
  // their order, with the errors it raises.
  void play_tone(std::int16_t frequency_hz, float duration_ticks);
  void beep();
  void silence_tones();

  // --- The player's side; `lock` is a lock on mutex(). ---
  std::mutex& mutex() { return mutex_; }
  ToneTimeline& timeline() { return timeline_; }
  // Callers inside play_tone between its wait and its queuing (or refusal).
  int callers_inside() const { return callers_inside_; }
  // Counts how often silence_tones ran: a change tells the player to drop its sound.
  std::uint64_t silence_count() const { return silence_count_; }
  // Whether the sound of every ended tone has been heard (the device holds none).
  void set_heard(bool heard);
  bool heard() const { return heard_; }
  // Releases waiters whose condition may now hold; call after changing the counts.
  void notify_waiters() { changed_.notify_all(); }

 private:
  void wait_for(std::unique_lock<std::mutex>& lock, const std::function<bool()>& done);

  std::function<void()> wake_player_;
  std::function<void()> ring_bell_;
  Waiter* waiter_;
  std::mutex mutex_;
  std::condition_variable changed_;
  ToneTimeline timeline_;
  int callers_inside_ = 0;
  std::uint64_t silence_count_ = 0;
  bool heard_ = true;
};

}  // namespace zolt
