#pragma once
// What the file tests share: the console's text forms that the program hands the files,
// and text files rooted in a fresh temporary folder on the real file system.

#include <gtest/gtest.h>

#include "system/cp437.h"
#include "console/number_format.h"
#include "console/number_parse.h"
#include "support/temp_folder.h"
#include "system/posix_file_system.h"
#include "system/text_files.h"

namespace zolt::testing {

inline const FileTextForms& console_forms() {
  static const FileTextForms forms{format_written, number_from_text, cp437::to_unicode,
                                   cp437::from_unicode};
  return forms;
}

class FilesTest : public ::testing::Test {
 protected:
  TempFolder folder;
  PosixFileSystem posix;
  TextFiles files{posix, console_forms(), folder.path()};
};

}  // namespace zolt::testing
