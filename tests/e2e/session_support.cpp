/*
 * Runs the probe in a terminal and reads back what it leaves behind. Typed keys drive it, while
 * its log and standard error go to two files that the waiting and reading calls open by path.
 * Construction returns only with the menu on screen, so keys can be typed at once; quitting needs
 * that menu again.
 */
#include "e2e/session_support.h"

#include <unistd.h>

#include <atomic>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "sound/wake_signal.h"
#include "support/helper_process.h"
#include "support/wav_reader.h"

namespace zolt::testing {
namespace {

// The count rises at each call, so one probe's two files differ in number too: session1.log, then
// session2.err.
std::string fresh_name(const std::string& folder, const std::string& suffix) {
  static std::atomic<int> count{0};  // probes may start on several threads
  return folder + "/session" + std::to_string(++count) + suffix;
}

std::string probe_command(const std::string& assignments, const std::string& log,
                          const std::string& arguments, const std::string& err) {
  // Assignments and arguments stay unquoted for the shell to split into words; only the paths are
  // quoted.
  return assignments + " " + shell_quoted(ZOLT_SESSION_PROBE) + " " + shell_quoted(log) + " " +
         arguments + " 2>" + shell_quoted(err);
}

}  // namespace

std::string list_run_keys(const std::vector<Entry>& entries, int minutes) {
  std::ostringstream keys;
  keys << "1\r";
  for (const Entry& e : entries) keys << e.frequency << "\r" << e.seconds << "\r";
  // The last Enter is an empty answer: {{440, 1}} with 0 minutes types 1, 440, 1, 9, 0 and
  // nothing, each ended by Enter.
  keys << "9\r" << minutes << "\r\r";
  return keys.str();
}

ProbeSession::ProbeSession(const std::string& folder, const std::string& assignments,
                           const TmuxOptions& options, const std::string& arguments)
    : log_path_(fresh_name(folder, ".log")),
      stderr_path_(fresh_name(folder, ".err")),
      tmux_(probe_command(assignments, log_path_, arguments, stderr_path_), options) {
  if (!tmux_.wait_for_text("Make selection and press ENTER"))
    throw std::runtime_error("the probe shows no menu:\n" + tmux_.text());
}

std::string ProbeSession::standard_error() const {
  return read_text(stderr_path_);
}

bool ProbeSession::wait_for_tones(std::size_t count, std::chrono::milliseconds timeout) {
  return poll_until([&] { return log().tones.size() >= count; }, static_cast<int>(timeout.count()));
}

void ProbeSession::wait_after_last_end(double seconds) {
  const SessionLog now = log();
  if (now.tones.empty()) return;
  // Counted from the tone's end, not from this call, so time already passed since then shortens
  // the sleep.
  WakeSignal::sleep_until(now.tones.back().end_ns() + static_cast<std::int64_t>(seconds * 1e9));
}

double ProbeSession::cpu_seconds() {
  const auto pid = tmux_.program_pid();
  if (!pid) return -1;
  // /proc/PID/stat: the 14th and 15th fields, after the name in parentheses.
  const std::string stat = read_text("/proc/" + std::to_string(*pid) + "/stat");
  // The name may itself hold spaces or parentheses, so the search is for the last one; reading
  // starts at field 3.
  std::istringstream fields(stat.substr(stat.rfind(')') + 2));
  std::string skipped;
  for (int i = 3; i < 14; ++i) fields >> skipped;
  double user = 0, system = 0;
  fields >> user >> system;
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

int ProbeSession::quit() {
  if (!tmux_.wait_for_text("Make selection and press ENTER"))
    throw std::runtime_error("no menu to leave by:\n" + tmux_.text());
  tmux_.type("10\r");
  const auto status = tmux_.wait_for_exit();
  return status ? *status : -1;
}

std::vector<MeasuredTone> recorded_tones(const std::string& wav) {
  const WavSound sound = read_wav(wav);
  return measure_tones(sound.samples, sound.rate_hz);
}

}  // namespace zolt::testing
