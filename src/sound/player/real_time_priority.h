#pragma once
// Where the system allows it, the calling thread runs at a real-time priority, as sound
// servers' clients do, so that a busy machine does not make it late. It is allowed when
// the process's RLIMIT_RTPRIO is above 0 (set by the administrator, as for audio groups);
// the thread's CPU time without blocking is then bounded by RLIMIT_RTTIME, set here if it
// is not, so a fault can never take the machine. Without it nothing changes.

namespace zolt {

// Returns true when the thread now runs at a real-time priority.
bool use_real_time_priority();

}  // namespace zolt
