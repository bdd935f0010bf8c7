/*
 * Turns the option texts of a headless run into a HeadlessRequest. Combinations of options are
 * checked first, then the texts of the given options are read one after another, and the first
 * problem found ends the reading with a HeadlessUsageError, so a caller gets either a complete
 * request or none. modifier_without_run covers the opposite case, options that make sense only
 * with a run when none was given, and returns its message instead of throwing.
 */
#include "headless/headless_request.h"

#include <string_view>

#include "console/number_parse.h"
#include "runs/manual_entry.h"
#include "runs/pulsed_run.h"
#include "runs/range_sweep.h"
#include "sets/set_file.h"
#include "sets/upper_case.h"
#include "sound/recording/wav_file.h"

namespace zolt {
namespace {

// The set menu asks again for a longer name.
constexpr std::size_t longest_set_name = 8;

// Callers go on after a failed check as if the value were good, so this must not return.
[[noreturn]] void refuse(std::string_view option, const std::string& why) {
  throw HeadlessUsageError("zolt: --" + std::string(option) + ": " + why + "; see zolt --help");
}

// `text` read as the answer to a numeric question: blanks around it, an empty text 0.
float number_of(std::string_view option, std::string_view text) {
  const NumberAnswer answer = parse_number_answer(text);
  if (answer.status == AnswerStatus::overflow)
    refuse(option, "\"" + std::string(text) + "\" is too large");
  if (answer.status != AnswerStatus::ok)
    refuse(option, "\"" + std::string(text) + "\" is not a number");
  return answer.value;
}

// Empty parts are kept: "a,,b" gives three parts and an empty text gives one, so a stray comma in
// a list shows up as a bad pair. The parts are views into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// The limit applies to the name as typed, before the extension is added; upper-casing makes the
// typed case irrelevant.
void read_set_name(HeadlessRequest& request, const std::string& name) {
  if (name.size() > longest_set_name)
    refuse("play", "\"" + name + "\" is longer than a set's name of 8 characters");
  request.run = HeadlessRequest::Run::stored_set;
  request.set_name = upper_case(name) + std::string(set_extension);
}

void read_tones(HeadlessRequest& request, const std::string& text) {
  request.run = HeadlessRequest::Run::typed_list;
  // "440:2,880:1" gives two entries in the order typed. The frequency is checked before the list's
  // size, and both before the seconds are read.
  for (const std::string_view pair : split(text, ',')) {
    const std::vector<std::string_view> values = split(pair, ':');
    if (values.size() != 2)
      refuse("tones", "\"" + std::string(pair) + "\" is not FREQUENCY:SECONDS");
    const float frequency = number_of("tones", values[0]);
    if (!is_new_entry(frequency))
      refuse("tones",
             "\"" + std::string(values[0]) + "\" is no frequency of a list (37 or more, not 9)");
    // Checked before the push, so a list of exactly max_entries tones is accepted and the next
    // tone is refused.
    if (request.tones.size() >= static_cast<std::size_t>(FrequencyList::max_entries))
      refuse("tones",
             "a list holds " + std::to_string(FrequencyList::max_entries) + " tones at most");
    request.tones.push_back({frequency, entry_duration(number_of("tones", values[1]))});
  }
}

void read_range(HeadlessRequest& request, const std::string& text) {
  request.run = HeadlessRequest::Run::range_sweep;
  const std::vector<std::string_view> values = split(text, ':');
  // Three values are refused because a step needs its seconds as well; only the delay can be left
  // out on its own.
  if (values.size() != 2 && values.size() != 4 && values.size() != 5)
    refuse("range", "\"" + text + "\" is not BEGIN:END or BEGIN:END:STEP:SECONDS[:DELAY]");
  request.sweep_begin = number_of("range", values[0]);
  if (!is_sweep_begin(request.sweep_begin))
    refuse("range", "the beginning \"" + std::string(values[0]) + "\" is below 37");
  request.sweep_end = number_of("range", values[1]);
  if (!is_sweep_end(request.sweep_end))
    refuse("range", "the end \"" + std::string(values[1]) + "\" is outside 0 to 32767");
  // The short form leaves step, seconds and delay at the values a new HeadlessRequest starts with.
  if (values.size() == 2) return;
  request.sweep_step = number_of("range", values[2]);
  request.step_seconds = number_of("range", values[3]);
  if (values.size() == 5) request.delay_seconds = number_of("range", values[4]);
}

// The order decides which message a command line with several mistakes gets; a stray argument is
// reported last. What passes has at most one run, and a band only without a sweep and without
// pulses.
void check_combinations(const ProgramOptions& options) {
  const ProgramOptions::Headless& h = options.headless;
  const int runs = (h.play ? 1 : 0) + (h.tones ? 1 : 0) + (h.range ? 1 : 0);
  if (runs > 1)
    throw HeadlessUsageError(
        "zolt: --play, --tones and --range: one run at a time; see zolt --help");
  if (h.band && h.range) refuse("band", "a range sweep has no band");
  if (h.band && h.pulse) refuse("band", "a pulsed run has no band");
  if (h.pulse && h.range) refuse("pulse", "a range sweep has no pulses");
  if (h.render && options.wav_file.empty())
    refuse("render", "a render plays nothing: it needs --wav=FILE");
  if (!h.stray.empty())
    throw HeadlessUsageError("zolt: " + h.stray + ": not an option of zolt's; see zolt --help");
}

}  // namespace

HeadlessRequest read_headless_request(const ProgramOptions& options) {
  const ProgramOptions::Headless& h = options.headless;
  // Comes before any text is read, so a forbidden combination is reported ahead of a bad number,
  // and at most one of the three run readers below sets request.run.
  check_combinations(options);
  HeadlessRequest request;
  request.verbose = h.verbose;
  request.render = h.render;
  if (h.play) read_set_name(request, *h.play);
  if (h.tones) read_tones(request, *h.tones);
  if (h.range) read_range(request, *h.range);
  // An option that was not given leaves its field at the request's own default, which is not the
  // same as an empty text, read as 0.
  if (h.minutes) request.minutes = number_of("minutes", *h.minutes);
  if (h.band) request.band = number_of("band", *h.band);
  if (h.pulse) {
    request.pulsed = true;
    request.pulse_milliseconds = number_of("pulse", *h.pulse);
    if (!is_pulse_length(request.pulse_milliseconds))
      refuse("pulse", "\"" + *h.pulse + "\" is above 999 milliseconds");
  }
  return request;
}

// Returns the message for the first option found that needs a run, or an empty text when a run was
// given or nothing is amiss. A --wav that names a file passes without a run.
std::string modifier_without_run(const ProgramOptions& options) {
  const ProgramOptions::Headless& h = options.headless;
  if (h.run_given()) return "";
  // Standard output is the screen's.
  if (options.wav_file == wav_standard_output)
    return "zolt: --wav=-: only a headless run writes to standard output; see zolt --help";
  // has_value() makes the first three pairs the same type as render's plain bool, which the braced
  // list needs. The table's order decides which option is named when several are given.
  for (const auto& [name, given] :
       {std::pair{"minutes", h.minutes.has_value()}, std::pair{"band", h.band.has_value()},
        std::pair{"pulse", h.pulse.has_value()}, std::pair{"render", h.render}}) {
    if (given)
      return std::string("zolt: --") + name +
             " needs a run: --play, --tones or --range; see zolt --help";
  }
  return "";
}

}  // namespace zolt
