#include "support/heard_against_log.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "sound/timeline/tone_rules.h"

namespace zolt::testing {
namespace {

constexpr double model_rate = 48000.0;
// The measure's rule for one pitch (see tone_measure): half-periods within this many
// samples plus this share of the longer one are not told apart.
constexpr double same_pitch_samples = 1.5;
constexpr double same_pitch_share = 0.002;
// A heard piece belongs to a group when its pitch lies in the group's range, widened by
// this share: the measure's pitch is good to a few parts per million on a steady tone,
// and two single tones 2 Hz apart at 1 kHz must still be told apart.
constexpr double pitch_share = 2e-4;
// Paired one to one, a piece is only to be near its group's pitch.
constexpr double coarse_pitch_share = 0.01;
// A silence between two pieces shorter than this is none (the measure finds none so short).
constexpr double least_silence_seconds = 0.0001;
// Jumps are looked for this far inside a group's sound, away from the edges' ringing.
constexpr double jump_margin_seconds = 0.002;
// Two half-periods of a steady wave agree to far better than this (band-limited edges,
// found on a cubic: to a hundredth of a sample), and one that the wave jumped in is off
// by more than the other (samples).
constexpr double steady_samples = 0.05;
constexpr double jump_samples = 0.5;

double heard_hz(int frequency) {
  return heard_pitch_hz(pitch_divisor(static_cast<std::int16_t>(frequency)));
}

bool told_apart(int a, int b, int rate_hz) {
  const double ha = rate_hz / (2 * heard_hz(a)), hb = rate_hz / (2 * heard_hz(b));
  return std::abs(ha - hb) > same_pitch_samples + same_pitch_share * std::max(ha, hb);
}

// Tone i's length on the model's timeline: silence_tones (the abort key, a run's end)
// cuts a tone sounding then where M was, M running with the clock since the last
// queueing before it.
double logged_length_seconds(const SessionLog& log, std::size_t i) {
  const LoggedTone& t = log.tones[i];
  const double start = t.starts_run ? std::floor(t.at) : t.previous_end;
  const double end = start + t.length_seconds() * model_rate;
  double cut = end;
  for (const std::int64_t s : log.silences_ns) {
    if (s < t.at_ns) continue;
    const LoggedTone* before = &t;
    for (std::size_t k = i; k < log.tones.size() && log.tones[k].at_ns <= s; ++k)
      before = &log.tones[k];
    const double m = before->at + static_cast<double>(s - before->at_ns) * model_rate / 1e9;
    if (m > start && m < end) cut = std::min(cut, m);
    break;
  }
  return (cut - start) / model_rate;
}

}  // namespace

std::vector<HeardGroup> group_logged_tones(const SessionLog& log, int rate_hz) {
  std::vector<HeardGroup> groups;
  for (std::size_t i = 0; i < log.tones.size(); ++i) {
    const LoggedTone& t = log.tones[i];
    const bool joins = i > 0 && t.gap_seconds() == 0 &&
                       !told_apart(groups.back().first_frequency, t.frequency, rate_hz);
    if (!joins) {
      HeardGroup g;
      g.first_tone = i;
      g.first_frequency = t.frequency;
      g.logged_gap_seconds = i == 0 ? 0 : t.gap_seconds();
      g.expected_frequency_hz = heard_hz(t.frequency);
      groups.push_back(g);
    }
    HeardGroup& g = groups.back();
    ++g.tone_count;
    g.last_frequency = t.frequency;
    g.logged_seconds += logged_length_seconds(log, i);
  }
  return groups;
}

namespace {

bool in_range(const HeardGroup& g, double hz, double share) {
  const double a = heard_hz(g.first_frequency), b = heard_hz(g.last_frequency);
  return hz >= std::min(a, b) * (1 - share) && hz <= std::max(a, b) * (1 + share);
}

std::string describe_piece(const MeasuredTone& t) {
  char text[120];
  std::snprintf(text, sizeof text, "%.2f Hz at %.4f s for %.2f ms", t.frequency_hz, t.start_seconds,
                t.length_seconds * 1000);
  return text;
}

// Fills in what was heard of each group from its pieces heard[first..last).
void fill_heard(std::vector<HeardGroup>& groups, std::size_t gi,
                const std::vector<MeasuredTone>& heard, std::size_t first, std::size_t last) {
  HeardGroup& g = groups[gi];
  const MeasuredTone& a = heard[first];
  const MeasuredTone& z = heard[last - 1];
  g.pieces = last - first;
  g.start_seconds = a.start_seconds;
  g.frequency_hz = a.frequency_hz;
  for (std::size_t k = first; k < last; ++k) g.sound_seconds += heard[k].length_seconds;
  g.silence_inside_seconds = z.start_seconds + z.length_seconds - a.start_seconds - g.sound_seconds;
  if (first > 0) {
    const MeasuredTone& before = heard[first - 1];
    g.heard_gap_seconds = a.start_seconds - before.start_seconds - before.length_seconds;
  }
}

// As many pieces as groups, each near its group's pitch: one each. Short tones cut or
// heard late are measured too coarsely to be told from their neighbours in a sweep.
bool pair_one_each(std::vector<HeardGroup>& groups, const std::vector<MeasuredTone>& heard,
                   std::vector<std::pair<std::size_t, std::size_t>>& spans) {
  if (heard.size() != groups.size()) return false;
  for (std::size_t i = 0; i < heard.size(); ++i)
    if (!in_range(groups[i], heard[i].frequency_hz, coarse_pitch_share)) return false;
  for (std::size_t i = 0; i < heard.size(); ++i) {
    fill_heard(groups, i, heard, i, i + 1);
    spans.emplace_back(i, i + 1);
  }
  return true;
}

// Pairs the heard pieces with the groups in order, by pitch; "" when every piece and
// group paired. `spans` gets each group's pieces (first, one past the last).
std::string pair_pieces(std::vector<HeardGroup>& groups, const std::vector<MeasuredTone>& heard,
                        std::vector<std::pair<std::size_t, std::size_t>>& spans) {
  if (pair_one_each(groups, heard, spans)) return "";
  std::size_t next = 0;
  for (std::size_t gi = 0; gi < groups.size(); ++gi) {
    const HeardGroup& g = groups[gi];
    const std::size_t first = next;
    while (next < heard.size() && in_range(g, heard[next].frequency_hz, pitch_share)) ++next;
    spans.emplace_back(first, next);
    if (first == next) {
      return "tone " + std::to_string(g.first_tone) + " (" + std::to_string(g.first_frequency) +
             " Hz) was not heard where it was due; the next sound heard: " +
             (next < heard.size() ? describe_piece(heard[next]) : "none");
    }
    fill_heard(groups, gi, heard, first, next);
  }
  if (next < heard.size())
    return std::to_string(heard.size() - next) + " sounds heard after the last tone, the first " +
           describe_piece(heard[next]);
  return "";
}

// Jumps inside each group's sound, where no silence lies between its pieces.
std::vector<WaveJump> find_jumps(const std::vector<float>& samples, int rate_hz,
                                 const std::vector<MeasuredTone>& heard,
                                 const std::vector<std::pair<std::size_t, std::size_t>>& spans) {
  std::vector<WaveJump> jumps;
  const std::vector<double> c = zero_crossings(samples);
  const double margin = jump_margin_seconds * rate_hz;
  // The group's ends are plain copies, not a structured binding: clang 14 cannot capture
  // one in the lambda below.
  for (const std::pair<std::size_t, std::size_t>& span : spans) {
    const std::size_t first = span.first;
    const std::size_t last = span.second;
    if (first == last) continue;
    const double from = heard[first].start_seconds * rate_hz + margin;
    const double to =
        (heard[last - 1].start_seconds + heard[last - 1].length_seconds) * rate_hz - margin;
    const auto silent_within = [&](double a, double b) {
      for (std::size_t k = first + 1; k < last; ++k) {
        const double quiet_from = (heard[k - 1].start_seconds + heard[k - 1].length_seconds);
        const double quiet_to = heard[k].start_seconds;
        if (quiet_to - quiet_from > least_silence_seconds && quiet_from * rate_hz < b &&
            quiet_to * rate_hz > a)
          return true;
      }
      return false;
    };
    const auto start = std::lower_bound(c.begin(), c.end(), from) - c.begin();
    for (auto i = static_cast<std::size_t>(std::max<std::ptrdiff_t>(start, 1)); i + 2 < c.size();
         ++i) {
      if (c[i + 2] > to) break;
      if (c[i - 1] < from || silent_within(c[i - 1], c[i + 2])) continue;
      const double before = c[i] - c[i - 1], odd = c[i + 1] - c[i], after = c[i + 2] - c[i + 1];
      if (std::abs(before - after) < steady_samples &&
          std::abs(odd - (before + after) / 2) > jump_samples)
        jumps.push_back({c[i] / rate_hz, odd, (before + after) / 2});
    }
  }
  return jumps;
}

}  // namespace

double HeardAgainstLog::worst_length_error_seconds() const {
  double worst = 0;
  for (const HeardGroup& g : groups)
    if (g.pieces > 0) worst = std::max(worst, std::abs(g.length_error_seconds()));
  return worst;
}

double HeardAgainstLog::worst_join_silence_seconds() const {
  double worst = 0;
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].pieces > 0 && groups[i].logged_gap_seconds == 0)
      worst = std::max(worst, std::abs(groups[i].heard_gap_seconds));
  return worst;
}

double HeardAgainstLog::worst_gap_error_seconds() const {
  double worst = 0;
  for (std::size_t i = 1; i < groups.size(); ++i)
    if (groups[i].pieces > 0 && groups[i].logged_gap_seconds > 0)
      worst = std::max(worst, std::abs(groups[i].gap_error_seconds()));
  return worst;
}

double HeardAgainstLog::silence_inside_seconds() const {
  double sum = 0;
  for (const HeardGroup& g : groups) sum += g.silence_inside_seconds;
  return sum;
}

std::string HeardAgainstLog::table() const {
  std::string text;
  char line[300];
  for (const HeardGroup& g : groups) {
    std::snprintf(line, sizeof line,
                  "tones %zu..%zu (%d..%d Hz): in M %.2f ms long, %.2f ms after the last | ",
                  g.first_tone, g.first_tone + g.tone_count - 1, g.first_frequency,
                  g.last_frequency, g.logged_seconds * 1000, g.logged_gap_seconds * 1000);
    text += line;
    if (g.pieces == 0) {
      text += "not heard\n";
      continue;
    }
    std::snprintf(line, sizeof line,
                  "heard at %.4f s, %.2f Hz, in %zu piece(s), sound %.2f ms (%+.2f), silence "
                  "inside %.2f ms, %.2f ms after the last (%+.2f)\n",
                  g.start_seconds, g.frequency_hz, g.pieces, g.sound_seconds * 1000,
                  g.length_error_seconds() * 1000, g.silence_inside_seconds * 1000,
                  g.heard_gap_seconds * 1000, g.gap_error_seconds() * 1000);
    text += line;
  }
  for (const WaveJump& j : jumps) {
    std::snprintf(line, sizeof line,
                  "jump in the wave at %.4f s: a half-period of %.2f samples in a wave of %.2f\n",
                  j.at_seconds, j.half_period, j.steady_half_period);
    text += line;
  }
  if (!paired.empty()) text += "not paired: " + paired + "\n";
  std::snprintf(line, sizeof line,
                "M against the clock between queueings: worst %.2f ms (tone %zu)\n",
                worst_model_drift_seconds * 1000, worst_model_drift_tone);
  text += line;
  return text;
}

namespace {

// A group of joined tones whose pitches the measure cannot tell apart (a band's 1-cycle
// steps) is one sound whose half-periods creep: the measure trims such a sound's ends by
// a few half-periods. Its extent is read off the wave instead: from the first to the
// last sample above half the level, near the piece the measure found.
void extent_from_wave(HeardGroup& g, const std::vector<float>& samples, int rate_hz) {
  if (g.tone_count < 2 || g.pieces != 1 || samples.empty()) return;
  const double level = square_level(samples);
  // The sound reaches as far as the wave is loud with no silence in between: silence is
  // the wave below a quarter of the level for 0.2 ms (as the measure has it).
  const auto quiet_run = static_cast<std::size_t>(0.0002 * rate_hz);
  const auto loud = [&](std::size_t i) { return std::abs(samples[i]) > level / 4; };
  const auto reach = [&](std::size_t from, int step) {
    std::size_t last_loud = from, quiet = 0;
    for (std::size_t i = from; i < samples.size() && quiet < quiet_run;
         i = static_cast<std::size_t>(static_cast<long long>(i) + step)) {
      if (loud(i)) {
        last_loud = i;
        quiet = 0;
      } else {
        ++quiet;
      }
      if (i == 0 && step < 0) break;
    }
    return last_loud;
  };
  const auto inside_from = static_cast<std::size_t>(g.start_seconds * rate_hz) + 1;
  const auto inside_to = std::min(
      samples.size() - 1, static_cast<std::size_t>((g.start_seconds + g.sound_seconds) * rate_hz));
  if (inside_from >= inside_to) return;
  const std::size_t first = reach(inside_from, -1);
  const std::size_t last = reach(inside_to, +1);
  const double before = g.start_seconds;
  g.start_seconds = static_cast<double>(first) / rate_hz;
  g.sound_seconds = static_cast<double>(last + 1 - first) / rate_hz;
  g.heard_gap_seconds -= before - g.start_seconds;
}

}  // namespace

HeardAgainstLog compare_heard_with_log(const std::vector<float>& samples, int rate_hz,
                                       const SessionLog& log) {
  HeardAgainstLog result;
  result.heard = measure_tones(samples, rate_hz);
  result.groups = group_logged_tones(log, rate_hz);
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  result.paired = pair_pieces(result.groups, result.heard, spans);
  result.jumps = find_jumps(samples, rate_hz, result.heard, spans);
  for (HeardGroup& g : result.groups) extent_from_wave(g, samples, rate_hz);
  for (std::size_t i = 1; i < log.tones.size(); ++i) {
    const LoggedTone& a = log.tones[i - 1];
    const LoggedTone& b = log.tones[i];
    const double drift = (b.at - a.at) / model_rate - static_cast<double>(b.at_ns - a.at_ns) / 1e9;
    if (std::abs(drift) > std::abs(result.worst_model_drift_seconds)) {
      result.worst_model_drift_seconds = drift;
      result.worst_model_drift_tone = i;
    }
  }
  return result;
}

}  // namespace zolt::testing
