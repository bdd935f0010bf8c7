#pragma once
// The program's numbered run-time errors. An operation that fails throws a RuntimeError;
// the program's top level hands it to the installed error trap or reports it and ends.

#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>

namespace zolt {

// The error numbers that the program raises.
namespace error {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int resume_without_error = 20;
inline constexpr int bad_file_name_or_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int path_file_access = 75;
inline constexpr int path_not_found = 76;
}  // namespace error

// The message of an error number, exactly as the report prints it; "Unprintable error"
// for a number outside the table.
std::string_view error_message(int number);

// The table itself: every error the program raises, by number, with its message.
struct ErrorText {
  int number;
  std::string_view message;
};
std::span<const ErrorText> error_table();

// Where an error was raised: the numbered point of the program's layout in force at the
// failing step, and a stable name of that step, from which the report's address is made.
struct Place {
  int numbered_point = 0;
  std::string_view step;
};

// The report's address of a place: "SSSS:OOOO", eight upper-case hexadecimal digits
// derived from the step's name, the same in every build.
std::string address_of(const Place& place);

class RuntimeError : public std::exception {
 public:
  RuntimeError(int number, Place place, int system_error = 0)
      : number_(number), place_(place), system_error_(system_error) {}
  int number() const { return number_; }
  const Place& place() const { return place_; }
  // The errno of the system call whose failure raised the error; 0 when none did.
  int system_error() const { return system_error_; }
  const char* what() const noexcept override;

 private:
  int number_;
  Place place_;
  int system_error_;
};

// Raises error `number` at the current place (step_place.h).
[[noreturn]] void raise_error(int number);
// Raises error `number` for a system call that failed with `errno_value`.
[[noreturn]] void raise_system_error(int number, int errno_value);

}  // namespace zolt
