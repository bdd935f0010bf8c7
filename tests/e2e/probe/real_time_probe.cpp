// A small program for the real-time scheduling test: the program's tone device as the
// program builds it, without a sound card, playing one short tone. Once the player's
// request for real-time scheduling is answered (or after 3 s), it writes to standard
// output, one line each:
//   granted NAME           the path granted (grant_name)
//   policy POLICY NICE     the player thread's scheduling: fifo, rr or other (with
//                          +reset-on-fork), and its nice level
//   rttime SOFT HARD       the process's RLIMIT_RTTIME in µs (inf for none)
//   tone ORDER             when the player first looked at the tone: "while asking" (before
//                          the answer), "after the answer", or "never"

#include <dirent.h>
#include <sched.h>
#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "sound/sound_card_tone_device.h"

namespace {

using namespace zolt;

// The kernel id of the thread named `name` in this process, -1 when there is none.
pid_t thread_named(const std::string& name) {
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return -1;
  pid_t found = -1;
  while (dirent* entry = readdir(tasks)) {
    std::string comm;
    std::ifstream(std::string("/proc/self/task/") + entry->d_name + "/comm") >> comm;
    if (comm == name) found = std::stoi(entry->d_name);
  }
  closedir(tasks);
  return found;
}

std::string policy_of(pid_t tid) {
  const int policy = sched_getscheduler(tid);
  if (policy < 0) return "unknown";
  std::string name = (policy & ~SCHED_RESET_ON_FORK) == SCHED_FIFO ? "fifo"
                     : (policy & ~SCHED_RESET_ON_FORK) == SCHED_RR ? "rr"
                                                                   : "other";
  if ((policy & SCHED_RESET_ON_FORK) != 0) name += "+reset-on-fork";
  return name;
}

std::string limit_text(rlim_t value) {
  return value == RLIM_INFINITY ? std::string("inf") : std::to_string(value);
}

}  // namespace

int main() {
  SoundCardToneDevice device([] { return open_sound_card(no_sound_card); }, [] {});
  device.play_tone(440, 4);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  const char* tone_order = "never";
  for (;;) {
    const PlayerStats stats = device.stats();
    const bool asking = stats.real_time == RealTimeGrant::asking;
    if (stats.clock_looks > 0 && std::string(tone_order) == "never")
      tone_order = asking ? "while asking" : "after the answer";
    if (!asking || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const pid_t player = thread_named("zolt-sound");
  rlimit run_time{};
  getrlimit(RLIMIT_RTTIME, &run_time);
  std::printf("granted %s\n", grant_name(device.stats().real_time).c_str());
  std::printf("policy %s %d\n", policy_of(player).c_str(), getpriority(PRIO_PROCESS, player));
  std::printf("rttime %s %s\n", limit_text(run_time.rlim_cur).c_str(),
              limit_text(run_time.rlim_max).c_str());
  std::printf("tone %s\n", tone_order);
  return 0;
}
