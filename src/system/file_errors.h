#pragma once
// The numbered error that a failed system call on a file gives, by the operation it
// failed in.

namespace zolt {

enum class FileOperation {
  open_input,
  open_output,
  delete_file,
  transfer,  // reading, writing, syncing, closing, renaming a finished file into place
};

// The error number for `errno_value` in `operation`. While transferring: 61 for ENOSPC,
// EDQUOT and EFBIG, 75 for anything else. At the opens and deletion:
// - ENOENT, ENOTDIR: 53 at open_input and delete_file (the file itself is missing),
//   76 at open_output, which never gives 53.
// - ENAMETOOLONG 64; EACCES, EPERM, EROFS, EISDIR, EIO 75; ETXTBSY 70.
// - EMFILE, ENFILE: 53 at open_input, 67 otherwise.
// - ENOSPC, EDQUOT, EFBIG 61.
// - anything else: 53 at open_input, 67 at open_output, 75 at delete_file.
int file_error_number(FileOperation operation, int errno_value);

// Raises file_error_number(operation, errno_value), with `errno_value` as its system
// error.
[[noreturn]] void raise_file_error(FileOperation operation, int errno_value);

}  // namespace zolt
