#include "system/write_all.h"

#include <unistd.h>

#include <cerrno>

namespace zolt {

bool write_all(int fd, const char* bytes, std::size_t length) {
  // A signal handler may call this: errno must look untouched to the code it interrupted.
  const int saved_errno = errno;
  bool complete = true;
  while (length > 0) {
    const ssize_t written = write(fd, bytes, length);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      complete = false;
      break;
    }
    bytes += written;
    length -= static_cast<std::size_t>(written);
  }
  errno = saved_errno;
  return complete;
}

}  // namespace zolt
