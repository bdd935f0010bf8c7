/*
 * Writes a file by filling a temporary one beside the target and renaming it over the target in
 * finish(). Bytes go from write() into buffer_ and through flush() to the disk. A failure there or
 * in finish() goes through fail(), which discards the temporary file and keeps the error for later
 * calls. fd_ and slot_ tell the destructor whether anything is left to discard.
 */
#include "system/output_file.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "system/file_errors.h"
#include "system/runtime_error.h"
#include "system/unfinished_saves.h"

namespace zolt {
namespace {

constexpr mode_t new_file_mode = 0666;
// Until the old file's mode is copied, only the writer may see the temporary file.
constexpr mode_t replacing_mode = 0600;

std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string temporary_name(const std::string& folder) {
  static std::atomic<unsigned> counter{0};
  // The process id and the counter keep saves apart between processes and within one. The name
  // stays in the target's folder because a rename cannot cross file systems.
  return folder + "/.zolt-save-" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1));
}

}  // namespace

OutputFile::OutputFile(FileSystem& files, std::string target, std::optional<FileStatus> old)
    : files_(files), target_(std::move(target)), old_(old) {
  const mode_t mode = old_ ? replacing_mode : new_file_mode;
  for (;;) {
    temporary_ = temporary_name(folder_of(target_));
    const int failed = files_.create_new(temporary_, mode, fd_);
    if (failed == 0) break;
    // A file left under this name by an earlier process only costs another turn with the next
    // counter value.
    if (failed != EEXIST) raise_file_error(FileOperation::open_output, failed);
  }
  slot_ = remember_unfinished_save(temporary_);
}

OutputFile::~OutputFile() {
  if (fd_ >= 0 || slot_ >= 0) discard();
}

void OutputFile::discard() {
  if (fd_ >= 0) files_.close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) files_.remove(temporary_);
  temporary_.clear();
  forget_unfinished_save(slot_);
  slot_ = -1;
}

void OutputFile::fail(int errno_value) {
  discard();
  failed_error_ = file_error_number(FileOperation::transfer, errno_value);
  failed_errno_ = errno_value;
  raise_system_error(failed_error_, failed_errno_);
}

void OutputFile::flush() {
  if (used_ == 0) return;
  const int failed = files_.write(fd_, buffer_.data(), used_);
  // The buffer counts as empty even when the write fails, so the same bytes are never written
  // twice.
  used_ = 0;
  if (failed) fail(failed);
}

void OutputFile::write(std::string_view bytes) {
  if (failed_error_) raise_system_error(failed_error_, failed_errno_);
  while (!bytes.empty()) {
    const std::size_t room = buffer_.size() - used_;
    const std::size_t part = std::min(room, bytes.size());
    std::memcpy(buffer_.data() + used_, bytes.data(), part);
    used_ += part;
    bytes.remove_prefix(part);
    // Flushing as soon as the buffer is full leaves room at the start of each turn; with none, the
    // loop would not advance.
    if (used_ == buffer_.size()) flush();
  }
}

void OutputFile::finish() {
  if (failed_error_) raise_system_error(failed_error_, failed_errno_);
  flush();
  if (old_) {
    if (const int failed = files_.keep_owner_and_mode(fd_, *old_)) fail(failed);
  }
  // Owner and mode are set before the sync so that it covers them, and the sync precedes the
  // rename so that the target's name never stands for data not yet on the disk.
  if (const int failed = files_.sync(fd_)) fail(failed);
  const int closed = files_.close(fd_);
  // Cleared before the result is looked at, or discard() would close the descriptor again.
  fd_ = -1;
  if (closed) fail(closed);
  if (const int failed = files_.rename(temporary_, target_)) fail(failed);
  forget_unfinished_save(slot_);
  slot_ = -1;
  temporary_.clear();
  // The rename is on the disk only once the folder is; the file is in place either way.
  files_.sync_folder(folder_of(target_));
}

}  // namespace zolt
