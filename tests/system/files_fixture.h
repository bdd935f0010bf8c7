#pragma once
// What the file tests share: the console's text forms that the program hands the files,
// and text files rooted in a fresh temporary folder on the real file system.

#include <gtest/gtest.h>

#include "support/console_forms.h"
#include "support/temp_folder.h"
#include "system/posix_file_system.h"
#include "system/text_files.h"

namespace zolt::testing {

class FilesTest : public ::testing::Test {
 protected:
  TempFolder folder;
  PosixFileSystem posix;
  TextFiles files{posix, console_forms(), folder.path()};
};

}  // namespace zolt::testing
