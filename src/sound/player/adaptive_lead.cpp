/*
 * Stores the raised lead and when it was raised; wanted_ns() works out the halvings from these
 * when asked, so no timer runs.
 */
#include "sound/player/adaptive_lead.h"

#include <algorithm>

namespace zolt {
namespace {

// How much a loss or a near miss raises the lead, and how much each rest lowers it.
constexpr std::int64_t raise_factor = 2;

}  // namespace

AdaptiveLead::AdaptiveLead(LeadLimits limits) : limits_(limits) {}

std::int64_t AdaptiveLead::start_ns() const {
  return std::min(real_time_ ? limits_.real_time_ns : limits_.ordinary_ns, limits_.most_ns);
}

std::int64_t AdaptiveLead::wanted_ns(std::int64_t now_ns) const {
  std::int64_t lead = raised_ns_;
  // 160 ms raised and 130 s of rest give two halvings, to 40 ms.
  for (std::int64_t rested = now_ns - calm_since_ns_; lead > 0 && rested >= lead_rest_ns;
       rested -= lead_rest_ns)
    lead /= raise_factor;
  return std::max(lead, start_ns());
}

void AdaptiveLead::raise(std::int64_t now_ns, std::int64_t in_use_ns) {
  // Doubling in_use_ns, not raised_ns_, keeps repeated events at 80 ms while the stream still has
  // 40. wanted_ns() reads calm_since_ns_, so that is reset afterwards.
  raised_ns_ = std::min(limits_.most_ns, std::max(wanted_ns(now_ns), raise_factor * in_use_ns));
  calm_since_ns_ = now_ns;
}

void AdaptiveLead::lost(std::int64_t now_ns, std::int64_t in_use_ns) {
  raise(now_ns, in_use_ns);
}

bool AdaptiveLead::look(std::int64_t now_ns, std::int64_t in_use_ns,
                        std::optional<std::int64_t> queued_ns, std::int64_t woke_late_ns) {
  // For a 40 ms lead: under 10 ms queued, or over 20 ms late.
  const bool near_miss = (queued_ns && *queued_ns * 4 < in_use_ns) || woke_late_ns * 2 > in_use_ns;
  if (near_miss) raise(now_ns, in_use_ns);
  return near_miss;
}

}  // namespace zolt
