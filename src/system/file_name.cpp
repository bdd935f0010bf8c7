/*
 * Normalises file names and matches them against patterns as pure text work, without looking at
 * the disk. normalise_file_name tests for a device, takes off the drive and the leading separator,
 * then passes the steps through shorten_step and builds the full name from the results.
 * Normalising cuts parts that are too long, where strict_8_3_form refuses them with an empty
 * result. matches_pattern compares two names after both are padded to the same fixed layout.
 */
#include "system/file_name.h"

#include <algorithm>
#include <array>
#include <optional>

#include "system/runtime_error.h"

namespace zolt {
namespace {

constexpr std::size_t base_length = 8;
constexpr std::size_t extension_length = 3;
constexpr std::size_t longest_full_name = 129;
constexpr char current_drive = 'C';

constexpr std::array<std::string_view, 9> devices = {"KYBD", "SCRN", "CONS", "COM1", "COM2",
                                                     "LPT1", "LPT2", "LPT3", "PIPE"};

// Changes only the ASCII letters, whatever the locale. Bytes from 128 up stay as they are, so
// accented letters in different cases make different names.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string upper(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) { return upper(c); });
  return result;
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}
bool is_wildcard(char c) {
  return c == '*' || c == '?';
}

bool is_forbidden(char c) {
  // Where char is signed, bytes from 128 up would be negative and fall under the test for control
  // characters without this conversion.
  const auto byte = static_cast<unsigned char>(c);
  if (byte < 32) return true;
  return std::string_view("\"+,:;<=>[]|").find(c) != std::string_view::npos;
}

bool names_device(std::string_view name) {
  // A device is four characters and a colon at the very start, and what follows does not matter:
  // "com1:x" names one, "COM1" is an ordinary file name.
  if (name.size() < 5 || name[4] != ':') return false;
  const std::string head = upper(name.substr(0, 4));
  return std::find(devices.begin(), devices.end(), head) != devices.end();
}

[[noreturn]] void bad_name() {
  raise_error(error::bad_file_name);
}

// One step made into its 8.3 form: the base cut at 8 with a dot put in before a ninth
// character, the extension cut at 3; a second dot makes the step invalid.
std::string shorten_step(std::string_view step) {
  if (step.empty() || step.front() == '.') bad_name();
  if (std::any_of(step.begin(), step.end(), is_forbidden)) bad_name();
  const std::size_t dot = step.find('.');
  // Without a dot, `dot` is npos and the minimum is 8. LONGFILENAME becomes LONGFILE.NAM, and
  // "save.text" becomes SAVE.TEX. LONGFILENAME.TXT is refused: the cut after LONGFILE already
  // counts as the dot, so the written one is the second.
  std::string_view base = step.substr(0, std::min(dot, base_length));
  std::string_view rest = step.substr(base.size());
  if (!rest.empty() && rest.front() == '.') rest.remove_prefix(1);
  if (rest.find('.') != std::string_view::npos) bad_name();
  std::string result = upper(base);
  // A trailing dot leaves `rest` empty and disappears: "TEST." becomes TEST.
  if (!rest.empty()) result += "." + upper(rest.substr(0, extension_length));
  return result;
}

// Takes the drive off the front of `name`: std::nullopt for the current drive or none.
std::optional<char> take_drive(std::string_view& name) {
  if (name.size() < 2 || name[1] != ':') return std::nullopt;
  const char letter = upper(name[0]);
  if (letter < 'A' || letter > 'Z') bad_name();
  name.remove_prefix(2);
  if (letter == current_drive) return std::nullopt;
  return letter;
}

std::vector<std::string_view> split_steps(std::string_view path) {
  std::vector<std::string_view> steps;
  std::size_t start = 0;
  // Running one past the end pushes the last step too. Empty steps are kept, so a doubled or
  // trailing separator, or an empty path, yields an empty step that shorten_step refuses. The
  // steps are views into the caller's text.
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || is_separator(path[i])) {
      steps.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return steps;
}

std::string full_name(const FileName& name, char drive) {
  std::string full{drive, ':', '\\'};
  for (const std::string& folder : name.folders) full += folder + "\\";
  return full + name.file;
}

}  // namespace

bool FileName::has_wildcards() const {
  return std::any_of(file.begin(), file.end(), is_wildcard);
}

FileName normalise_file_name(std::string_view name, bool wildcards_allowed) {
  if (name.empty()) raise_error(error::bad_file_name_or_number);
  // Devices come before the drive and the steps, where the colon would make the name invalid and
  // give 64 instead of 68.
  if (names_device(name)) raise_error(error::device_unavailable);
  const std::optional<char> drive = take_drive(name);
  const bool from_root = !name.empty() && is_separator(name.front());
  if (drive && !from_root) raise_error(error::device_unavailable);
  if (from_root) name.remove_prefix(1);

  FileName result;
  result.other_drive = drive.has_value();
  const std::vector<std::string_view> steps = split_steps(name);
  for (std::size_t i = 0; i < steps.size(); ++i) {
    const std::string_view step = steps[i];
    const bool last = i + 1 == steps.size();
    // These steps must be handled before shorten_step, which refuses a leading dot. "A\..\B.TXT"
    // pushes A, pops it and ends as C:\B.TXT. As the last step they name no file.
    if (step == "." || step == "..") {
      if (step == ".." && !result.folders.empty()) result.folders.pop_back();
      if (last) bad_name();
      continue;
    }
    std::string shortened = shorten_step(step);
    // Looks at the shortened step, so a wildcard that was cut off does not count: "TEST.TXT*" is
    // plain TEST.TXT.
    const bool wild = std::any_of(shortened.begin(), shortened.end(), is_wildcard);
    if (wild && (!last || !wildcards_allowed)) bad_name();
    if (last) {
      result.file = std::move(shortened);
    } else {
      result.folders.push_back(std::move(shortened));
    }
  }
  result.full = full_name(result, drive.value_or(current_drive));
  // The limit applies to the resolved and shortened name with its drive, not to the text as typed.
  if (result.full.size() > longest_full_name) bad_name();
  return result;
}

std::string strict_8_3_form(std::string_view step) {
  if (step.empty() || step.front() == '.') return {};
  // A backslash may stand in a name on disk, but here it separates steps, so no normalised step
  // could ever ask for such a name.
  const auto invalid = [](char c) { return is_forbidden(c) || is_wildcard(c) || c == '\\'; };
  if (std::any_of(step.begin(), step.end(), invalid)) return {};
  const std::size_t dot = step.find('.');
  const std::string_view base = step.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : step.substr(dot + 1);
  if (base.size() > base_length || extension.size() > extension_length) return {};
  if (extension.find('.') != std::string_view::npos) return {};
  // Normalising drops a trailing dot, so a disk name that ends in one could not be reached.
  if (dot != std::string_view::npos && extension.empty()) return {};
  return upper(step);
}

namespace {

// A base or an extension padded to `width`, with * spread into ? to its end.
std::string field_template(std::string_view field, std::size_t width) {
  std::string result;
  for (char c : field) {
    if (result.size() == width) break;
    if (c == '*') {
      result.resize(width, '?');
      break;
    }
    result += c;
  }
  result.resize(width, ' ');
  return result;
}

std::string name_template(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  return field_template(name.substr(0, dot), base_length) +
         field_template(extension, extension_length);
}

}  // namespace

bool matches_pattern(std::string_view pattern, std::string_view candidate) {
  const std::string wanted = name_template(pattern);
  const std::string have = name_template(candidate);
  // Both templates have 11 characters, so one index serves both. A ? also matches the padding:
  // "TEST?.ZLT" matches TEST.ZLT. The pattern "*" leaves three spaces for the extension, which
  // only a name without one has.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (wanted[i] != '?' && wanted[i] != have[i]) return false;
  }
  return true;
}

}  // namespace zolt
