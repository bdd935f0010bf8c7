#pragma once
// A fresh folder under /tmp for one test, removed with everything in it afterwards, with
// helpers to put bytes into files and read them back.

#include <string>
#include <vector>

namespace zolt::testing {

class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of `name` inside the folder.
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

  void write(const std::string& name, const std::string& bytes) const;
  // The bytes of the file, or "<missing>" when it does not exist.
  std::string read(const std::string& name) const;
  bool exists(const std::string& name) const;
  // Every name in the folder, sorted, hidden ones included.
  std::vector<std::string> names() const;

 private:
  std::string path_;
};

}  // namespace zolt::testing
