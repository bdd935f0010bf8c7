/*
 * Turns the errno of a failed file call into a numbered error, by the operation that failed.
 * file_error_number answers a transfer by its own short rule first. The other operations share one
 * table of errno values, with missing() and other_failure() settling cases whose answer depends on
 * the operation. raise_file_error raises that number together with the errno it came from.
 */
#include "system/file_errors.h"

#include <cerrno>

#include "system/runtime_error.h"

namespace zolt {
namespace {

int other_failure(FileOperation operation) {
  switch (operation) {
    case FileOperation::open_input:
      return error::file_not_found;
    case FileOperation::open_output:
      return error::too_many_files;
    // Deletion is what reaches the last return; a transfer has been answered by file_error_number
    // before this switch.
    case FileOperation::delete_file:
    case FileOperation::transfer:
      break;
  }
  return error::path_file_access;
}

int missing(FileOperation operation) {
  switch (operation) {
    case FileOperation::open_input:
    case FileOperation::delete_file:
      return error::file_not_found;
    case FileOperation::open_output:
      return error::path_not_found;
    case FileOperation::transfer:
      break;
  }
  return error::path_file_access;
}

// Moving data fails for a full disk or for anything else the file cannot take.
int transfer_error(int errno_value) {
  const bool full = errno_value == ENOSPC || errno_value == EDQUOT || errno_value == EFBIG;
  return full ? error::disk_full : error::path_file_access;
}

}  // namespace

int file_error_number(FileOperation operation, int errno_value) {
  if (operation == FileOperation::transfer) return transfer_error(errno_value);
  switch (errno_value) {
    case ENOENT:
    // ENOTDIR means that a step before the last is no folder, so nothing can exist below it.
    case ENOTDIR:
      return missing(operation);
    case ENAMETOOLONG:
      return error::bad_file_name;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case EIO:
      return error::path_file_access;
    case ETXTBSY:
      return error::permission_denied;
    case EMFILE:
    case ENFILE:
      return operation == FileOperation::open_input ? error::file_not_found : error::too_many_files;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return error::disk_full;
    default:
      return other_failure(operation);
  }
}

void raise_file_error(FileOperation operation, int errno_value) {
  raise_system_error(file_error_number(operation, errno_value), errno_value);
}

}  // namespace zolt
