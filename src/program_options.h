#pragma once
// The few options of the Linux program, read from a copy of its arguments: the arguments
// themselves are left as they are, for the program that the hand-over starts. Reading
// stops at the first argument that is not an option ("+" order), and an option zolt does not
// know is passed over, as it may be meant for that program.

#include <optional>
#include <string>
#include <vector>

namespace zolt {

struct ProgramOptions {
  enum class Action { run, help, version, list_devices, usage_error };
  Action action = Action::run;
  // The ALSA PCM the tones go to; "none" plays nothing (the tones timed in silence).
  std::string device = "default";
  // Whether the device was named with -D/--device, "default" included.
  bool device_named = false;
  // Where the sitting is written as a WAV file; empty: nowhere.
  std::string wav_file;
  // For usage_error: the one line for standard error.
  std::string usage_error;

  // The headless runs' options, as given (headless/headless_request reads their values).
  struct Headless {
    std::optional<std::string> play, tones, range, minutes, band, pulse;
    bool verbose = false;  // -v
    bool render = false;   // --render: written to the WAV file on a virtual time
    // The first argument that is none of zolt's options, where reading it stopped or an
    // option zolt does not know: passed over for the hand-over, an error in a headless run.
    std::string stray;
    bool run_given() const { return play || tones || range; }
    bool any_given() const { return run_given() || minutes || band || pulse || render; }
  };
  Headless headless;
};

// Reads the options of `arguments` (the program's name first, as in argv). help, version
// and list_devices take the first of them given; an option of zolt's without its value,
// or with an empty one (--device=), is a usage_error naming it.
ProgramOptions read_options(const std::vector<std::string>& arguments);

// The text of --help and of --version, each ended by a line end.
std::string usage_text();
std::string version_text();

// The exit status of a usage error, as getopt's programs have it.
constexpr int usage_error_status = 2;

}  // namespace zolt
