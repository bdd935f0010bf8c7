#pragma once
// Finding the files a normalised name means in the folders on disk. Names on disk are the
// UTF-8 of their PC characters, and a name matches ignoring case: the exact upper-case
// name wins, otherwise the first match in byte order. A disk name that is not valid UTF-8
// or has a character outside the PC character set matches nothing.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "system/file_errors.h"
#include "system/file_name.h"
#include "system/file_system.h"
#include "system/file_text_forms.h"

namespace zolt {

struct DiskEntry {
  std::string path;   // the path on disk, below the root
  std::string name;   // the upper-case 8.3 name in PC characters
  FileStatus status;  // following symbolic links
};

class FileLookup {
 public:
  // `root` is the folder that stands as the root of drive C:.
  FileLookup(FileSystem& files, const FileTextForms& forms, std::string root);

  // The path of the name's folder, each step matched ignoring case; std::nullopt when a
  // step does not exist or is no folder. A folder that cannot be listed raises the error
  // of `operation`.
  std::optional<std::string> find_folder(const FileName& name, FileOperation operation);

  // The names in `folder` that mean `step`, best first: the exact upper-case name, then
  // the others that match ignoring case, in byte order.
  std::vector<std::string> candidates(const std::string& folder, std::string_view step,
                                      FileOperation operation);

  // Every regular file in `folder` whose name has the 8.3 form and matches `pattern`, in
  // byte order of the names on disk.
  std::vector<DiskEntry> matching_files(const std::string& folder, std::string_view pattern,
                                        FileOperation operation);

  // The name on disk of a name in PC characters, and back (std::nullopt when it has no
  // such form).
  std::string disk_name(std::string_view name) const;
  std::optional<std::string> listed_name(std::string_view disk_name) const;

  FileSystem& files() { return files_; }

 private:
  std::vector<std::string> sorted_names(const std::string& folder, FileOperation operation);

  FileSystem& files_;
  const FileTextForms& forms_;
  std::string root_;
};

// `folder` + "/" + `name`.
std::string join_path(const std::string& folder, std::string_view name);

}  // namespace zolt
