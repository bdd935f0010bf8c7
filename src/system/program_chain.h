#pragma once
// Handing over to another program: the program file is found and checked while nothing
// has changed yet, so that a file that cannot be used is an ordinary run-time error;
// then the sound, the files and the terminal are given up and the process becomes that
// program, with this program's arguments and environment.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_lookup.h"
#include "system/file_system.h"
#include "system/file_text_forms.h"
#include "system/process_control.h"
#include "system/text_files.h"

namespace zolt {

// What the program gives up before the other program runs that only its owner can reach:
// the sound device, silenced and closed, and the terminal, put back as it was with the
// last screen left standing.
struct HandOverSteps {
  std::function<void()> close_sound;
  std::function<void()> restore_terminal;
};

class ProgramChain {
 public:
  // `arguments`: this program's own command-line arguments, without its name. `root` is
  // the folder that stands as the root of drive C:, the program's current folder.
  // Everything given by reference must outlive the chain.
  ProgramChain(FileSystem& files, const FileTextForms& forms, TextFiles& open_files,
               ProcessControl& process, std::vector<std::string> arguments, HandOverSteps steps,
               std::string root = ".");

  // Replaces the program with the program file `name` (".EXE" added to a name without an
  // extension; "c" is C.EXE in the current folder, matched ignoring case). Before
  // anything is given up it raises 64 for an invalid name or a wildcard, 68 for a drive
  // that does not exist, 53 for a file that is missing, cannot be read or is shorter than
  // 28 bytes, 67 when no file handle is left, and 75 for a file it may not read or
  // execute. Then it never returns: the sound is closed, every file closed, standard
  // output flushed, the signals reset and the terminal restored, and the process
  // replaced; when that fails, the loader's message goes to standard output and the
  // process ends with status 255.
  [[noreturn]] void chain_to(std::string_view name);

 private:
  std::string find_program(std::string_view name);
  void check_header(const std::string& path);

  FileSystem& files_;
  FileLookup lookup_;
  TextFiles& open_files_;
  ProcessControl& process_;
  std::vector<std::string> arguments_;
  HandOverSteps steps_;
};

// The loader's last words for a hand-over whose exec failed with `errno_value`: a line
// end, then two lines, each ended by CR LF.
std::string exec_failure_text(int errno_value);

}  // namespace zolt
