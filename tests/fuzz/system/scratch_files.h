#pragma once
// The text files of the program on a scratch folder of the real file system, made once
// per harness process and removed at its end; each input is written there as one file.
// Syncing to the disk is skipped: it would slow every input down to the disk's pace and
// the harnesses do not check what survives a power cut.

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

#include "console/number_format.h"
#include "console/number_parse.h"
#include "fuzz_check.h"
#include "system/cp437.h"
#include "system/posix_file_system.h"
#include "system/text_files.h"

namespace zolt::fuzz {

class UnsyncedFileSystem : public PosixFileSystem {
 public:
  int sync(int) override { return 0; }
  int sync_folder(const std::string&) override { return 0; }
};

class ScratchFiles {
 public:
  static constexpr int number = 1;
  static constexpr std::string_view name = "FUZZ.DAT";

  ScratchFiles() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/zolt-fuzz-XXXXXX";
    check(mkdtemp(pattern.data()) != nullptr, "a scratch folder can be made", pattern);
    folder_ = pattern;
    files_ = std::make_unique<TextFiles>(file_system_, forms_, folder_);
  }
  ~ScratchFiles() {
    files_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  TextFiles& files() { return *files_; }

  // Puts `bytes` into the scratch file and opens it for reading as number 1.
  void open_with(std::string_view bytes) {
    files_->close_all_files();
    const std::string path = folder_ + "/" + std::string(name);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    check(fd >= 0, "the scratch file can be written", path);
    check(::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()),
          "the scratch file takes the input", path);
    ::close(fd);
    files_->open_input(number, name);
  }

 private:
  inline static const FileTextForms forms_{format_written, number_from_text, cp437::to_unicode,
                                           cp437::from_unicode};
  UnsyncedFileSystem file_system_;
  std::string folder_;
  std::unique_ptr<TextFiles> files_;
};

// The one scratch folder of the process, removed when the process ends normally.
inline ScratchFiles& scratch_files() {
  static ScratchFiles scratch;
  return scratch;
}

}  // namespace zolt::fuzz
