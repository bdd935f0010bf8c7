#include "console/plain_screen_terminfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

namespace zolt {

namespace {

// The compiled format (term(5)): a header of six little-endian 16-bit words (magic,
// size of the names, count of booleans, of numbers, of strings, size of the string
// table), the names, the booleans, a pad byte to an even offset, the numbers (2 bytes
// each, or 4 with the 32-bit magic) and the 16-bit string offsets; -1 marks absent.
constexpr int magic_16 = 0432;
constexpr int magic_32 = 01036;
constexpr std::size_t header_bytes = 12;
// The positions of enter_ca_mode, exit_ca_mode and keypad_xmit in terminfo's strings.
constexpr std::size_t enter_ca_mode_slot = 28;
constexpr std::size_t exit_ca_mode_slot = 40;
constexpr std::size_t keypad_xmit_slot = 89;
// DECKPAM, the application mode of the numeric keypad.
constexpr std::string_view keypad_application_mode = "\033=";

// Where an entry's string capabilities are: their count, the offset of their 16-bit
// offsets and of the text that the offsets point into.
struct StringTable {
  std::size_t count = 0;
  std::size_t offsets = 0;
  std::size_t text = 0;
};

int word_at(const std::string& data, std::size_t offset) {
  return static_cast<unsigned char>(data[offset]) |
         (static_cast<unsigned char>(data[offset + 1]) << 8);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// The folders ncurses searches, in its order.
std::vector<std::string> search_folders() {
  std::vector<std::string> folders;
  if (const char* terminfo = std::getenv("TERMINFO")) folders.emplace_back(terminfo);
  if (const char* home = std::getenv("HOME")) folders.push_back(std::string(home) + "/.terminfo");
  const std::vector<std::string> system = {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo"};
  if (const char* dirs = std::getenv("TERMINFO_DIRS")) {
    std::istringstream list(dirs);
    for (std::string folder; std::getline(list, folder, ':');) {
      if (folder.empty()) {
        folders.insert(folders.end(), system.begin(), system.end());
      } else {
        folders.push_back(folder);
      }
    }
  }
  folders.insert(folders.end(), system.begin(), system.end());
  return folders;
}

// The entry's subfolder name: its first letter, or that letter in hexadecimal on file
// systems that ignore case.
std::vector<std::string> subfolders_of(const std::string& term) {
  static const char* hex_digits = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  return {std::string(1, term[0]), std::string{hex_digits[first >> 4], hex_digits[first & 15]}};
}

}  // namespace

std::optional<StringTable> string_table_of(const std::string& entry) {
  if (entry.size() < header_bytes) return std::nullopt;
  const int magic = word_at(entry, 0);
  if (magic != magic_16 && magic != magic_32) return std::nullopt;
  const std::size_t names = static_cast<std::size_t>(word_at(entry, 2));
  const std::size_t booleans = static_cast<std::size_t>(word_at(entry, 4));
  const std::size_t numbers = static_cast<std::size_t>(word_at(entry, 6));
  StringTable table;
  table.count = static_cast<std::size_t>(word_at(entry, 8));
  table.offsets = header_bytes + names + booleans;
  table.offsets += table.offsets % 2;
  table.offsets += numbers * (magic == magic_32 ? 4 : 2);
  table.text = table.offsets + table.count * 2;
  if (table.text + static_cast<std::size_t>(word_at(entry, 10)) > entry.size()) return std::nullopt;
  return table;
}

std::string without_alternate_screen(std::string entry) {
  const std::optional<StringTable> table = string_table_of(entry);
  if (!table) return {};
  if (table->count <= exit_ca_mode_slot) return entry;  // neither capability is there
  for (std::size_t capability : {enter_ca_mode_slot, exit_ca_mode_slot}) {
    entry[table->offsets + capability * 2] = static_cast<char>(0xFF);
    entry[table->offsets + capability * 2 + 1] = static_cast<char>(0xFF);
  }
  return entry;
}

std::string with_numeric_keypad(std::string entry) {
  const std::optional<StringTable> table = string_table_of(entry);
  if (!table || table->count <= keypad_xmit_slot) return entry;
  const std::size_t slot = table->offsets + keypad_xmit_slot * 2;
  const int offset = word_at(entry, slot);
  if (offset >= 0x8000) return entry;  // absent or cancelled
  const std::size_t start = table->text + static_cast<std::size_t>(offset);
  const std::size_t end = entry.find('\0', start);
  if (start >= entry.size() || end == std::string::npos) return entry;
  const std::string_view value(entry.data() + start, end - start);
  if (value.size() > keypad_application_mode.size() && value.ends_with(keypad_application_mode)) {
    entry[end - keypad_application_mode.size()] = '\0';
  } else if (value.size() > keypad_application_mode.size() &&
             value.starts_with(keypad_application_mode)) {
    const int moved = offset + static_cast<int>(keypad_application_mode.size());
    entry[slot] = static_cast<char>(moved & 0xFF);
    entry[slot + 1] = static_cast<char>(moved >> 8);
  }
  return entry;
}

PlainScreenTerminfo::PlainScreenTerminfo(const std::string& term) {
  if (term.empty() || term.find('/') != std::string::npos) return;
  std::string entry;
  std::string subfolder;
  for (const std::string& folder : search_folders()) {
    for (const std::string& sub : subfolders_of(term)) {
      entry = read_file(folder + "/" + sub + "/" + term);
      if (!entry.empty()) {
        subfolder = sub;
        break;
      }
    }
    if (!entry.empty()) break;
  }
  const std::string patched = with_numeric_keypad(without_alternate_screen(entry));
  if (patched.empty()) return;

  const char* tmp = std::getenv("TMPDIR");
  std::string pattern =
      std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/zolt-terminfo-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return;
  directory_ = pattern;
  subfolder_ = directory_ + "/" + subfolder;
  if (mkdir(subfolder_.c_str(), 0700) != 0) return;
  file_ = subfolder_ + "/" + term;
  std::ofstream out(file_, std::ios::binary);
  out << patched;
  out.close();
  ready_ = static_cast<bool>(out);
}

PlainScreenTerminfo::~PlainScreenTerminfo() {
  if (!file_.empty()) unlink(file_.c_str());
  if (!subfolder_.empty()) rmdir(subfolder_.c_str());
  if (!directory_.empty()) rmdir(directory_.c_str());
}

}  // namespace zolt
