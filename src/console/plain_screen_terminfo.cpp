#include "console/plain_screen_terminfo.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace zolt {

namespace {

// The compiled format (term(5)): a header of six little-endian 16-bit words (magic,
// size of the names, count of booleans, of numbers, of strings, size of the string
// table), the names, the booleans, a pad byte to an even offset, the numbers (2 bytes
// each, or 4 with the 32-bit magic) and the 16-bit string offsets; -1 marks absent.
constexpr int kMagic16 = 0432;
constexpr int kMagic32 = 01036;
constexpr std::size_t kHeaderBytes = 12;
// The positions of enter_ca_mode and exit_ca_mode in terminfo's string table.
constexpr std::size_t kEnterCaMode = 28;
constexpr std::size_t kExitCaMode = 40;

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
  static const char* kHex = "0123456789abcdef";
  const auto first = static_cast<unsigned char>(term[0]);
  return {std::string(1, term[0]), std::string{kHex[first >> 4], kHex[first & 15]}};
}

}  // namespace

std::string without_alternate_screen(std::string entry) {
  if (entry.size() < kHeaderBytes) return {};
  const int magic = word_at(entry, 0);
  if (magic != kMagic16 && magic != kMagic32) return {};
  const std::size_t names = static_cast<std::size_t>(word_at(entry, 2));
  const std::size_t booleans = static_cast<std::size_t>(word_at(entry, 4));
  const std::size_t numbers = static_cast<std::size_t>(word_at(entry, 6));
  const std::size_t strings = static_cast<std::size_t>(word_at(entry, 8));
  if (strings <= kExitCaMode) return entry;  // neither capability is there
  std::size_t offsets = kHeaderBytes + names + booleans;
  offsets += offsets % 2;
  offsets += numbers * (magic == kMagic32 ? 4 : 2);
  if (offsets + strings * 2 > entry.size()) return {};
  for (std::size_t capability : {kEnterCaMode, kExitCaMode}) {
    entry[offsets + capability * 2] = static_cast<char>(0xFF);
    entry[offsets + capability * 2 + 1] = static_cast<char>(0xFF);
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
  const std::string patched = without_alternate_screen(entry);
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
