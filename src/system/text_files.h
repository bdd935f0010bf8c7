#pragma once
// The numbered sequential text files, 1 to 255: opened for reading from the start or for
// writing from the start, read as fields and lines, written as records of the written
// number form with CR LF line ends, and deleted by name with wildcards. Names are the
// program's (bytes in the PC character set, made full by normalise_file_name) and match
// the files on disk ignoring case; the root of drive C: is the folder given here. Every
// failure raises the numbered run-time error of the operation.

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "system/file_lookup.h"
#include "system/file_system.h"
#include "system/file_text_forms.h"

namespace zolt {

class InputFile;
class OutputFile;

// A variable that read_fields stores into: a single-precision real or a string.
using FieldTarget = std::variant<float*, std::string*>;
// A value that write_record writes.
using FieldValue = std::variant<float, std::string_view>;

class TextFiles {
 public:
  static constexpr int highest_number = 255;

  // `files` and `forms` must outlive the text files; `root` is the folder that stands as
  // the root of drive C:, the program's current folder.
  TextFiles(FileSystem& files, const FileTextForms& forms, std::string root = ".");
  // Closes every file quietly, as close_all_files().
  ~TextFiles();
  TextFiles(const TextFiles&) = delete;
  TextFiles& operator=(const TextFiles&) = delete;

  // Opens an existing regular file for reading. Raises 52, 55, 64, 68 for the number and
  // the name; 76 when a folder of the name is missing; 53 when the file is missing or is
  // no regular file (a FIFO or a device never blocks); 75 for a folder or no permission.
  void open_input(int number, std::string_view name);

  // Starts writing the file afresh; what was there stays until close. Raises as
  // open_input for the number and the name; 55 when the file is open under any number;
  // 76 for a missing folder (never 53); 75 for a folder, a file that is no regular file or
  // a file this user may not write (which stays unchanged); 67 or 61 when no file can be
  // made.
  void open_output(int number, std::string_view name);

  // Closes the number; an output file is written out, synced and put in place of the old
  // one. A number that is not open is ignored. A failed save is discarded, the old file
  // stays, the number is closed all the same, and 61 or 75 is raised.
  void close_file(int number);

  // close_file for every open number; raises the first failure after closing them all.
  void close_all();

  // close_all without raising anything: for restart, the ending and the hand-over.
  void close_all_files();

  // True when no data is left before the end of the data; reads nothing. Raises 52 for a
  // number that is not open, 54 for an output file.
  bool at_end(int number);

  // Reads one field per target, in order. Raises 52 for a number that is not open, 62 for
  // an output file or no data left, 6 or 13 for a number that cannot be converted; a
  // target whose read failed keeps its value.
  void read_fields(int number, std::initializer_list<FieldTarget> targets);

  // The line that the next read of input file `number` starts in, the first being 1 (a
  // line feed ends a line, after a carriage return or alone); 0 for an output file.
  // Raises 52 for a number that is not open.
  int line_number(int number);

  // The name as the system shows it (the UTF-8 of its PC characters), for messages.
  std::string shown_name(std::string_view name) const { return lookup_.disk_name(name); }

  // The rest of the current line. Raises 52, or 62 as read_fields.
  std::string read_line(int number);

  // Writes the values, separated by commas, as one line ended by CR LF. Raises 52 for a
  // number that is not open, 54 for an input file, 61 or 75 when the buffer cannot be
  // written out.
  void write_record(int number, std::initializer_list<FieldValue> values);

  // Deletes every regular file with an 8.3 name that `name` matches (* and ? allowed),
  // one after another in byte order of their names on disk; a name without wildcards
  // deletes the one file it means. Raises 64 for an invalid name, 53 when nothing matches
  // or a folder is missing, 55 for a file that is open, 75 for a file this user may not
  // write or delete; files deleted before an error stay deleted.
  void delete_file(std::string_view name);

  // The regular files with an 8.3 name that `pattern` matches (* and ? allowed), in byte
  // order of their names on disk, each with its upper-case name in PC characters, its size
  // and time. Raises 64 for an invalid pattern and 53 when a folder of it is missing.
  std::vector<DiskEntry> list_files(std::string_view pattern);

 private:
  struct OpenFile;

  OpenFile& open_number(int number);
  void check_free(int number) const;
  bool is_open_anywhere(const std::string& full, const FileStatus* status) const;
  std::string target_of(const std::string& path);

  FileSystem& files_;
  const FileTextForms& forms_;
  FileLookup lookup_;
  // Without an initialiser: clang would need OpenFile complete here to destroy its `{}`.
  std::array<std::unique_ptr<OpenFile>, highest_number + 1> open_;
};

}  // namespace zolt
