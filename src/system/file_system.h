#pragma once
// The few calls on the system's files that the text files make, behind one interface so
// that tests can make a write, a sync or a rename fail. Every call answers 0 or the errno
// of its failure; the text files turn that into the numbered error of the operation.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace zolt {

struct FileStatus {
  mode_t mode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size_bytes = 0;
  time_t modified = 0;  // seconds since the epoch

  bool is_regular() const;
  bool is_folder() const;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;

  // The names in `folder`, without "." and "..", in no particular order.
  virtual int list(const std::string& folder, std::vector<std::string>& names) = 0;
  // The status of what `path` names, following symbolic links.
  virtual int status(const std::string& path, FileStatus& status) = 0;
  // The text of the symbolic link `path`; EINVAL when it is no link.
  virtual int link_text(const std::string& path, std::string& text) = 0;
  // 0 when this process may write the file `path`.
  virtual int may_write(const std::string& path) = 0;

  // Opens an existing file for reading without waiting (a FIFO or a device never blocks).
  virtual int open_read(const std::string& path, int& fd) = 0;
  // Creates a new file that must not exist yet, for writing; `mode` before the umask.
  virtual int create_new(const std::string& path, mode_t mode, int& fd) = 0;
  virtual int file_status(int fd, FileStatus& status) = 0;
  // Reads up to `size` bytes; `got` is 0 at the end of the file.
  virtual int read(int fd, char* buffer, std::size_t size, std::size_t& got) = 0;
  // Writes all of `size` bytes.
  virtual int write(int fd, const char* data, std::size_t size) = 0;
  // Gives the file the owner, group and permission bits of `old`.
  virtual int keep_owner_and_mode(int fd, const FileStatus& old) = 0;
  // Puts the file's data and status on the disk.
  virtual int sync(int fd) = 0;
  virtual int close(int fd) = 0;
  // Puts the entries of `folder` on the disk (after a rename).
  virtual int sync_folder(const std::string& folder) = 0;

  virtual int rename(const std::string& from, const std::string& to) = 0;
  virtual int remove(const std::string& path) = 0;
};

}  // namespace zolt
