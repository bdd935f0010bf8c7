#pragma once
// A recording put beside the program's own timeline (the session probe's log): what was
// heard of each tone, and of the silence before it, against what the model's time M says.
//
// Tones that join without a gap and whose pitches the measure cannot tell apart (a
// continuous sweep's 1-cycle steps, a band run's) are heard as one sound: they are
// compared as one group, its length the sum of theirs. A group may be heard in pieces:
// split by silence (the sound stopped and came back, late: the server ran dry or the
// program wrote late) or by a jump in the wave (sound skipped: the wave goes on from
// another point, with no silence). The recording's own time base is used only between
// two sounds heard, so the latency of a running stream cancels; where the first group
// is heard is free (a stream's start-up shifts the whole stream).
//
//   const HeardAgainstLog heard = compare_heard_with_log(samples, 48000, log);
//   if (!heard.paired.empty()) ... heard.paired says why they could not be paired
//   ... heard.groups[i].length_error_seconds, .gap_error_seconds, heard.jumps ...
//   std::puts(heard.table().c_str());

#include <cstddef>
#include <string>
#include <vector>

#include "support/session_log.h"
#include "support/tone_measure.h"

namespace zolt::testing {

// A half-period of a steady wave that fits neither the one before nor the one after,
// which agree with each other: the wave jumped (sound was skipped).
struct WaveJump {
  double at_seconds = 0;          // where in the recording
  double half_period = 0;         // the odd half-period (samples)
  double steady_half_period = 0;  // its neighbours' (samples)
};

// One group of logged tones and what was heard of it.
struct HeardGroup {
  std::size_t first_tone = 0, tone_count = 0;  // into the log's tones
  int first_frequency = 0, last_frequency = 0;
  double logged_seconds = 0;      // the tones' exact lengths, summed
  double logged_gap_seconds = 0;  // the silence before it in M (0: it joins)
  // Heard (empty when it was not):
  std::size_t pieces = 0;
  double start_seconds = 0;           // into the recording
  double sound_seconds = 0;           // the pieces' lengths, summed
  double silence_inside_seconds = 0;  // silence between its pieces
  double heard_gap_seconds = 0;       // silence before it (not for the first group)
  double frequency_hz = 0;            // the first piece's pitch
  double expected_frequency_hz = 0;   // its first tone's (single tones: the one to meet)

  double length_error_seconds() const { return sound_seconds - logged_seconds; }
  double gap_error_seconds() const { return heard_gap_seconds - logged_gap_seconds; }
};

struct HeardAgainstLog {
  std::vector<HeardGroup> groups;
  std::vector<WaveJump> jumps;
  std::vector<MeasuredTone> heard;  // every piece measured, in order
  // Why the heard pieces could not be paired with the logged groups ("" when they were).
  std::string paired;
  // M against the monotonic clock between two queueings, worst over the tones (M ahead
  // of the clock: positive), seconds. M stands still only while a device is opening.
  double worst_model_drift_seconds = 0;
  std::size_t worst_model_drift_tone = 0;

  // The worst of each, over the groups after the first for the gaps.
  double worst_length_error_seconds() const;
  double worst_join_silence_seconds() const;  // silence heard where M has none
  double worst_gap_error_seconds() const;     // silences that M has
  double silence_inside_seconds() const;      // summed over the groups
  // Groups and jumps as text lines, for a failure's message or a benchmark's log.
  std::string table() const;
};

// The logged tones in the groups they are heard in (nothing heard filled in yet).
std::vector<HeardGroup> group_logged_tones(const SessionLog& log, int rate_hz);

HeardAgainstLog compare_heard_with_log(const std::vector<float>& samples, int rate_hz,
                                       const SessionLog& log);

}  // namespace zolt::testing
