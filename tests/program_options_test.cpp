#include "program_options.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zolt {
namespace {

using Action = ProgramOptions::Action;

struct OptionsCase {
  std::vector<std::string> arguments;  // without the program's name
  Action action;
  std::string device = "default";
  std::string usage_error = "";
  std::string wav_file = "";
};

const OptionsCase cases[] = {
    {{}, Action::run},
    {{"-h"}, Action::help},
    {{"--help"}, Action::help},
    {{"-V"}, Action::version},
    {{"--version"}, Action::version},
    {{"-L"}, Action::list_devices},
    {{"--list-devices"}, Action::list_devices},
    {{"--list"}, Action::list_devices},  // a long option is known by its start
    {{"-D", "hw:1,0"}, Action::run, "hw:1,0"},
    {{"-Dplughw:0"}, Action::run, "plughw:0"},
    {{"--device", "none"}, Action::run, "none"},
    {{"--device=file:'/tmp/a.wav',wav"}, Action::run, "file:'/tmp/a.wav',wav"},
    {{"-D", "null", "-D", "pulse"}, Action::run, "pulse"},
    {{"-L", "-D", "null"}, Action::list_devices, "null"},
    // The first of help, version and the list wins.
    {{"-V", "-h"}, Action::version},
    {{"-h", "-V", "-L"}, Action::help},
    {{"--wav", "sitting.wav"}, Action::run, "default", "", "sitting.wav"},
    {{"--wav=s.wav", "-D", "none"}, Action::run, "none", "", "s.wav"},
    {{"-D", "none", "--wav", "-x.wav"}, Action::run, "none", "", "-x.wav"},
    // zolt's own option without its value, wherever it stands among the options.
    {{"-D"}, Action::usage_error, "default", "zolt: -D/--device needs a value; see zolt --help"},
    {{"--device"},
     Action::usage_error,
     "default",
     "zolt: -D/--device needs a value; see zolt --help"},
    {{"-L", "-D"},
     Action::usage_error,
     "default",
     "zolt: -D/--device needs a value; see zolt --help"},
    {{"--wav"}, Action::usage_error, "default", "zolt: --wav needs a value; see zolt --help"},
    {{"-D", "none", "--wav"},
     Action::usage_error,
     "none",
     "zolt: --wav needs a value; see zolt --help"},
    // An empty value is none: the device would fail later, the recording go nowhere.
    {{"--device="},
     Action::usage_error,
     "default",
     "zolt: -D/--device needs a value; see zolt --help"},
    {{"-D", ""},
     Action::usage_error,
     "default",
     "zolt: -D/--device needs a value; see zolt --help"},
    {{"--wav="}, Action::usage_error, "default", "zolt: --wav needs a value; see zolt --help"},
    {{"--wav", "", "-D", "null"},
     Action::usage_error,
     "default",
     "zolt: --wav needs a value; see zolt --help"},
    // Options zolt does not know are passed over, for the program the hand-over starts.
    {{"-x"}, Action::run},
    {{"--frobnicate=3"}, Action::run},
    {{"-x", "-V"}, Action::version},
    {{"-qD", "null"}, Action::run, "null"},
    // Reading stops at the first argument that is no option, and at "--".
    {{"c-argument", "--help"}, Action::run},
    {{"-D", "null", "set", "-V"}, Action::run, "null"},
    {{"--", "-h"}, Action::run},
};

TEST(ProgramOptions, ReadAsTheTableSays) {
  for (const OptionsCase& c : cases) {
    std::vector<std::string> arguments{"zolt"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    std::string shown;
    for (const std::string& a : c.arguments) shown += " " + a;
    SCOPED_TRACE("zolt" + shown);
    const ProgramOptions options = read_options(arguments);
    EXPECT_EQ(options.action, c.action);
    EXPECT_EQ(options.device, c.device);
    EXPECT_EQ(options.usage_error, c.usage_error);
    EXPECT_EQ(options.wav_file, c.wav_file);
  }
}

// A device named, even as the default, is opened before the program starts; none is
// not a device.
TEST(ProgramOptions, KnowsWhetherTheDeviceWasNamed) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"zolt"}, false},
      {{"zolt", "-D", "default"}, true},
      {{"zolt", "--device=hw:7,0"}, true},
      {{"zolt", "--wav", "a.wav"}, false},
      {{"zolt", "set", "-D", "null"}, false},
  };
  for (const auto& [arguments, named] : cases) {
    EXPECT_EQ(read_options(arguments).device_named, named) << arguments.back();
  }
}

TEST(ProgramOptions, HelpNamesEveryOptionAndVersionIsTheProjects) {
  const std::string usage = usage_text();
  for (const char* option :
       {"-D, --device=NAME", "-L, --list-devices", "--wav=FILE", "-h, --help", "-V, --version",
        "ALSA_CARD", "C.EXE", "--play=NAME", "--tones=F:S", "--range=BEGIN:END", "--minutes=M",
        "--band=PCT", "--pulse=MS", "-v, --verbose", "first argument that is not an option",
        "130 after Ctrl+C", "(255", "--render"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
  // It fits a terminal's screen of 25 rows, the shell's prompt after it.
  EXPECT_LE(std::count(usage.begin(), usage.end(), '\n'), 24);
  EXPECT_EQ(usage.back(), '\n');
  EXPECT_EQ(version_text(), std::string("zolt ") + ZOLT_VERSION + "\n");
}

}  // namespace
}  // namespace zolt
