#include "system/field_reader.h"

#include "system/runtime_error.h"

namespace zolt {
namespace {

constexpr unsigned char space = ' ';
constexpr unsigned char tab = '\t';
constexpr unsigned char comma = ',';
constexpr unsigned char quote = '"';
constexpr unsigned char carriage_return = '\r';
constexpr unsigned char line_feed = '\n';

void skip_spaces(InputFile& file) {
  while (file.peek() == space) file.take();
}

// Consumes a line end at the current byte, which is a carriage return or a line feed: a
// carriage return takes one line feed after it with it, a line feed stands alone.
void take_line_end(InputFile& file, unsigned char first) {
  file.take();
  if (first == carriage_return && file.peek() == line_feed) file.take();
}

bool is_line_end(unsigned char byte) {
  return byte == carriage_return || byte == line_feed;
}

// After a closing quote or a space that ended a field: spaces, then one comma or one line
// end is consumed; any other byte stays for the next read.
void finish_field(InputFile& file) {
  skip_spaces(file);
  const std::optional<unsigned char> next = file.peek();
  if (next == comma) {
    file.take();
  } else if (next && is_line_end(*next)) {
    take_line_end(file, *next);
  }
}

void start_field(InputFile& file) {
  skip_spaces(file);
  if (file.at_end()) raise_error(error::input_past_end);
}

// Collects an unquoted field up to a comma or a line end (both consumed) or the end of
// the data; for a number also up to a space, after which finish_field runs.
std::string collect_unquoted(InputFile& file, bool number) {
  std::string field;
  for (std::optional<unsigned char> byte = file.peek(); byte; byte = file.peek()) {
    if (*byte == comma) {
      file.take();
      break;
    }
    if (is_line_end(*byte)) {
      take_line_end(file, *byte);
      break;
    }
    if (number && *byte == space) {
      finish_field(file);
      break;
    }
    file.take();
    if (*byte != 0) field += static_cast<char>(*byte);
  }
  return field;
}

std::string collect_quoted(InputFile& file) {
  file.take();
  std::string field;
  for (std::optional<unsigned char> byte = file.peek(); byte; byte = file.peek()) {
    file.take();
    if (*byte == quote) {
      finish_field(file);
      break;
    }
    if (*byte != 0) field += static_cast<char>(*byte);
  }
  return field;
}

std::string trimmed(const std::string& field) {
  const std::size_t first = field.find_first_not_of(std::string{char(space), char(tab)});
  if (first == std::string::npos) return {};
  const std::size_t last = field.find_last_not_of(char(space));
  return field.substr(first, last - first + 1);
}

}  // namespace

std::string read_number_field(InputFile& file) {
  start_field(file);
  return collect_unquoted(file, true);
}

std::string read_string_field(InputFile& file) {
  start_field(file);
  if (file.peek() == quote) return collect_quoted(file);
  return trimmed(collect_unquoted(file, false));
}

std::string read_line(InputFile& file) {
  if (file.at_end()) raise_error(error::input_past_end);
  std::string line;
  for (std::optional<unsigned char> byte = file.peek(); byte; byte = file.peek()) {
    if (is_line_end(*byte)) {
      take_line_end(file, *byte);
      break;
    }
    file.take();
    if (*byte != 0) line += static_cast<char>(*byte);
  }
  return line;
}

}  // namespace zolt
