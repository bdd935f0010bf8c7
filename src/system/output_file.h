#pragma once
// A file being written, through a 512-byte buffer, into a temporary file in the folder of
// the file it replaces. Finishing it syncs the temporary file and renames it over the old
// one, so a failure on the way (a full disk, a refused write, the program killed) leaves
// the old file exactly as it was. The temporary name starts with a dot, which no file
// name of the program can, so it never counts as a set.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "system/file_system.h"

namespace zolt {

class OutputFile {
 public:
  static constexpr std::size_t buffer_bytes = 512;

  // Starts the save of `target` (a path on disk, symbolic links already followed). `old`
  // is the status of the file it replaces, whose owner, group and mode the new one keeps;
  // std::nullopt for a new file, which gets 0666 less the umask. Raises the errors of
  // open_output when the temporary file cannot be made.
  OutputFile(FileSystem& files, std::string target, std::optional<FileStatus> old);
  // Discards a save that was not finished.
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  // Adds bytes, writing the buffer out whenever it is full. Raises 61 for a full disk and
  // 75 for another failure; the save is then discarded and every later write and the
  // finish raise the same error.
  void write(std::string_view bytes);

  // Writes out the buffer and puts the file in place; raises as write() does. The save is
  // over afterwards, finished or discarded.
  void finish();

 private:
  void flush();
  [[noreturn]] void fail(int errno_value);
  void discard();

  FileSystem& files_;
  std::string target_;
  std::optional<FileStatus> old_;
  std::string temporary_;
  int fd_ = -1;
  int slot_ = -1;
  int failed_error_ = 0;
  int failed_errno_ = 0;
  std::array<char, buffer_bytes> buffer_{};
  std::size_t used_ = 0;
};

}  // namespace zolt
