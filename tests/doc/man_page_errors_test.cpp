// The manual page's list of the errors that end the program is the program's own table:
// every message with its number, in the table's order, and no other.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "system/runtime_error.h"

namespace zolt {
namespace {

struct Listed {
  int number;
  std::string message;
  bool operator==(const Listed&) const = default;
};

void PrintTo(const Listed& listed, std::ostream* os) {
  *os << listed.number << " " << listed.message;
}

// The section ERRORS: each entry a .TP, the message in bold, then "(N)" and its cause.
std::vector<Listed> listed_errors() {
  std::ifstream in(ZOLT_MAN_PAGE);
  std::string line;
  while (std::getline(in, line) && line != ".SH ERRORS") {
  }
  std::vector<Listed> listed;
  const std::regex message(R"(^\.B (.+)$)");
  const std::regex number(R"(^\((\d+)\) )");
  std::string previous;
  std::string before_previous;
  while (std::getline(in, line) && line.rfind(".SH ", 0) != 0) {
    std::smatch m;
    std::smatch b;
    if (before_previous == ".TP" && std::regex_search(line, m, number) &&
        std::regex_match(previous, b, message)) {
      listed.push_back({std::stoi(m[1]), b[1]});
    }
    before_previous = previous;
    previous = line;
  }
  return listed;
}

TEST(ManPageErrors, ListEveryErrorOfTheTableAndNoOther) {
  std::vector<Listed> table;
  for (const ErrorText& error : error_table()) {
    table.push_back({error.number, std::string(error.message)});
  }
  ASSERT_FALSE(table.empty());
  EXPECT_EQ(listed_errors(), table);
}

}  // namespace
}  // namespace zolt
