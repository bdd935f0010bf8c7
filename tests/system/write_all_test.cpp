#include "system/write_all.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <thread>

namespace zolt {
namespace {

void on_signal(int) {}

// A handler installed without SA_RESTART, so that a signal makes a blocked write return
// early (EINTR, or a partial write), as it does for the program's terminal writes.
struct InterruptingSignal {
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &previous, nullptr); }
  struct sigaction previous {};
};

TEST(WriteAll, EveryByteArrivesThoughSignalsInterruptTheWrites) {
  InterruptingSignal interrupting;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string text(1 << 20, 'z');  // far more than the pipe holds at once
  std::atomic<bool> writing{true};
  const pthread_t writer = pthread_self();
  // The signals go to the writer while it is blocked on the full pipe.
  std::thread interrupter([&] {
    while (writing) {
      pthread_kill(writer, SIGUSR1);
      std::this_thread::yield();
    }
  });
  std::string received;
  std::thread reader([&] {
    char buffer[4096];
    for (ssize_t got; (got = read(fds[0], buffer, sizeof buffer)) > 0;)
      received.append(buffer, got);
  });
  errno = 1234;
  EXPECT_TRUE(write_all(fds[1], text));
  EXPECT_EQ(errno, 1234);  // kept for the code a signal handler interrupted
  writing = false;
  interrupter.join();
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(received.size(), text.size());
  EXPECT_TRUE(received == text);  // every byte, in order
}

TEST(WriteAll, AWriteThatFailsEndsIt) {
  signal(SIGPIPE, SIG_IGN);
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  close(fds[0]);  // the reader has gone
  EXPECT_FALSE(write_all(fds[1], "lost"));
  close(fds[1]);
  EXPECT_FALSE(write_all(-1, "nowhere"));
  EXPECT_TRUE(write_all(-1, ""));  // nothing to write is never a failure
}

}  // namespace
}  // namespace zolt
