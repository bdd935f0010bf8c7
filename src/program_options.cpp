/*
 * Turns the argument list into a ProgramOptions and holds the help and version texts. read_options
 * gives getopt_long a private argv copy and sorts what comes back: zolt's own options fill fields,
 * a missing value ends the reading with a usage error, and an unknown option is noted as stray
 * while the reading goes on. getopt passes its results through the globals optind, optopt and
 * optarg, so they must be used before the next getopt_long call, and two readings cannot overlap.
 */
#include "program_options.h"

#include <getopt.h>

namespace zolt {
namespace {

// The options that have no short form, numbered past every character.
constexpr int wav_option = 0x100;
// The headless runs' options.
constexpr int play_option = 0x110;
constexpr int tones_option = 0x111;
constexpr int range_option = 0x112;
constexpr int minutes_option = 0x113;
constexpr int band_option = 0x114;
constexpr int pulse_option = 0x115;
constexpr int render_option = 0x116;

// The long option of each short one, for the messages.
constexpr option long_options[] = {
    {"help", no_argument, nullptr, 'h'},
    {"version", no_argument, nullptr, 'V'},
    {"device", required_argument, nullptr, 'D'},
    {"list-devices", no_argument, nullptr, 'L'},
    {"wav", required_argument, nullptr, wav_option},
    {"play", required_argument, nullptr, play_option},
    {"tones", required_argument, nullptr, tones_option},
    {"range", required_argument, nullptr, range_option},
    {"minutes", required_argument, nullptr, minutes_option},
    {"band", required_argument, nullptr, band_option},
    {"pulse", required_argument, nullptr, pulse_option},
    {"render", no_argument, nullptr, render_option},
    {"verbose", no_argument, nullptr, 'v'},
    {nullptr, 0, nullptr, 0},
};
// "+": stop at the first argument that is not an option; ":" missing values are told apart
// from unknown options, and getopt prints nothing itself.
constexpr char short_options[] = "+:hVD:Lv";

// Numbers from wav_option up stand for no character, so those options are named by their long form
// alone: wav_option gives "--wav", while 'D' gives "-D/--device".
std::string option_name(int short_name) {
  for (const option& o : long_options) {
    if (o.val == short_name && short_name >= wav_option) return std::string("--") + o.name;
    if (o.val == short_name)
      return "-" + std::string(1, static_cast<char>(short_name)) + "/--" + o.name;
  }
  return "-" + std::string(1, static_cast<char>(short_name));
}

// getopt_long permutes and keeps pointers into what it is given: it gets copies.
class ArgumentCopy {
 public:
  explicit ArgumentCopy(const std::vector<std::string>& arguments) {
    for (const std::string& argument : arguments) {
      texts_.emplace_back(argument.begin(), argument.end());
      texts_.back().push_back('\0');
    }
    // The pointers are taken in a second pass, when each text has its closing NUL, because
    // push_back may move a text's bytes.
    for (std::vector<char>& text : texts_) pointers_.push_back(text.data());
    // argv ends with a null pointer, which count() leaves out: zolt -v makes three pointers and a
    // count of 2.
    pointers_.push_back(nullptr);
  }
  int count() const { return static_cast<int>(pointers_.size()) - 1; }
  char** data() { return pointers_.data(); }

 private:
  std::vector<std::vector<char>> texts_;
  // These point into texts_, so a copied ArgumentCopy would still refer to the texts of its
  // source; pass it by reference.
  std::vector<char*> pointers_;
};

// Only the default action is replaced, so the first request wins: -V -h shows the version.
void take_action(ProgramOptions& options, ProgramOptions::Action action) {
  if (options.action == ProgramOptions::Action::run) options.action = action;
}

// The option `short_name` was given without its value, or with an empty one.
ProgramOptions needs_a_value(ProgramOptions& options, int short_name) {
  // Set directly rather than through take_action, so that a missing value overrides an earlier -h
  // or -V.
  options.action = ProgramOptions::Action::usage_error;
  options.usage_error = "zolt: " + option_name(short_name) + " needs a value; see zolt --help";
  return options;
}

// The headless runs' options: false for any other.
bool take_headless_option(ProgramOptions::Headless& headless, int found, const char* value) {
  std::optional<std::string>* slot = nullptr;
  switch (found) {
    case 'v':
      headless.verbose = true;
      return true;
    case render_option:
      headless.render = true;
      return true;
    case play_option:
      slot = &headless.play;
      break;
    case tones_option:
      slot = &headless.tones;
      break;
    case range_option:
      slot = &headless.range;
      break;
    case minutes_option:
      slot = &headless.minutes;
      break;
    case band_option:
      slot = &headless.band;
      break;
    case pulse_option:
      slot = &headless.pulse;
      break;
    default:
      return false;
  }
  *slot = value;
  return true;
}

// An option zolt does not know, as it was written: "-x", or the long one as given.
std::string unknown_option(ArgumentCopy& copy) {
  // getopt_long sets optopt to the character of an unknown short option, and to 0 for an unknown
  // long one. By then it has stepped past the long one, which therefore stands at optind - 1.
  if (optopt != 0) return "-" + std::string(1, static_cast<char>(optopt));
  return copy.data()[optind - 1];
}

}  // namespace

ProgramOptions read_options(const std::vector<std::string>& arguments) {
  ProgramOptions options;
  ArgumentCopy copy(arguments);
  if (copy.count() < 2) return options;
  // 0 starts glibc's getopt afresh, with nothing remembered from an earlier reading.
  optind = 0;
  opterr = 0;
  for (;;) {
    const int found = getopt_long(copy.count(), copy.data(), short_options, long_options, nullptr);
    if (found == -1) break;
    switch (found) {
      case 'h':
        take_action(options, ProgramOptions::Action::help);
        break;
      case 'V':
        take_action(options, ProgramOptions::Action::version);
        break;
      case 'L':
        take_action(options, ProgramOptions::Action::list_devices);
        break;
      case 'D':
        if (*optarg == '\0') return needs_a_value(options, found);
        // optarg points into copy, which ends with this function; assigning it to a string keeps
        // the text.
        options.device = optarg;
        options.device_named = true;
        break;
      case wav_option:
        if (*optarg == '\0') return needs_a_value(options, found);
        options.wav_file = optarg;
        break;
      case ':':
        // found is only the ':' here, and the option itself is in optopt: a final --wav without
        // its file leaves wav_option there, so the message names --wav.
        return needs_a_value(options, optopt);
      default:
        // An unknown option arrives as '?', which take_headless_option refuses; just the first one
        // is kept as the stray.
        if (take_headless_option(options.headless, found, optarg)) break;
        // Not one of zolt's: it is left for the program the hand-over starts.
        if (options.headless.stray.empty()) options.headless.stray = unknown_option(copy);
        break;
    }
  }
  // optind is now the index of the first argument left unread. For zolt -v song it is 2, and song
  // becomes the stray; an unknown option met earlier keeps its place.
  if (optind < copy.count() && options.headless.stray.empty())
    options.headless.stray = copy.data()[optind];
  return options;
}

// The defaults, limits and statuses quoted here are typed by hand, so a change to long_options, to
// the pulsed run's 500 and 999 or to usage_error_status has to be repeated in this text.
std::string usage_text() {
  return "Usage: zolt [OPTION]... [ARGUMENT]...\n"
         "Plays square-wave tones of chosen frequencies, worked from a numbered menu on an\n"
         "80x25 text screen. Stored sets are the files NAME.ZLT in the current folder.\n"
         "\n"
         "  -D, --device=NAME    play through the ALSA device NAME (default: default);\n"
         "                       none plays nothing and times the tones in silence\n"
         "  -L, --list-devices   list the ALSA devices and their descriptions\n"
         "      --wav=FILE       write the sitting into FILE as the tones were timed (WAV,\n"
         "                       48 kHz, 16-bit mono), from the first tone to the last\n"
         "  -h, --help           show this text and end\n"
         "  -V, --version        show the version and end\n"
         "\n"
         "Headless runs (see zolt(1)): --play=NAME --tones=F:S[,F:S...] --range=BEGIN:END\n"
         "  [:STEP:SECONDS[:DELAY]], with --minutes=M (default 0) --band=PCT (default 0)\n"
         "  --pulse=MS (0: 500, up to 999) -v, --verbose --render (--wav, no waiting);\n"
         "  status 0, 1 (unreadable set, run-time error), 2, or killed by SIGINT/SIGTERM.\n"
         "\n"
         "Options are read up to the first argument that is not an option; every argument,\n"
         "options included, goes unchanged to the program C.EXE that the menu's hidden\n"
         "answer 88 hands over to. ALSA_CARD and ~/.asoundrc choose ALSA's default device.\n"
         "Exit status: 0 at quit, at the end of redirected input and after --help, -V, -L;\n"
         "1 after an error's report, or when the program cannot start (a terminal, a -D\n"
         "device or a --wav FILE it cannot use); 2 for a usage error; 130 after Ctrl+C at\n"
         "a question; C.EXE's own after the hand-over (255 when it failed).\n";
}

std::string version_text() {
  return "zolt " ZOLT_VERSION "\n";
}

}  // namespace zolt
