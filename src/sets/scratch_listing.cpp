/*
 * Turns the sets found on disk into directory-style text lines and saves them in the scratch file.
 * directory_lines builds the whole text from the entries, and write_scratch_listing opens, fills
 * and closes the file. Most failures come back as false with a note, so that the caller can show
 * the sets straight from the same entries.
 */
#include "sets/scratch_listing.h"

#include <time.h>

#include <cstdio>

#include "system/runtime_error.h"

namespace zolt {
namespace {

constexpr std::size_t name_columns = 8;

// The date and time columns: "12-31-26  11:30p".
std::string date_and_time(time_t modified) {
  struct tm local {};
  localtime_r(&modified, &local);
  // Twelve-hour clock: hour 0 gives 12 with a, 12 gives 12 with p, and 23 gives 11 with p.
  const int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char text[32];
  // tm_mon counts from 0 and tm_year from 1900, so December 2026 (11 and 126) prints as 12 and 26.
  std::snprintf(text, sizeof text, "%02d-%02d-%02d  %2d:%02d%c", local.tm_mon + 1, local.tm_mday,
                local.tm_year % 100, hour, local.tm_min, local.tm_hour < 12 ? 'a' : 'p');
  return text;
}

std::string set_line(const DiskEntry& set) {
  char size[16];
  std::snprintf(size, sizeof size, "%10lld", static_cast<long long>(set.status.size_bytes));
  return listed_set_name(set) + " ZLT" + size + " " + date_and_time(set.status.modified);
}

// Columns 10 to 12 of this line are digits or blanks and "Fi", never ZLT.
std::string summary_line(const std::vector<DiskEntry>& sets) {
  long long total = 0;
  for (const DiskEntry& set : sets) total += set.status.size_bytes;
  char text[64];
  std::snprintf(text, sizeof text, "%9zu File(s) %10lld bytes", sets.size(), total);
  return text;
}

}  // namespace

std::string listed_set_name(const DiskEntry& set) {
  // Without a dot, find gives npos and substr keeps the whole name. "A.ZLT" becomes "A" and seven
  // blanks, which puts ZLT in column 10 of the set's line.
  std::string name = set.name.substr(0, set.name.find('.'));
  if (name.size() < name_columns) name.resize(name_columns, ' ');
  return name;
}

std::vector<std::string> directory_lines(const std::vector<DiskEntry>& sets) {
  std::vector<std::string> lines{" Volume in drive C is ZOLT", " Directory of C:\\",
                                 " Sets stored here as *.ZLT", ""};
  for (const DiskEntry& set : sets) lines.push_back(set_line(set));
  lines.push_back(summary_line(sets));
  return lines;
}

bool write_scratch_listing(TextFiles& files, const std::vector<DiskEntry>& sets,
                           FailureNotes& notes) {
  const std::string doing = "write the scratch file " + files.shown_name("ZLT");
  try {
    files.open_output(scratch_file_number, scratch_file_name);
  } catch (const RuntimeError& failure) {
    // An already open number 5 belongs to an earlier open, so this error goes on to the caller
    // instead of becoming false.
    if (failure.number() == error::file_already_open) throw;
    notes.note_system_failure(doing, failure);
    return false;
  }
  // A second try block, because from here on number 5 is open and must be closed before false is
  // returned; after a failed open there is nothing to close.
  try {
    for (const std::string& line : directory_lines(sets)) {
      files.write_record(scratch_file_number, {std::string_view(line)});
    }
    // Closing stays inside the try, since a save can still fail here.
    files.close_file(scratch_file_number);
    return true;
  } catch (const RuntimeError& failure) {
    notes.note_system_failure(doing, failure);
    // The save was discarded; closing the number again only repeats its error.
    try {
      files.close_file(scratch_file_number);
    } catch (const RuntimeError&) {
    }
    return false;
  }
}

}  // namespace zolt
