#pragma once
// The signals of a headless run, which has no terminal of its own: SIGINT (Ctrl+C in the
// terminal it was started from) and SIGTERM stop the run. They are blocked in every thread and read
// by a watcher thread of their own (signalfd), so no work is done in a signal handler; the run ends
// by the same signal, raised again once the sound is silenced and the files are finished.
//
// Make it before any other thread starts: the threads made after it inherit the blocked
// signals. Ctrl+Z (SIGTSTP) keeps its default and stops the process as any program's.

#include <functional>
#include <thread>

namespace zolt {

class StopSignals {
 public:
  // `on_stop` is called on the watcher's thread with the signal, for each one.
  explicit StopSignals(std::function<void(int)> on_stop);
  // Stops the watcher; the signals stay blocked (an interrupt after the run's end waits
  // for the process to end, which comes next).
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  // Ends the process by `signal`: its default action restored and the signal unblocked
  // and raised in the calling thread.
  [[noreturn]] static void end_by(int signal);

 private:
  void watch();

  std::function<void(int)> on_stop_;
  int signal_fd_ = -1;
  int quit_fd_ = -1;
  std::thread watcher_;
};

}  // namespace zolt
