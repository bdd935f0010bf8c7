#pragma once
// The player thread's request for real-time scheduling, made on a short-lived thread of
// its own: a RealtimeKit call may take up to half a second, and neither the start-up nor
// the first tone waits for it. The thread outlives nothing it uses: the answer goes to a
// state it shares with this object, and a request still waiting at the end is left.

#include <sys/types.h>

#include <atomic>
#include <memory>

#include "sound/player/real_time_priority.h"

namespace zolt {

class RealTimeRequest {
 public:
  // Starts asking (ask_for_real_time on the system's own calls) for thread `tid` of this
  // process; once only.
  void start(pid_t tid);
  // What was granted so far: asking until the answer is in (from the start, as the
  // player asks once its thread runs).
  RealTimeGrant granted() const;

 private:
  std::shared_ptr<std::atomic<RealTimeGrant>> granted_ =
      std::make_shared<std::atomic<RealTimeGrant>>(RealTimeGrant::asking);
  bool started_ = false;
};

}  // namespace zolt
