// Saving never loses a file: failures of writing, syncing and renaming, a full disk, the
// program killed half way, and what a save keeps of the file it replaces.

#include "system/output_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "support/child_process.h"
#include "support/error_number.h"
#include "system/files_fixture.h"
#include "system/unfinished_saves.h"

namespace zolt {
namespace {

using testing::error_number_of;

// The real file system, with a write, a sync or a rename that fails with a chosen errno,
// counting the blocks written.
class FaultyFileSystem : public PosixFileSystem {
 public:
  // An errno of 0 leaves the operation to the real file system.
  int write_error = 0;
  // How many writes still succeed once write_error is set: with 1, the first goes through and the
  // second fails.
  int writes_before_failure = 0;
  int sync_error = 0;
  int rename_error = 0;
  std::vector<std::size_t> written_blocks;

  int write(int fd, const char* data, std::size_t size) override {
    // Recorded before the fault is looked at, so refused blocks are counted too.
    written_blocks.push_back(size);
    // The counter goes down only while write_error is set. A refused block returns before the real
    // write, so none of it reaches the disk.
    if (write_error && writes_before_failure-- <= 0) return write_error;
    return PosixFileSystem::write(fd, data, size);
  }
  int sync(int fd) override { return sync_error ? sync_error : PosixFileSystem::sync(fd); }
  int rename(const std::string& from, const std::string& to) override {
    return rename_error ? rename_error : PosixFileSystem::rename(from, to);
  }
};

class SaveTest : public ::testing::Test {
 protected:
  void SetUp() override { folder.write("SET.ZLT", old); }

  // Writes `lines` records of 7 bytes into SET.ZLT under number 1.
  void write_lines(int lines) {
    for (int i = 0; i < lines; ++i) files.write_record(1, {528.0f, 5.0f});
  }

  // The old file as it was, nothing else in the folder, and number 1 free again.
  void expect_old_file_intact() {
    EXPECT_EQ(folder.read("SET.ZLT"), old);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"SET.ZLT"});
    // Clears the faults in place, in the object that files works on, so that the reopening below
    // meets a working file system.
    faults = FaultyFileSystem{};
    files.open_input(1, "SET.ZLT");
    files.close_file(1);
  }

  static constexpr const char* old = "440,3\r\n";
  testing::TempFolder folder;
  FaultyFileSystem faults;
  // Declared last because it is built from the folder and the faulty file system, and is therefore
  // destroyed before them.
  TextFiles files{faults, testing::console_forms(), folder.path()};
};

TEST_F(SaveTest, WritesWholeBlocksOfTheBuffer) {
  files.open_output(1, "SET.ZLT");
  write_lines(200);
  // 200 records of 7 bytes are 1400 bytes. Two full blocks of 512 have gone out by now; the other
  // 376 wait in the buffer until the file is closed.
  EXPECT_EQ(faults.written_blocks, std::vector<std::size_t>(2, 512));
  files.close_file(1);
  EXPECT_EQ(faults.written_blocks, (std::vector<std::size_t>{512, 512, 1400 - 1024}));
  EXPECT_EQ(folder.read("SET.ZLT").size(), 1400u);
}

// One failure to inject: the pointer to member picks which of the error fields receives the errno.
struct Fault {
  std::string name;
  int FaultyFileSystem::*which;
  int errno_value;
  // 100 records are 700 bytes, more than one block of 512, so a write happens before closing; a
  // single record of 7 bytes is first written at closing.
  int lines;  // written before closing: 100 fill the buffer, 1 does not
  int error;
  bool at_write;  // raised by write_record rather than by close_file
};

void PrintTo(const Fault& fault, std::ostream* os) {
  *os << fault.name;
}

class SaveFaultTest : public SaveTest, public ::testing::WithParamInterface<Fault> {};

TEST_P(SaveFaultTest, RaisesAndLeavesTheOldFile) {
  const Fault& fault = GetParam();
  files.open_output(1, "SET.ZLT");
  // Set only after the open, so that the save has begun when the fault strikes.
  faults.*fault.which = fault.errno_value;
  const int at_write = error_number_of([&] { write_lines(fault.lines); });
  EXPECT_EQ(at_write, fault.at_write ? fault.error : 0);
  // Closing raises the error even when write_record has already raised it, so a caller that missed
  // the first one still learns that the save failed.
  EXPECT_EQ(error_number_of([&] { files.close_file(1); }), fault.error);
  expect_old_file_intact();
}

TEST_P(SaveFaultTest, QuietClosingRaisesNothingAndLeavesTheOldFile) {
  const Fault& fault = GetParam();
  files.open_output(1, "SET.ZLT");
  faults.*fault.which = fault.errno_value;
  // The number is ignored here because only the closing is under test.
  error_number_of([&] { write_lines(fault.lines); });
  EXPECT_EQ(error_number_of([&] { files.close_all_files(); }), 0);
  expect_old_file_intact();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, SaveFaultTest,
    ::testing::Values(
        Fault{"WriteFullDisk", &FaultyFileSystem::write_error, ENOSPC, 100, 61, true},
        Fault{"WriteOverQuota", &FaultyFileSystem::write_error, EDQUOT, 100, 61, true},
        Fault{"WriteIoError", &FaultyFileSystem::write_error, EIO, 100, 75, true},
        Fault{"LastWriteFullDisk", &FaultyFileSystem::write_error, ENOSPC, 1, 61, false},
        Fault{"SyncIoError", &FaultyFileSystem::sync_error, EIO, 1, 75, false},
        Fault{"SyncFullDisk", &FaultyFileSystem::sync_error, ENOSPC, 1, 61, false},
        Fault{"RenameRefused", &FaultyFileSystem::rename_error, EACCES, 1, 75, false},
        Fault{"RenameIoError", &FaultyFileSystem::rename_error, EIO, 1, 75, false}),
    [](const auto& info) { return info.param.name; });

TEST_F(SaveTest, AFailedWriteFailsEveryLaterWriteToo) {
  files.open_output(1, "SET.ZLT");
  faults.write_error = ENOSPC;
  // The first block is written and the second refused, which leaves a gap in the data.
  faults.writes_before_failure = 1;
  EXPECT_EQ(error_number_of([&] { write_lines(200); }), 61);
  faults.write_error = 0;
  // The disk works again and one record would fit in the buffer, yet the error comes back: the
  // file remembers its failure. Otherwise closing could put a file with a missing block in place
  // of the old one.
  EXPECT_EQ(error_number_of([&] { write_lines(1); }), 61);
  EXPECT_EQ(error_number_of([&] { files.close_file(1); }), 61);
  expect_old_file_intact();
}

TEST_F(SaveTest, FullDiskThroughTheFileSizeLimit) {
  // Past the limit the kernel sends SIGXFSZ, which must not end the program.
  const int error = testing::run_in_child([&] {
    // The first block of 512 bytes fits under the limit, while the second would end at 1024. The
    // limit holds for the whole process, hence the child.
    const rlimit limit{1000, 1000};
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return 254;
    PosixFileSystem posix;
    TextFiles limited{posix, testing::console_forms(), folder.path()};
    limited.open_output(1, "SET.ZLT");
    return error_number_of([&] {
      for (int i = 0; i < 200; ++i) limited.write_record(1, {528.0f, 5.0f});
    });
  });
  EXPECT_EQ(error, 61);
  EXPECT_EQ(folder.read("SET.ZLT"), old);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"SET.ZLT"});
}

TEST_F(SaveTest, KilledHalfWayLeavesTheOldFile) {
  const int status = testing::run_in_child([&] {
    files.open_output(1, "SET.ZLT");
    write_lines(300);
    // SIGKILL cannot be caught, so no destructor or handler gets to tidy up. By then 300 records,
    // 2100 bytes, have filled four blocks.
    raise(SIGKILL);
    return 0;
  });
  EXPECT_EQ(status, 128 + SIGKILL);
  EXPECT_EQ(folder.read("SET.ZLT"), old);
  // What is left behind has a name that is never a file of the program.
  for (const std::string& name : folder.names()) {
    if (name != "SET.ZLT") {
      EXPECT_EQ(name.front(), '.') << name;
    }
  }
  // The first pattern deletes SET.ZLT; the second then finds no file, so what the killed save left
  // behind is not taken for one.
  EXPECT_EQ(error_number_of([&] { files.delete_file("*.*"); }), 0);
  EXPECT_EQ(error_number_of([&] { files.delete_file("*"); }), 53);
}

// Restores the default action before raising the signal again, so that the process really ends by
// it and the parent sees 128 plus its number. Without that, the signal would only lead back into
// this handler.
void discard_and_end(int signal_number) {
  discard_unfinished_saves();
  signal(signal_number, SIG_DFL);
  raise(signal_number);
}

TEST_F(SaveTest, EndedBySignalDiscardsTheUnfinishedSave) {
  const int status = testing::run_in_child([&] {
    signal(SIGTERM, discard_and_end);
    files.open_output(1, "SET.ZLT");
    // A second save, of a file that does not exist yet, shows that every open save is discarded
    // and not just one.
    files.open_output(2, "NEW.ZLT");
    write_lines(300);
    raise(SIGTERM);
    return 0;
  });
  EXPECT_EQ(status, 128 + SIGTERM);
  EXPECT_EQ(folder.read("SET.ZLT"), old);
  EXPECT_EQ(folder.names(), std::vector<std::string>{"SET.ZLT"});
}

mode_t mode_of(const std::string& path) {
  struct stat info {};
  // Looks at a link itself rather than its target, which the symbolic link test relies on. If the
  // call fails, the zeroed struct gives mode 0.
  lstat(path.c_str(), &info);
  return info.st_mode;
}

TEST_F(SaveTest, KeepsOwnerGroupAndMode) {
  ASSERT_EQ(chmod((folder / "SET.ZLT").c_str(), 0640), 0);
  // Only root can give the file another owner; for other users the owner and group checks compare
  // their own ids.
  if (geteuid() == 0) {
    ASSERT_EQ(chown((folder / "SET.ZLT").c_str(), 65534, 65534), 0);
  }
  struct stat before {};
  stat((folder / "SET.ZLT").c_str(), &before);
  files.open_output(1, "SET.ZLT");
  write_lines(1);
  files.close_file(1);
  struct stat after {};
  stat((folder / "SET.ZLT").c_str(), &after);
  EXPECT_EQ(after.st_mode & 07777, 0640u);
  EXPECT_EQ(after.st_uid, before.st_uid);
  EXPECT_EQ(after.st_gid, before.st_gid);
  // A different inode shows that the save put a new file in place, so owner, group and mode had to
  // be carried over to it.
  EXPECT_NE(after.st_ino, before.st_ino);
}

TEST_F(SaveTest, NewFilesGetTheirModeFromTheUmask) {
  for (const mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
    // The mask belongs to the whole process, so it is put back before anything is checked. A mask
    // of 022 turns 0666 into 0644, and 077 turns it into 0600.
    const mode_t saved = umask(mask);
    files.open_output(1, "NEW.ZLT");
    files.close_file(1);
    umask(saved);
    EXPECT_EQ(mode_of(folder / "NEW.ZLT") & 07777, 0666 & ~mask);
    // Without this the next round would replace an existing file and keep its mode instead of
    // using the new mask.
    files.delete_file("NEW.ZLT");
  }
}

TEST_F(SaveTest, SavesThroughASymbolicLinkToItsTarget) {
  ASSERT_EQ(mkdir((folder / "real").c_str(), 0755), 0);
  folder.write("real/target.txt", old);
  ASSERT_EQ(symlink("real/target.txt", (folder / "LINK.ZLT").c_str()), 0);
  files.open_output(1, "link.zlt");
  write_lines(1);
  files.close_file(1);
  // A rename onto the link's own name would have turned it into a regular file, so the save has to
  // work on the target's path.
  EXPECT_TRUE(S_ISLNK(mode_of(folder / "LINK.ZLT")));
  EXPECT_EQ(folder.read("real/target.txt"), "528,5\r\n");
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"LINK.ZLT", "SET.ZLT", "real"}));
}

TEST_F(SaveTest, ADanglingLinkGetsItsTargetCreated) {
  // The link's target is relative, so the new file appears beside the link.
  ASSERT_EQ(symlink("made.txt", (folder / "LINK.ZLT").c_str()), 0);
  files.open_output(1, "LINK.ZLT");
  write_lines(1);
  files.close_file(1);
  EXPECT_EQ(folder.read("made.txt"), "528,5\r\n");
}

}  // namespace
}  // namespace zolt
