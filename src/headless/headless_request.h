#pragma once
// What a headless run is asked to do, read from the options' values with the program's
// own number rules (a value is read as the answer to a numeric question is) and taken
// with the meanings the run's questions give the answers. A value that a question would
// refuse or ask again is a usage error, as are options that do not fit together.

#include <stdexcept>
#include <string>
#include <vector>

#include "program/frequency_list.h"
#include "program_options.h"

namespace zolt {

// A usage error of a headless run: what() is the one line for standard error, naming
// the option.
class HeadlessUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct HeadlessRequest {
  enum class Run { stored_set, typed_list, range_sweep };
  Run run = Run::typed_list;
  // A stored set: the name as the set menu takes it, upper-cased, the extension added.
  std::string set_name;
  // A typed list: the entries as manual entry takes them (a duration of 0 is 1 s).
  std::vector<FrequencyEntry> tones;
  // The answers as given, to be taken by the run's own rules (0 where not given).
  float minutes = 0;
  float band = 0;
  bool pulsed = false;
  float pulse_milliseconds = 0;
  // A range sweep: STEP 0 (or BEGIN:END alone) is the continuous sweep.
  float sweep_begin = 0;
  float sweep_end = 0;
  float sweep_step = 0;
  float step_seconds = 0;
  float delay_seconds = 0;
  bool verbose = false;
  // Written to the WAV file on a virtual time, with nothing played (needs the file).
  bool render = false;
};

// The request of `options`, whose headless run is given (run_given()); throws
// HeadlessUsageError.
HeadlessRequest read_headless_request(const ProgramOptions& options);

// The usage error of options with no headless run, "" when there is none: a run's
// modifier (--render among them) given without a run, or the WAV file on standard output.
std::string modifier_without_run(const ProgramOptions& options);

}  // namespace zolt
