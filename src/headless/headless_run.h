#pragma once
// A run played without the screen: the program put together as for the screen, but with
// a text screen that shows nowhere and a key source that never has a key, the run's
// state filled from the request through the questions' own answer rules, and then the
// run's play, as the screen's run plays after its questions. It ends where the screen
// would show the run's finish screen, once the tones still queued have been heard.
//
// It takes no terminal and reads nothing from standard input; standard error gets the
// progress (RunProgress) and the notices, standard output nothing.

#include <string>

#include "headless/headless_request.h"
#include "sound/player/tone_player.h"

namespace zolt {

struct HeadlessSetup {
  // Opens the device the tones go to.
  TonePlayer::OpenDevice open_device;
  // Where the run is written as a WAV file; empty: nowhere.
  std::string wav_file;
};

// Plays the run of `request` and returns the exit status: 0 at its end; 1, with a line on
// standard error, when the set cannot be read, the WAV file cannot be made or a run-time
// error stops the run (its message). SIGINT and SIGTERM silence the run, finish the WAV
// file and end the process by the same signal: it does not return then.
int run_headless(const HeadlessSetup& setup, const HeadlessRequest& request);

}  // namespace zolt
