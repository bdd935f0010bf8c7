// Preloaded into a program under test (LD_PRELOAD), this makes every snd_pcm_open take
// ZOLT_TEST_OPEN_DELAY_MS milliseconds longer before it opens the device as asked, as a
// busy sound server does. Unset, empty or not a number means no delay. With
// ZOLT_TEST_OPEN_LOG set, every open's device name is added to that file once the open has
// returned, a line each: the name alone for a device opened, "NAME failed" otherwise.
#include <alsa/asoundlib.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

using PcmOpen = int (*)(snd_pcm_t**, const char*, snd_pcm_stream_t, int);

long open_delay_ms() {
  const char* text = std::getenv("ZOLT_TEST_OPEN_DELAY_MS");
  if (text == nullptr || *text == '\0') return 0;
  char* end = nullptr;
  const long ms = std::strtol(text, &end, 10);
  return *end == '\0' && ms > 0 ? ms : 0;
}

void sleep_ms(long ms) {
  timespec left{ms / 1000, ms % 1000 * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

void log_open(const char* name, bool opened) {
  const char* log = std::getenv("ZOLT_TEST_OPEN_LOG");
  if (log == nullptr || *log == '\0') return;
  const int fd = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  // One write a line, so that the lines of two threads never mix.
  constexpr char failed[] = " failed";
  char line[256];
  const std::size_t room = sizeof line - sizeof failed - 1;
  std::size_t length = std::strlen(name) < room ? std::strlen(name) : room;
  std::memcpy(line, name, length);
  if (!opened) {
    std::memcpy(line + length, failed, sizeof failed - 1);
    length += sizeof failed - 1;
  }
  line[length] = '\n';
  [[maybe_unused]] const ssize_t written = write(fd, line, length + 1);
  close(fd);
}

}  // namespace

extern "C" int snd_pcm_open(snd_pcm_t** pcm, const char* name, snd_pcm_stream_t stream, int mode) {
  static const auto real_open = reinterpret_cast<PcmOpen>(dlsym(RTLD_NEXT, "snd_pcm_open"));
  if (real_open == nullptr) return -ENOSYS;
  sleep_ms(open_delay_ms());
  const int result = real_open(pcm, name, stream, mode);
  log_open(name, result == 0);
  return result;
}
