/*
 * Maps normalised names onto the names on disk by listing folders and comparing in PC characters.
 * disk_name and listed_name convert between PC bytes and UTF-8 through the functions in forms_.
 * find_folder walks down from root_, asking candidates for the disk names of each step, while
 * matching_files tests one folder's names against a pattern. The lookup keeps references to the
 * file system and the forms, so both must outlive it.
 */
#include "system/file_lookup.h"

#include <algorithm>

namespace zolt {
namespace {

// The value's size picks a length of one to four bytes. For example, U+00E9 takes two: 0xC0 | 3
// gives 0xC3 and 0x80 | 0x29 gives 0xA9.
void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// The next character of UTF-8 `text` from `at`, std::nullopt for a malformed, overlong or
// surrogate sequence.
std::optional<char32_t> next_utf8(std::string_view text, std::size_t& at) {
  // Reads without a bounds check, so the caller must pass an `at` below text.size(), as the loop
  // in listed_name does.
  const auto lead = static_cast<unsigned char>(text[at++]);
  if (lead < 0x80) return lead;
  int more = 0;
  char32_t c = 0;
  // The leading one bits of the first byte tell how many bytes follow, and the mask keeps its
  // share of the value. A continuation byte standing first, or a byte from 0xF8 up, matches no
  // branch.
  if ((lead & 0xE0) == 0xC0) {
    more = 1, c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    more = 2, c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    more = 3, c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  for (int i = 0; i < more; ++i) {
    if (at >= text.size()) return std::nullopt;
    const auto next = static_cast<unsigned char>(text[at++]);
    if ((next & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by the number of following bytes: the least character that needs that many. The bytes
  // 0xC1 0x81 decode to 0x41, which is below 0x80, so they are refused instead of passing for an
  // "A".
  constexpr char32_t least[] = {0, 0x80, 0x800, 0x10000};
  if (c < least[more] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  return c;
}

}  // namespace

std::string join_path(const std::string& folder, std::string_view name) {
  std::string path = folder;
  path += '/';
  path += name;
  return path;
}

FileLookup::FileLookup(FileSystem& files, const FileTextForms& forms, std::string root)
    : files_(files), forms_(forms), root_(std::move(root)) {}

std::string FileLookup::disk_name(std::string_view name) const {
  std::string result;
  for (char c : name) append_utf8(result, forms_.to_unicode(static_cast<std::uint8_t>(c)));
  return result;
}

std::optional<std::string> FileLookup::listed_name(std::string_view disk_name) const {
  std::string result;
  for (std::size_t at = 0; at < disk_name.size();) {
    const std::optional<char32_t> c = next_utf8(disk_name, at);
    if (!c) return std::nullopt;
    const std::optional<std::uint8_t> code = forms_.from_unicode(*c);
    if (!code) return std::nullopt;
    result += static_cast<char>(*code);
  }
  return result;
}

std::vector<std::string> FileLookup::sorted_names(const std::string& folder,
                                                  FileOperation operation) {
  std::vector<std::string> names;
  if (const int failed = files_.list(folder, names)) raise_file_error(operation, failed);
  // The listing comes in no particular order; sorting the strings compares them as bytes, which
  // makes the result repeatable.
  std::sort(names.begin(), names.end());
  return names;
}

// `step` must be a non-empty upper-case 8.3 step: strict_8_3_form answers an empty string for
// names it refuses, and the comparison below relies on that never being equal to `step`.
std::vector<std::string> FileLookup::candidates(const std::string& folder, std::string_view step,
                                                FileOperation operation) {
  const std::string exact = disk_name(step);
  std::vector<std::string> names;
  const int failed = files_.list(folder, names);
  if (failed) {
    // A folder that may be searched but not read still finds the exact name.
    FileStatus status;
    std::string link;
    // status() follows links and so fails for a link whose target is missing; link_text() still
    // shows that the name itself exists.
    if (files_.status(join_path(folder, exact), status) == 0 ||
        files_.link_text(join_path(folder, exact), link) == 0) {
      return {exact};
    }
    raise_file_error(operation, failed);
  }
  std::sort(names.begin(), names.end());
  std::vector<std::string> found;
  for (const std::string& name : names) {
    if (name == exact) {
      // The exact name goes to the front wherever it was sorted. For the step TEST.ZLT, the names
      // test.zlt, TEST.ZLT and Test.zlt come back as TEST.ZLT, Test.zlt, test.zlt.
      found.insert(found.begin(), name);
      continue;
    }
    const std::optional<std::string> listed = listed_name(name);
    if (listed && strict_8_3_form(*listed) == step) found.push_back(name);
  }
  return found;
}

std::optional<std::string> FileLookup::find_folder(const FileName& name, FileOperation operation) {
  if (name.other_drive) return std::nullopt;
  // With no folder steps the result is root_ itself, without a look at the disk.
  std::string path = root_;
  for (const std::string& step : name.folders) {
    bool found = false;
    for (const std::string& candidate : candidates(path, step, operation)) {
      FileStatus status;
      // Taking the first candidate that is a folder keeps a plain file with the exact name from
      // hiding a folder in another case. The choice is final: a later step that is not found does
      // not come back to try the next candidate.
      if (files_.status(join_path(path, candidate), status) == 0 && status.is_folder()) {
        path = join_path(path, candidate);
        found = true;
        break;
      }
    }
    if (!found) return std::nullopt;
  }
  return path;
}

std::vector<DiskEntry> FileLookup::matching_files(const std::string& folder,
                                                  std::string_view pattern,
                                                  FileOperation operation) {
  std::vector<DiskEntry> found;
  for (const std::string& name : sorted_names(folder, operation)) {
    const std::optional<std::string> listed = listed_name(name);
    if (!listed) continue;
    const std::string form = strict_8_3_form(*listed);
    if (form.empty() || !matches_pattern(pattern, form)) continue;
    DiskEntry entry{join_path(folder, name), form, {}};
    // A name that vanished after the listing, or a link that leads nowhere, is left out without an
    // error.
    if (files_.status(entry.path, entry.status) == 0 && entry.status.is_regular()) {
      found.push_back(std::move(entry));
    }
  }
  return found;
}

}  // namespace zolt
