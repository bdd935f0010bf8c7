// Which numbered error each failure gives: the mapping of the system's errors, then the
// failures met on real files, as an unprivileged user where permissions matter.

#include "system/file_errors.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "support/child_process.h"
#include "support/error_number.h"
#include "system/files_fixture.h"

namespace zolt {
namespace {

using testing::error_number_of;

// Compares the mapping alone, without touching a file. One errno can give different numbers by
// operation: ENOENT is 53 for reading and deleting but 76 for writing, while ENOSPC is 61 for all
// four.
TEST(FileErrors, SystemErrorsByOperation) {
  using Op = FileOperation;
  struct Row {
    int errno_value;
    int open_input, open_output, delete_file, transfer;
  };
  const Row rows[] = {
      {ENOENT, 53, 76, 53, 75}, {ENOTDIR, 53, 76, 53, 75}, {ENAMETOOLONG, 64, 64, 64, 75},
      {EACCES, 75, 75, 75, 75}, {EPERM, 75, 75, 75, 75},   {EROFS, 75, 75, 75, 75},
      {EISDIR, 75, 75, 75, 75}, {EIO, 75, 75, 75, 75},     {EMFILE, 53, 67, 67, 75},
      {ENFILE, 53, 67, 67, 75}, {ENOSPC, 61, 61, 61, 61},  {EDQUOT, 61, 61, 61, 61},
      {EFBIG, 61, 61, 61, 61},  {ETXTBSY, 70, 70, 70, 75}, {ELOOP, 53, 67, 75, 75},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(file_error_number(Op::open_input, row.errno_value), row.open_input)
        << row.errno_value;
    EXPECT_EQ(file_error_number(Op::open_output, row.errno_value), row.open_output)
        << row.errno_value;
    EXPECT_EQ(file_error_number(Op::delete_file, row.errno_value), row.delete_file)
        << row.errno_value;
    EXPECT_EQ(file_error_number(Op::transfer, row.errno_value), row.transfer) << row.errno_value;
  }
}

using FileErrorsOnDisk = testing::FilesTest;

TEST_F(FileErrorsOnDisk, MissingFilesAndFolders) {
  folder.write("A.ZLT", "1");
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "NONE.ZLT"); }), 53);
  // The mapping gives 53 for ENOENT when opening for input, yet a missing folder gives 76 here, so
  // the number depends on which step of the path is missing and not on the errno alone. Deleting
  // makes no such difference and gives 53 below.
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "NOFOLDER\\A.ZLT"); }), 76);
  // A.ZLT exists but is a file, so using it as a folder counts as a missing folder.
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "A.ZLT\\B.ZLT"); }), 76);
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "d:\\A.ZLT"); }), 76);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "NOFOLDER\\A.ZLT"); }), 76);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "A.ZLT\\B.ZLT"); }), 76);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "d:\\A.ZLT"); }), 76);
  EXPECT_EQ(error_number_of([&] { files.delete_file("NOFOLDER\\A.ZLT"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.delete_file("A.ZLT\\B.ZLT"); }), 53);
  // A failed open leaves the number closed.
  EXPECT_EQ(error_number_of([&] { files.at_end(1); }), 52);
}

TEST_F(FileErrorsOnDisk, OnlyRegularFilesAreOpened) {
  ASSERT_EQ(mkfifo((folder / "FIFO.ZLT").c_str(), 0666), 0);
  ASSERT_EQ(symlink("/dev/null", (folder / "NULL.ZLT").c_str()), 0);
  ASSERT_EQ(mkdir((folder / "DIR.ZLT").c_str(), 0755), 0);
  // A FIFO without a writer would block an ordinary open for ever.
  const int fifo = testing::run_in_child([&] {
    // Should the open block after all, SIGALRM ends the child after ten seconds and the status is
    // no longer 53, so the test fails instead of hanging.
    alarm(10);
    return error_number_of([&] { files.open_input(1, "FIFO.ZLT"); });
  });
  EXPECT_EQ(fifo, 53);
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "NULL.ZLT"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.open_input(1, "DIR.ZLT"); }), 75);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "FIFO.ZLT"); }), 75);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "NULL.ZLT"); }), 75);
  EXPECT_EQ(error_number_of([&] { files.open_output(1, "DIR.ZLT"); }), 75);
  EXPECT_EQ(error_number_of([&] { files.delete_file("FIFO.ZLT"); }), 53);
  EXPECT_EQ(error_number_of([&] { files.delete_file("DIR.ZLT"); }), 53);
  // The refused opens and deletions left the three entries in place and added nothing beside them.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"DIR.ZLT", "FIFO.ZLT", "NULL.ZLT"}));
}

TEST_F(FileErrorsOnDisk, NoFileHandleLeft) {
  folder.write("A.ZLT", "1");
  folder.write("WARM.ZLT", "1");
  // Runs in a child because the lowered limit and the handles used up last as long as the process;
  // the parent keeps its own.
  const auto with_handles_used_up = [&](const std::function<void(const char*)>& open) {
    return testing::run_in_child([&] {
      // Once with handles to spare, so that a sanitizer's checks of these calls are done
      // while it can still open what it needs.
      open("WARM.ZLT");
      files.close_all_files();
      error_number_of([&] { open("NOFOLDER\\A.ZLT"); });
      const rlimit limit{32, 32};
      // 254 is none of the numbers expected below, so a limit that could not be set shows up as a
      // failure.
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 254;
      // The handles are kept open on purpose: closing one would leave room for the open under
      // test. The loop ends when the limit of 32 is reached.
      while (::open("/dev/null", O_RDONLY) >= 0) {
      }
      return error_number_of([&] { open("A.ZLT"); });
    });
  };
  EXPECT_EQ(with_handles_used_up([&](const char* name) { files.open_input(1, name); }), 53);
  EXPECT_EQ(with_handles_used_up([&](const char* name) { files.open_output(1, name); }), 67);
  // The output open that failed did not empty the existing file.
  EXPECT_EQ(folder.read("A.ZLT"), "1");
}

// A folder that belongs to the unprivileged user, holding files it may and may not use.
class PermissionsTest : public testing::FilesTest {
 protected:
  // The modes are set last: without root's rights, nothing could be written into LOCKED or CLOSED
  // once they are 0555 and 0.
  void SetUp() override {
    folder.write("RO.ZLT", "read only");
    folder.write("SECRET.ZLT", "secret");
    ASSERT_EQ(mkdir((folder / "LOCKED").c_str(), 0755), 0);
    folder.write("LOCKED/W.ZLT", "in a locked folder");
    ASSERT_EQ(mkdir((folder / "CLOSED").c_str(), 0755), 0);
    folder.write("CLOSED/A.ZLT", "in a closed folder");
    // Only root may give files away. The empty name stands for the temporary folder itself, so the
    // unprivileged user can create and delete there; SECRET.ZLT, LOCKED and CLOSED stay with root.
    if (geteuid() == 0) {
      for (const char* name : {"", "/RO.ZLT", "/LOCKED/W.ZLT"}) {
        ASSERT_EQ(chown((folder.path() + name).c_str(), testing::nobody, testing::nobody), 0);
      }
    }
    ASSERT_EQ(chmod((folder / "RO.ZLT").c_str(), 0444), 0);
    ASSERT_EQ(chmod((folder / "SECRET.ZLT").c_str(), 0), 0);
    ASSERT_EQ(chmod((folder / "LOCKED").c_str(), 0555), 0);
    ASSERT_EQ(chmod((folder / "CLOSED").c_str(), 0), 0);
  }

  // Gives the number of the error the action raises when run as the unprivileged user, or 0 when
  // it raises none.
  int as_nobody(const std::function<void()>& action) {
    return testing::run_as_nobody([&] { return error_number_of(action); });
  }
};

TEST_F(PermissionsTest, AFileTheUserMayNotWriteIsReadOnly) {
  // The user may write to the folder, and that is all the system asks before a file is deleted or
  // replaced by a rename. The 75 therefore has to come from looking at the permissions of the file
  // itself.
  EXPECT_EQ(as_nobody([&] { files.open_output(1, "RO.ZLT"); }), 75);
  EXPECT_EQ(as_nobody([&] { files.delete_file("ro.zlt"); }), 75);
  EXPECT_EQ(as_nobody([&] { files.delete_file("*.ZLT"); }), 75);
  EXPECT_EQ(as_nobody([&] {
              files.open_input(1, "RO.ZLT");
              if (files.read_line(1) != "read only") throw std::runtime_error("other content");
            }),
            0);
  EXPECT_EQ(folder.read("RO.ZLT"), "read only");
}

TEST_F(PermissionsTest, AFileTheUserMayNotReadGivesAnAccessError) {
  EXPECT_EQ(as_nobody([&] { files.open_input(1, "SECRET.ZLT"); }), 75);
  // Without search permission on CLOSED the file cannot even be looked up, and this gives the
  // access error 75 rather than 53 for a missing file.
  EXPECT_EQ(as_nobody([&] { files.open_input(1, "CLOSED\\A.ZLT"); }), 75);
  EXPECT_EQ(as_nobody([&] { files.open_output(1, "CLOSED\\A.ZLT"); }), 75);
}

TEST_F(PermissionsTest, AFolderTheUserMayNotWriteKeepsItsFiles) {
  // W.ZLT belongs to the user, but a save makes a new file and renames it into place, which needs
  // write permission on the folder.
  EXPECT_EQ(as_nobody([&] { files.open_output(1, "LOCKED\\W.ZLT"); }), 75);
  EXPECT_EQ(as_nobody([&] { files.open_output(1, "LOCKED\\NEW.ZLT"); }), 75);
  EXPECT_EQ(as_nobody([&] { files.delete_file("LOCKED\\W.ZLT"); }), 75);
  EXPECT_EQ(folder.read("LOCKED/W.ZLT"), "in a locked folder");
  // No part of a refused save stays in the main folder.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"CLOSED", "LOCKED", "RO.ZLT", "SECRET.ZLT"}));
}

TEST_F(PermissionsTest, TheUserSavesAndDeletesItsOwnFiles) {
  // The second save replaces the first instead of adding to it, so only the record 440,3 remains.
  EXPECT_EQ(as_nobody([&] {
              files.open_output(1, "MINE.ZLT");
              files.write_record(1, {528.0f, 5.0f});
              files.close_file(1);
              files.open_output(1, "MINE.ZLT");
              files.write_record(1, {440.0f, 3.0f});
              files.close_file(1);
            }),
            0);
  EXPECT_EQ(folder.read("MINE.ZLT"), "440,3\r\n");
  EXPECT_EQ(as_nobody([&] { files.delete_file("MINE.ZLT"); }), 0);
  EXPECT_FALSE(folder.exists("MINE.ZLT"));
}

}  // namespace
}  // namespace zolt
