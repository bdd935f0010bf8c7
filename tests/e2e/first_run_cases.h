#pragma once
// The first run of a sitting, heard: a fresh program (the session probe) on a fresh sound
// path plays one run, typed as a user types it at the menu, and what was heard is put
// beside the program's own timeline. Shared by the recorded tests and the benchmark that
// plays the same runs on a busy machine.
//
// Sound paths: a private PulseAudio or PipeWire null sink, idle or with another program
// playing into it, recorded; or ALSA's file plugin over the null device with no server,
// whose WAV holds what the program wrote.

#include <map>
#include <string>
#include <vector>

#include "support/heard_against_log.h"
#include "support/session_log.h"

namespace zolt::testing {

struct SoundPath {
  const char* name;
  const char* server;  // "PulseAudio" or "PipeWire"; nullptr: the file plugin, no server
  bool other_client;   // another program plays into the sink throughout
};

// PulseAudio and PipeWire, each idle and with another client, and the file plugin.
const std::vector<SoundPath>& sound_paths();

struct FirstRun {
  const char* name;
  // Set files put into the program's folder first: name, contents.
  std::map<std::string, std::string> files;
  // The keys from the menu on, typed ahead in one go.
  std::string keys;
  // The screen's text once the run is over.
  const char* end_text;
  // "/" is typed as soon as this many tones have been queued (0: never): the run ends
  // there, at the menu.
  std::size_t slash_after = 0;
  // The tones the run queues (0: as many as its minutes take).
  std::size_t tones = 0;
  // A caller that play_tone's wait released queues its tone this much later (the
  // session probe sleeps that long there, as a loaded machine's scheduler might).
  int caller_late_ms = 0;
};

// Continuous sweep, band run, pulsed 20 ms bursts, 1 s tones then short ones, a stored
// set played with 99, a stepped sweep with 0.5 s pauses, "/" after a short tone, and a
// sweep whose caller is back after each release 1, 5 and 10 ms late.
const std::vector<FirstRun>& first_runs();

// The other program's latency: what a desktop's player asks for.
constexpr int other_client_latency_ms = 20;
// How long the user looks at the menu before typing: the program has started.
constexpr double menu_seconds = 1.0;

struct FirstRunResult {
  // A step of the session that did not come (a screen, the sound, the program's end),
  // with the screen; "" when every step came.
  std::string failure;
  SessionLog log;
  std::string standard_error;
  int exit_status = -1;
  HeardAgainstLog heard;
};

// Plays `run` once through `path`: a fresh server (or folder) and a fresh program.
// Throws std::runtime_error when the server cannot be started.
FirstRunResult play_first_run(const SoundPath& path, const FirstRun& run);

struct StoppedServerQuit {
  std::string failure;  // as above
  double seconds = -1;  // from typing the answer to the program's end; -1: it did not end
  double waited = 0;    // how long it was given before the server went on
  std::string standard_error;
};

// A short run is played on the server `server`, then the server is stopped (SIGSTOP)
// and the user quits: at the menu after the run (the stream still open, well within its
// quiet time), or, with `after_slash`, by "/" in the middle of a long tone and then 10.
// The program is given `generous_seconds` to end before the server goes on again.
StoppedServerQuit quit_with_server_stopped(const std::string& server, bool after_slash,
                                           double generous_seconds);

}  // namespace zolt::testing
