/*
 * Keeps text files open under numbers and reads, writes, lists and deletes them. A name is
 * normalised, its folder found and the matching disk names looked up; an opened file then sits in
 * the slot of its number, where later calls reach it through open_number. Whether the slot holds
 * an input or an output decides which calls it accepts. Closing empties the slot and finishes an
 * output; close_all reports a failure of that, while close_all_files swallows it.
 */
#include "system/text_files.h"

#include <cerrno>
#include <optional>

#include "system/field_reader.h"
#include "system/file_errors.h"
#include "system/input_file.h"
#include "system/output_file.h"
#include "system/runtime_error.h"
#include "system/single_real.h"

namespace zolt {

// Exactly one of input and output is set, and the other methods test these pointers to learn the
// mode. An output that creates a new file has no on_disk, so it can be recognised by its name
// only.
struct TextFiles::OpenFile {
  std::string full;                   // the normalised name
  std::optional<FileStatus> on_disk;  // the file it reads or replaces, when there is one
  std::unique_ptr<InputFile> input;
  std::unique_ptr<OutputFile> output;
};

namespace {

// More links than this in a row are a loop.
constexpr int longest_link_chain = 40;

// An inode number is unique only within its device, so both must agree. Hard links to one file
// compare equal.
bool same_file(const FileStatus& a, const FileStatus& b) {
  return a.device == b.device && a.inode == b.inode;
}

void check_range(int number) {
  if (number < 1 || number > TextFiles::highest_number) {
    raise_error(error::bad_file_name_or_number);
  }
}

// A bare name gives ".", and "/x" gives an empty string, to which target_of adds the slash again.
std::string folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

}  // namespace

TextFiles::TextFiles(FileSystem& files, const FileTextForms& forms, std::string root)
    : files_(files), forms_(forms), lookup_(files, forms, std::move(root)) {}

// Destructors must not throw, hence the closing variant that drops run-time errors.
TextFiles::~TextFiles() {
  close_all_files();
}

TextFiles::OpenFile& TextFiles::open_number(int number) {
  check_range(number);
  if (!open_[number]) raise_error(error::bad_file_name_or_number);
  return *open_[number];
}

void TextFiles::check_free(int number) const {
  check_range(number);
  if (open_[number]) raise_error(error::file_already_open);
}

// The name finds a new output that has no disk status yet; device and inode find the same file
// reached under another name. With a null status only names are compared.
bool TextFiles::is_open_anywhere(const std::string& full, const FileStatus* status) const {
  for (const auto& file : open_) {
    if (!file) continue;
    if (file->full == full) return true;
    if (status && file->on_disk && same_file(*file->on_disk, *status)) return true;
  }
  return false;
}

// The file that `path` finally names, through any symbolic links: a save replaces the
// link's target and leaves the link in place.
std::string TextFiles::target_of(const std::string& path) {
  std::string target = path;
  for (int i = 0; i < longest_link_chain; ++i) {
    std::string text;
    // Any failure ends the walk, be it a path that is no link or one that does not exist; the
    // caller's own status call sorts out which.
    if (files_.link_text(target, text) != 0) return target;
    // A relative link counts from the folder of the link itself: "a/b" holding "../c" leads to
    // "a/../c".
    target = (!text.empty() && text.front() == '/') ? text : folder_of(target) + "/" + text;
  }
  raise_file_error(FileOperation::open_output, ELOOP);
}

// Does not ask whether the file is open under another number, as open_output does, so several
// numbers may read one file.
void TextFiles::open_input(int number, std::string_view name) {
  constexpr FileOperation operation = FileOperation::open_input;
  const FileName normal = normalise_file_name(name, false);
  // The name is normalised first, so an invalid name is reported ahead of a bad or occupied
  // number.
  check_free(number);
  const std::optional<std::string> folder = lookup_.find_folder(normal, operation);
  if (!folder) raise_system_error(error::path_not_found, ENOENT);
  const std::vector<std::string> found = lookup_.candidates(*folder, normal.file, operation);
  if (found.empty()) raise_system_error(error::file_not_found, ENOENT);

  int fd = -1;
  if (const int failed = files_.open_read(join_path(*folder, found.front()), fd)) {
    raise_file_error(operation, failed);
  }
  auto input = std::make_unique<InputFile>(files_, fd);
  FileStatus status;
  // The status is taken from the descriptor, not the path, so it describes the very file being
  // read even if the name changes meanwhile.
  if (const int failed = files_.file_status(fd, status)) raise_file_error(operation, failed);
  if (status.is_folder()) raise_system_error(error::path_file_access, EISDIR);
  if (!status.is_regular()) raise_error(error::file_not_found);
  // The slot is filled last; a failure in any step above leaves the number free.
  open_[number] = std::make_unique<OpenFile>(OpenFile{normal.full, status, std::move(input), {}});
}

void TextFiles::open_output(int number, std::string_view name) {
  constexpr FileOperation operation = FileOperation::open_output;
  const FileName normal = normalise_file_name(name, false);
  check_free(number);
  // Checked by name before the disk is consulted, since a file being newly written may have no
  // status to compare.
  if (is_open_anywhere(normal.full, nullptr)) raise_error(error::file_already_open);
  const std::optional<std::string> folder = lookup_.find_folder(normal, operation);
  if (!folder) raise_system_error(error::path_not_found, ENOENT);
  const std::vector<std::string> found = lookup_.candidates(*folder, normal.file, operation);
  // An existing file keeps its spelling on disk; only when none matches is a name made up from the
  // normalised one.
  const std::string target =
      target_of(join_path(*folder, found.empty() ? lookup_.disk_name(normal.file) : found[0]));

  std::optional<FileStatus> old;
  FileStatus status;
  if (const int failed = files_.status(target, status)) {
    // A missing target is the normal case of a new file and leaves `old` empty; other failures are
    // errors.
    if (failed != ENOENT) raise_file_error(operation, failed);
  } else {
    if (!status.is_regular()) raise_error(error::path_file_access);
    // Repeats the check with the disk status, which catches a file already open through a link or
    // another spelling.
    if (is_open_anywhere(normal.full, &status)) raise_error(error::file_already_open);
    if (const int refused = files_.may_write(target)) raise_file_error(operation, refused);
    old = status;
  }
  auto output = std::make_unique<OutputFile>(files_, target, old);
  open_[number] = std::make_unique<OpenFile>(OpenFile{normal.full, old, {}, std::move(output)});
}

// Closing a number that is in range but not open does nothing.
void TextFiles::close_file(int number) {
  check_range(number);
  // Moving the file out empties the slot before finish() runs, so the number is free again even
  // when finish() throws.
  const std::unique_ptr<OpenFile> file = std::move(open_[number]);
  if (file && file->output) file->output->finish();
}

// A failure does not stop the loop: the remaining files are still closed, and the first error is
// thrown at the end. Later ones are lost.
void TextFiles::close_all() {
  std::optional<RuntimeError> first;
  for (int number = 1; number <= highest_number; ++number) {
    try {
      close_file(number);
    } catch (const RuntimeError& failure) {
      if (!first) first = failure;
    }
  }
  if (first) throw *first;
}

void TextFiles::close_all_files() {
  for (int number = 1; number <= highest_number; ++number) {
    try {
      close_file(number);
    } catch (const RuntimeError&) {
      // Restart, the ending and the hand-over go on; the old file stays as it was.
    }
  }
}

bool TextFiles::at_end(int number) {
  OpenFile& file = open_number(number);
  if (!file.input) raise_error(error::bad_file_mode);
  return file.input->at_end();
}

// Fields are stored one by one, so when the third of three fails, the first two targets already
// hold their new values. A file open for output raises error 62, where at_end raises 54.
void TextFiles::read_fields(int number, std::initializer_list<FieldTarget> targets) {
  OpenFile& file = open_number(number);
  if (!file.input) raise_error(error::input_past_end);
  for (const FieldTarget& target : targets) {
    if (float* const* real = std::get_if<float*>(&target)) {
      const std::string text = read_number_field(*file.input);
      **real = to_single(forms_.number_from_text(text));
    } else {
      *std::get<std::string*>(target) = read_string_field(*file.input);
    }
  }
}

// Counts from 1: before any line end has been read the result is 1, after two it is 3. An output
// gives 0.
int TextFiles::line_number(int number) {
  OpenFile& file = open_number(number);
  if (!file.input) return 0;
  return static_cast<int>(file.input->line_ends()) + 1;
}

std::string TextFiles::read_line(int number) {
  OpenFile& file = open_number(number);
  if (!file.input) raise_error(error::input_past_end);
  // The qualifier is needed because this member hides the free function of the same name.
  return zolt::read_line(*file.input);
}

// The whole record is built before the single write, so an error while formatting a number writes
// nothing. "A" and "B" give A,B and CR LF; text is added without quotes, and an empty list gives a
// bare line end.
void TextFiles::write_record(int number, std::initializer_list<FieldValue> values) {
  OpenFile& file = open_number(number);
  if (!file.output) raise_error(error::bad_file_mode);
  std::string line;
  for (const FieldValue& value : values) {
    // The list's elements are contiguous, so only the first has the address begin(); it gets no
    // comma.
    if (&value != values.begin()) line += ',';
    if (const float* real = std::get_if<float>(&value)) {
      line += forms_.written_number(*real);
    } else {
      line += std::get<std::string_view>(value);
    }
  }
  line += "\r\n";
  file.output->write(line);
}

// With wildcards all matching files go; otherwise only the first candidate that is a regular file.
// Deletion runs file by file, so an error midway leaves the earlier ones deleted.
void TextFiles::delete_file(std::string_view name) {
  constexpr FileOperation operation = FileOperation::delete_file;
  const FileName normal = normalise_file_name(name, true);
  const std::optional<std::string> folder = lookup_.find_folder(normal, operation);
  if (!folder) raise_system_error(error::file_not_found, ENOENT);
  std::vector<DiskEntry> doomed;
  if (normal.has_wildcards()) {
    doomed = lookup_.matching_files(*folder, normal.file, operation);
  } else {
    for (const std::string& found : lookup_.candidates(*folder, normal.file, operation)) {
      DiskEntry entry{join_path(*folder, found), normal.file, {}};
      if (files_.status(entry.path, entry.status) == 0 && entry.status.is_regular()) {
        doomed.push_back(std::move(entry));
        break;
      }
    }
  }
  if (doomed.empty()) raise_system_error(error::file_not_found, ENOENT);
  // Cuts the file part off the normalised name, so that each match can be compared with the full
  // names of open files.
  const std::string prefix = normal.full.substr(0, normal.full.size() - normal.file.size());
  for (const DiskEntry& entry : doomed) {
    if (is_open_anywhere(prefix + entry.name, &entry.status)) {
      raise_error(error::file_already_open);
    }
    // POSIX removal depends on rights to the folder, not the file, so without this test a
    // write-protected file could be deleted.
    if (const int refused = files_.may_write(entry.path)) raise_file_error(operation, refused);
    if (const int failed = files_.remove(entry.path)) raise_file_error(operation, failed);
  }
}

// Searches as a wildcard delete does, even for a plain name, but hands back an empty result
// instead of raising error 53 for it. A folder that is not found still raises it.
std::vector<DiskEntry> TextFiles::list_files(std::string_view pattern) {
  constexpr FileOperation operation = FileOperation::delete_file;
  const FileName normal = normalise_file_name(pattern, true);
  const std::optional<std::string> folder = lookup_.find_folder(normal, operation);
  if (!folder) raise_system_error(error::file_not_found, ENOENT);
  return lookup_.matching_files(*folder, normal.file, operation);
}

}  // namespace zolt
