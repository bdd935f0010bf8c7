#include "system/program_chain.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "system/file_name.h"
#include "system/runtime_error.h"

namespace zolt {
namespace {

// A program file shorter than a program header cannot be started.
constexpr std::size_t header_bytes = 28;
// The longest complete path of a program file, drive and folders included.
constexpr std::size_t longest_path = 127;
constexpr std::string_view added_extension = ".EXE";
// What the process ends with when the exec fails and nothing is left to go back to.
constexpr int failed_exec_status = 255;

int open_error_number(int errno_value) {
  switch (errno_value) {
    case EACCES:
    case EPERM:
      return error::path_file_access;
    case EMFILE:
    case ENFILE:
      return error::too_many_files;
    default:
      return error::file_not_found;
  }
}

}  // namespace

ProgramChain::ProgramChain(FileSystem& files, const FileTextForms& forms, TextFiles& open_files,
                           ProcessControl& process, std::vector<std::string> arguments,
                           HandOverSteps steps, std::string root)
    : files_(files),
      lookup_(files, forms, std::move(root)),
      open_files_(open_files),
      process_(process),
      arguments_(std::move(arguments)),
      steps_(std::move(steps)) {}

void ProgramChain::chain_to(std::string_view name) {
  const std::string path = find_program(name);
  check_header(path);

  // Everything up to here changed nothing; from here on there is no way back.
  steps_.close_sound();
  open_files_.close_all_files();
  std::fflush(stdout);
  process_.reset_signals();
  steps_.restore_terminal();
  std::vector<std::string> argv{path};
  argv.insert(argv.end(), arguments_.begin(), arguments_.end());
  const int failed = process_.replace_process(path, argv);
  process_.end_process(exec_failure_text(failed), failed_exec_status);
  std::abort();  // end_process never returns; nothing given up could be taken back
}

std::string ProgramChain::find_program(std::string_view name) {
  constexpr FileOperation operation = FileOperation::open_input;
  if (name.empty()) raise_error(error::bad_file_name);
  FileName normal = normalise_file_name(name, false);
  if (normal.file.find('.') == std::string::npos) {
    normal.file += added_extension;
    normal.full += added_extension;
  }
  if (normal.full.size() > longest_path) raise_error(error::bad_file_name);
  // No search path: the name alone says where the file is.
  const std::optional<std::string> folder = lookup_.find_folder(normal, operation);
  if (!folder) raise_error(error::file_not_found);
  const std::vector<std::string> found = lookup_.candidates(*folder, normal.file, operation);
  if (found.empty()) raise_error(error::file_not_found);
  return join_path(*folder, found.front());
}

// The file must open, hold a whole header and be executable by this user (the system
// would refuse it only after everything has been given up).
void ProgramChain::check_header(const std::string& path) {
  int fd = -1;
  if (const int failed = files_.open_read(path, fd)) raise_error(open_error_number(failed));
  char header[header_bytes];
  std::size_t have = 0;
  while (have < header_bytes) {
    std::size_t got = 0;
    if (files_.read(fd, header + have, header_bytes - have, got) != 0 || got == 0) break;
    have += got;
  }
  files_.close(fd);
  if (have < header_bytes) raise_error(error::file_not_found);
  if (const int refused = process_.may_execute(path)) {
    raise_error(refused == ENOENT || refused == ENOTDIR ? error::file_not_found
                                                        : error::path_file_access);
  }
}

std::string exec_failure_text(int errno_value) {
  std::string_view number = "R6005";
  std::string_view reason = "- not enough memory on exec";
  if (errno_value == ENOEXEC) {
    number = "R6006";
    reason = "- bad format on exec";
  } else if (errno_value == E2BIG) {
    number = "R6007";
    reason = "- bad environment on exec";
  }
  std::string text = "\r\nrun-time error ";
  text += number;
  text += "\r\n";
  text += reason;
  text += "\r\n";
  return text;
}

}  // namespace zolt
