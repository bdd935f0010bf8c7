// zolt: a text-mode tone generator. Reads its few options, then runs the program on the
// terminal from its top until it ends; every argument goes on unchanged to the program
// the hand-over starts.

#include <cstdio>
#include <string>
#include <vector>

#include "headless/headless_run.h"
#include "program_assembly.h"
#include "program_options.h"
#include "sound/device/pcm_device_list.h"

int main(int argc, char** argv) {
  using namespace zolt;
  const std::vector<std::string> arguments(argv, argv + argc);
  const ProgramOptions options = read_options(arguments);
  switch (options.action) {
    case ProgramOptions::Action::help:
      std::fputs(usage_text().c_str(), stdout);
      return 0;
    case ProgramOptions::Action::version:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case ProgramOptions::Action::list_devices:
      std::fputs(device_list_text(playback_devices()).c_str(), stdout);
      return 0;
    case ProgramOptions::Action::usage_error:
      std::fprintf(stderr, "%s\n", options.usage_error.c_str());
      return usage_error_status;
    case ProgramOptions::Action::run:
      break;
  }
  // The headless runs: a run played with no screen, its answers given as options.
  if (options.headless.run_given()) {
    try {
      const HeadlessRequest request = read_headless_request(options);
      return run_headless(
          {[device = options.device] { return open_sound_card(device); }, options.wav_file},
          request);
    } catch (const HeadlessUsageError& e) {
      std::fprintf(stderr, "%s\n", e.what());
      return usage_error_status;
    }
  }
  if (const std::string error = modifier_without_run(options); !error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return usage_error_status;
  }

  ProgramAssembly assembly;
  assembly.arguments.assign(arguments.begin() + 1, arguments.end());
  assembly.open_device = [device = options.device] { return open_sound_card(device); };
  if (options.device_named && options.device != no_sound_card)
    assembly.named_device = options.device;
  assembly.wav_file = options.wav_file;
  return run_assembled_program(assembly);
}
