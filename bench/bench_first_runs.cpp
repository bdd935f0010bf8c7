// The first run of a sitting on every sound path, as the recorded tests play it (a fresh
// server and a fresh program for each run), on an idle machine and with a busy loop on
// every core: what was heard against the program's own timeline, and how long quitting
// takes with the server stopped.
//
//   bench_first_runs [--busy-only]
//
// A silence inside a tone is sound that came late (a server that ran dry, or sound
// written late); a jump in the wave is sound skipped. The first is the server's when the
// program saw no underrun.

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "e2e/first_run_cases.h"
#include "support/busy_machine.h"
#include "support/sound_server.h"

namespace {

using namespace zolt;

using testing::BusyMachine;

bool available(const testing::SoundPath& path) {
  return path.server == nullptr || testing::sound_server_missing(path.server).empty();
}

void print_heading() {
  std::printf("  %-17s %-20s %-5s %5s %7s %7s %7s %8s %5s %8s %5s %s\n", "path", "run", "load",
              "tones", "whole", "join", "silence", "M-clock", "jumps", "inside", "under",
              "notice / pairing");
  std::printf("  %-17s %-20s %-5s %5s %7s %7s %7s %8s %5s %8s %5s\n", "", "", "", "", "ms", "ms",
              "ms", "ms", "", "ms", "runs");
}

void print_row(const testing::SoundPath& path, const testing::FirstRun& run, const char* load,
               const testing::FirstRunResult& r) {
  const testing::HeardAgainstLog& h = r.heard;
  std::string remark =
      r.failure.empty() ? "" : "FAILED: " + r.failure.substr(0, r.failure.find('\n'));
  if (!r.standard_error.empty()) remark += "notice: " + r.standard_error.substr(0, 60);
  if (!h.paired.empty()) remark += (remark.empty() ? "" : "; ") + h.paired;
  while (!remark.empty() && remark.back() == '\n') remark.pop_back();
  std::printf("  %-17s %-20s %-5s %5zu %7.2f %7.2f %7.2f %8.2f %5zu %8.2f %5llu %s\n", path.name,
              run.name, load, r.log.tones.size(), h.worst_length_error_seconds() * 1000,
              h.worst_join_silence_seconds() * 1000, h.worst_gap_error_seconds() * 1000,
              h.worst_model_drift_seconds * 1000, h.jumps.size(), h.silence_inside_seconds() * 1000,
              static_cast<unsigned long long>(r.log.stats.underruns), remark.c_str());
  std::fflush(stdout);
}

void matrix(const char* load) {
  for (const testing::SoundPath& path : testing::sound_paths()) {
    if (!available(path)) continue;
    for (const testing::FirstRun& run : testing::first_runs()) {
      try {
        print_row(path, run, load, testing::play_first_run(path, run));
      } catch (const std::exception& e) {
        std::printf("  %-17s %-20s %-5s not played: %s\n", path.name, run.name, load, e.what());
      }
    }
  }
}

void stopped_server_quits(const char* load) {
  for (const std::string& server : testing::sound_server_names()) {
    if (!testing::sound_server_missing(server).empty()) continue;
    for (const bool after_slash : {false, true}) {
      const testing::StoppedServerQuit q =
          testing::quit_with_server_stopped(server, after_slash, 10);
      std::printf("  quit with %s stopped, %-22s %-5s: %s\n", server.c_str(),
                  after_slash ? "after \"/\"" : "at the menu after a run", load,
                  !q.failure.empty()
                      ? ("FAILED: " + q.failure.substr(0, q.failure.find('\n'))).c_str()
                  : q.seconds < 0 ? "not ended within 10 s (goal 0.5 s)"
                                  : (std::to_string(q.seconds) + " s (goal 0.5 s)").c_str());
      std::fflush(stdout);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool busy_only = argc > 1 && std::strcmp(argv[1], "--busy-only") == 0;
  std::printf(
      "  worst over each run: whole = tone length against M, join = silence where M has\n"
      "  none, silence = against M, M-clock = M against the clock between queueings,\n"
      "  inside = silence inside tones, under = underruns the program saw\n");
  print_heading();
  if (!busy_only) matrix("idle");
  {
    const BusyMachine busy;
    matrix("busy");
  }
  if (!busy_only) stopped_server_quits("idle");
  {
    const BusyMachine busy;
    stopped_server_quits("busy");
  }
  return 0;
}
