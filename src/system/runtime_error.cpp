/*
 * Turns an error number into an exception that carries the place where it arose. Steps announce
 * themselves through enter_step, which overwrites one shared place; the raise functions copy that
 * place into the RuntimeError they throw. The report side then looks the message up by number and
 * derives an address from the step's name.
 */
#include "system/runtime_error.h"

#include <array>
#include <cstdio>

#include "system/step_place.h"

namespace zolt {
namespace {

constexpr std::array<ErrorText, 18> messages{{
    {error::illegal_function_call, "Illegal function call"},
    {error::overflow, "Overflow"},
    {error::out_of_memory, "Out of memory"},
    {error::division_by_zero, "Division by zero"},
    {error::type_mismatch, "Type mismatch"},
    {error::resume_without_error, "RESUME without error"},
    {error::bad_file_name_or_number, "Bad file name or number"},
    {error::file_not_found, "File not found"},
    {error::bad_file_mode, "Bad file mode"},
    {error::file_already_open, "File already open"},
    {error::disk_full, "Disk full"},
    {error::input_past_end, "Input past end of file"},
    {error::bad_file_name, "Bad file name"},
    {error::too_many_files, "Too many files"},
    {error::device_unavailable, "Device unavailable"},
    {error::permission_denied, "Permission denied"},
    {error::path_file_access, "Path/File access error"},
    {error::path_not_found, "Path not found"},
}};

// Views the step's name without copying it, so the text must outlive every error that records it.
Place g_place;

}  // namespace

std::string_view error_message(int number) {
  for (const ErrorText& error : messages) {
    if (error.number == number) return error.message;
  }
  return "Unprintable error";
}

std::span<const ErrorText> error_table() {
  return messages;
}

std::string address_of(const Place& place) {
  // FNV-1a over the step's name: stable across builds and platforms.
  std::uint32_t hash = 2166136261u;
  for (unsigned char c : place.step) {
    hash ^= c;
    hash *= 16777619u;
  }
  // Four digits, a colon, four digits and the terminating NUL fill the ten bytes. An empty step
  // leaves the hash at its start value, 2166136261, and gives 811C:9DC5.
  char text[10];
  std::snprintf(text, sizeof text, "%04X:%04X", static_cast<unsigned>(hash >> 16),
                static_cast<unsigned>(hash & 0xFFFFu));
  return text;
}

// Returning data() as a C string works because every message is a view of a whole literal, so a
// NUL follows it.
const char* RuntimeError::what() const noexcept {
  return error_message(number_).data();
}

// The place is copied before unwinding starts, so a PlaceScope that restores its caller's place on
// the way out does not alter the error.
void raise_error(int number) {
  throw RuntimeError(number, current_place());
}

void raise_system_error(int number, int errno_value) {
  throw RuntimeError(number, current_place(), errno_value);
}

void enter_step(int numbered_point, std::string_view step) {
  g_place = Place{numbered_point, step};
}

Place current_place() {
  return g_place;
}

}  // namespace zolt
