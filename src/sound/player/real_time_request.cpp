#include "sound/player/real_time_request.h"

#include <pthread.h>

#include <system_error>
#include <thread>

#include "sound/player/linux_real_time_system.h"

namespace zolt {

void RealTimeRequest::start(pid_t tid) {
  if (started_) return;
  started_ = true;
  try {
    std::thread([granted = granted_, tid] {
      pthread_setname_np(pthread_self(), "zolt-rt-ask");
      LinuxRealTimeSystem system;
      granted->store(ask_for_real_time(system, tid));
    }).detach();
  } catch (const std::system_error&) {
    // No thread to ask from: the player runs as it is.
    granted_->store(RealTimeGrant::none);
  }
}

RealTimeGrant RealTimeRequest::granted() const {
  return granted_->load();
}

}  // namespace zolt
