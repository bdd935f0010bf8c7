/*
 * Carries out the file interface with plain POSIX calls, answering 0 or the errno of the failure.
 * Nothing is kept between calls, and descriptors belong to the caller once handed out. Reads and
 * writes carry on after an interruption by a signal. The constructor changes a signal setting for
 * the whole process.
 */
#include "system/posix_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace zolt {
namespace {

FileStatus status_of(const struct stat& info) {
  // The values follow the order of the fields in FileStatus; a change of order there must be
  // repeated here.
  return FileStatus{info.st_mode, info.st_uid,  info.st_gid,  info.st_dev,
                    info.st_ino,  info.st_size, info.st_mtime};
}

int failure() {
  // Callers take 0 for success, so a failure without an errno becomes EIO. It must be called
  // before anything else can change errno.
  return errno == 0 ? EIO : errno;
}

}  // namespace

bool FileStatus::is_regular() const {
  return S_ISREG(mode);
}
bool FileStatus::is_folder() const {
  return S_ISDIR(mode);
}

PosixFileSystem::PosixFileSystem() {
  // By default this signal ends the process when a write passes the file size limit. Ignored, it
  // lets the write fail with EFBIG, which becomes error 61.
  signal(SIGXFSZ, SIG_IGN);
}

int PosixFileSystem::list(const std::string& folder, std::vector<std::string>& names) {
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return failure();
  names.clear();
  // readdir gives null both at the end and on failure, and only errno tells them apart.
  errno = 0;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // Kept before closedir, which may change errno.
  const int error = errno;
  closedir(dir);
  return error;
}

int PosixFileSystem::status(const std::string& path, FileStatus& status) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return failure();
  status = status_of(info);
  return 0;
}

int PosixFileSystem::link_text(const std::string& path, std::string& text) {
  std::string buffer(4096, '\0');
  const ssize_t length = readlink(path.c_str(), buffer.data(), buffer.size());
  if (length < 0) return failure();
  // readlink does not report a text that was cut, so a completely filled buffer is taken as too
  // long.
  if (static_cast<std::size_t>(length) == buffer.size()) return ENAMETOOLONG;
  buffer.resize(static_cast<std::size_t>(length));
  text = std::move(buffer);
  return 0;
}

int PosixFileSystem::may_write(const std::string& path) {
  // AT_EACCESS asks for the effective user and group, by which an open is judged, instead of the
  // real ones.
  return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? 0 : failure();
}

int PosixFileSystem::open_read(const std::string& path, int& fd) {
  fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd < 0 ? failure() : 0;
}

int PosixFileSystem::create_new(const std::string& path, mode_t mode, int& fd) {
  // O_EXCL makes the call fail with EEXIST when the name exists, even as a link; OutputFile relies
  // on this to try another name.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, mode);
  return fd < 0 ? failure() : 0;
}

int PosixFileSystem::file_status(int fd, FileStatus& status) {
  struct stat info {};
  if (fstat(fd, &info) != 0) return failure();
  status = status_of(info);
  return 0;
}

int PosixFileSystem::read(int fd, char* buffer, std::size_t size, std::size_t& got) {
  for (;;) {
    const ssize_t count = ::read(fd, buffer, size);
    if (count >= 0) {
      // A count below `size` is no failure and not yet the end; the caller simply asks again.
      got = static_cast<std::size_t>(count);
      return 0;
    }
    if (errno != EINTR) return failure();
  }
}

int PosixFileSystem::write(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t count = ::write(fd, data, size);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return failure();
    // A write that takes nothing without an error is a full disk.
    if (count == 0) return ENOSPC;
    // A write may take only a part: if 200 of 512 bytes went out, the next turn writes the other
    // 312.
    data += count;
    size -= static_cast<std::size_t>(count);
  }
  return 0;
}

int PosixFileSystem::keep_owner_and_mode(int fd, const FileStatus& old) {
  // Giving a file away needs privileges; a user who may write another's file keeps at
  // least its group and mode.
  if (fchown(fd, old.owner, old.group) != 0 && fchown(fd, static_cast<uid_t>(-1), old.group) != 0) {
    // The file then belongs to the writer, as an editor's save would leave it.
  }
  // Done after the change of owner, which can clear the set-user-ID and set-group-ID bits. The
  // mask drops the file type and keeps the permission and special bits.
  return fchmod(fd, old.mode & 07777) == 0 ? 0 : failure();
}

int PosixFileSystem::sync(int fd) {
  return fsync(fd) == 0 ? 0 : failure();
}

int PosixFileSystem::close(int fd) {
  // After a failed close the descriptor is gone on Linux: never closed a second time. An
  // interrupted close has still closed it, and what was written was synced before.
  if (::close(fd) == 0 || errno == EINTR) return 0;
  return failure();
}

int PosixFileSystem::sync_folder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return failure();
  // The result is taken before the descriptor is closed, since closing may change errno.
  const int result = fsync(fd) == 0 ? 0 : failure();
  ::close(fd);
  return result;
}

int PosixFileSystem::rename(const std::string& from, const std::string& to) {
  // An existing `to` is replaced in one step, so that name is never missing in between.
  return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : failure();
}

int PosixFileSystem::remove(const std::string& path) {
  // Removes a link itself, not the file it leads to.
  return unlink(path.c_str()) == 0 ? 0 : failure();
}

}  // namespace zolt
