#pragma once
// File names as the program gives them, made into the one full name by which files are
// created, found and compared: upper case, 8.3 steps, on drive C:, whose root is the
// program's current folder. Names are bytes in the PC character set.

#include <string>
#include <string_view>
#include <vector>

namespace zolt {

struct FileName {
  // The folders below the root, then the file, each an upper-case 8.3 step ("TEST.ZLT";
  // "TEST" when there is no extension). "." and ".." are already resolved; ".." at the
  // root stays at the root.
  std::vector<std::string> folders;
  std::string file;
  // Started at the root of a drive other than C:, on which nothing exists.
  bool other_drive = false;
  // "C:\SETS\TEST.ZLT": the name that two open files are compared by.
  std::string full;

  bool has_wildcards() const;
};

// Normalises `name`. Raises error 52 for an empty name, 68 for a device name ("COM1:...")
// or a name relative to a drive other than C:, and 64 for an invalid name, a normalised
// name of more than 129 characters, or a wildcard (* ?) when `wildcards_allowed` is false
// or when it stands in a folder step.
FileName normalise_file_name(std::string_view name, bool wildcards_allowed);

// The 8.3 form of one step exactly as it stands, without the shortening rules of
// normalising: upper case, a base of 1 to 8 characters, at most one dot and an extension
// of up to 3, none of the characters a name may not hold, no wildcard. Empty when `step`
// is no such name; a file on disk counts only when its name has this form.
std::string strict_8_3_form(std::string_view step);

// True when the 8.3 name `candidate` (no wildcards) matches `pattern`, in which ? stands
// for any one character and * for the rest of the base or of the extension. "*" alone
// matches only names without an extension; "*.*" matches every name.
bool matches_pattern(std::string_view pattern, std::string_view candidate);

}  // namespace zolt
