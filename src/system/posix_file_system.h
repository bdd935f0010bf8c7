#pragma once
// The file system calls on POSIX. Writing past the file size limit must fail with EFBIG
// rather than end the program, so constructing one ignores SIGXFSZ.

#include "system/file_system.h"

namespace zolt {

class PosixFileSystem : public FileSystem {
 public:
  PosixFileSystem();

  int list(const std::string& folder, std::vector<std::string>& names) override;
  int status(const std::string& path, FileStatus& status) override;
  int link_text(const std::string& path, std::string& text) override;
  int may_write(const std::string& path) override;
  int open_read(const std::string& path, int& fd) override;
  int create_new(const std::string& path, mode_t mode, int& fd) override;
  int file_status(int fd, FileStatus& status) override;
  int read(int fd, char* buffer, std::size_t size, std::size_t& got) override;
  int write(int fd, const char* data, std::size_t size) override;
  int keep_owner_and_mode(int fd, const FileStatus& old) override;
  int sync(int fd) override;
  int close(int fd) override;
  int sync_folder(const std::string& folder) override;
  int rename(const std::string& from, const std::string& to) override;
  int remove(const std::string& path) override;
};

}  // namespace zolt
