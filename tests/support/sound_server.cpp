/*
 * Holds what both kinds of server share: the check for what a kind lacks on this machine, its
 * start by name, the ALSA configuration and environment for clients, and the wait for a recorder's
 * first data. Starting does not run the check, so a test that wants to skip asks
 * sound_server_missing() first. For an unknown name the check returns a notice, while the start
 * throws.
 */
#include "support/sound_server.h"

#include <glob.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <stdexcept>

#include "support/pipewire_server.h"
#include "support/pulse_server.h"

namespace zolt::testing {
namespace {

// A WAV header with the extensible format chunk, or a float one with its fact and peak
// chunks, is 80 bytes at most; anything beyond it is sound data.
constexpr off_t wav_header_bytes = 80;
constexpr const char* alsa_configuration_path = "/usr/share/alsa/alsa.conf";

off_t file_size(const std::string& path) {
  struct stat info {};
  // A file that does not exist yet counts as empty, so polling may begin before the recorder
  // creates it.
  return stat(path.c_str(), &info) == 0 ? info.st_size : 0;
}

bool has_file_matching(const std::string& pattern) {
  glob_t found{};
  const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
  globfree(&found);
  return any;
}

// A child that has ended, seen without reaping it (its owner still stops it by id).
bool has_ended(pid_t pid) {
  siginfo_t info{};
  // With WNOHANG, waitid also returns 0 when the child is still running, and si_pid then stays 0;
  // the comparison tells the two apart.
  return waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
         info.si_pid == pid;
}

std::string first_missing_program(const std::vector<std::string>& programs) {
  // The order of the list decides which program the notice names when several are missing.
  for (const auto& program : programs)
    if (!has_program(program)) return program;
  return "";
}

std::string pulse_missing() {
  const std::string program = first_missing_program({"pulseaudio", "parecord"});
  if (!program.empty()) return "PulseAudio is not installed here (no " + program + ")";
  // The wildcard stands for the folder named after the machine's architecture.
  if (!has_file_matching("/usr/lib/*/alsa-lib/libasound_module_pcm_pulse.so"))
    return "ALSA's PulseAudio plugin is not installed here (libasound2-plugins)";
  return "";
}

std::string pipewire_missing() {
  const std::string program = first_missing_program(
      {"pipewire", "wireplumber", "pw-cat", "pw-record", "pw-link", "pw-cli", "dbus-daemon"});
  if (!program.empty()) return "PipeWire is not installed here (no " + program + ")";
  const std::string plugin =
      PipeWireServer::alsa_plugin_folder() + "/" + PipeWireServer::alsa_plugin_file;
  if (!has_file_matching(plugin))
    return "PipeWire's ALSA plugin is not unpacked at " + plugin +
           " (scripts/fetch-pipewire-alsa does it; make test runs it)";
  return "";
}

}  // namespace

std::string private_alsa_configuration(const std::string& definitions) {
  // The first top-level block of hooks is the one that loads the additions.
  std::string text = read_text(alsa_configuration_path);
  // The block must open at the start of a line and closes at a line holding only "]". If no
  // opening is found, the search for the end is skipped and end is npos too.
  const std::size_t start = text.find("\n@hooks [");
  const std::size_t end = start == std::string::npos ? start : text.find("\n]\n", start);
  // With no block to cut out, the system's file is included by name instead of copied.
  if (end == std::string::npos)
    return "<" + std::string(alsa_configuration_path) + ">\n" + definitions;
  // Removes the block through the line feed after its "]", and keeps the one before it. With start
  // 100 and end 400, the 302 characters from 101 to 402 go.
  return text.erase(start + 1, end + 2 - start) + "\n" + definitions;
}

std::string SoundServer::shell_assignments() const {
  std::string text;
  for (const auto& [name, value] : environment()) {
    if (!text.empty()) text += ' ';
    // Single quotes keep blanks and dollar signs in a value from being interpreted by the shell.
    text += name + "='" + value + "'";
  }
  return text;
}

void SoundServer::apply_environment() const {
  // The 1 replaces values the process already has, such as a desktop session's own runtime folder.
  for (const auto& [name, value] : environment()) setenv(name.c_str(), value.c_str(), 1);
}

std::vector<std::string> sound_server_names() {
  return {"PulseAudio", "PipeWire"};
}

std::string sound_server_missing(const std::string& name) {
  if (name == "PulseAudio") return pulse_missing();
  if (name == "PipeWire") return pipewire_missing();
  return "no sound server is called " + name;
}

std::unique_ptr<SoundServer> start_sound_server(const std::string& name) {
  if (name == "PulseAudio") return std::make_unique<PulseServer>();
  if (name == "PipeWire") return std::make_unique<PipeWireServer>();
  throw std::invalid_argument("no sound server is called " + name);
}

bool wait_for_sound_data(const std::string& wav_path, pid_t pid, int timeout_ms) {
  bool ended = false;
  const bool data = poll_until(
      [&] {
        ended = has_ended(pid);
        // A recorder that has ended stops the polling at once rather than using up the timeout.
        return ended || file_size(wav_path) > wav_header_bytes;
      },
      timeout_ms);
  // Data from a recorder that has since ended does not count, as nothing would record what
  // follows.
  return data && !ended;
}

}  // namespace zolt::testing
