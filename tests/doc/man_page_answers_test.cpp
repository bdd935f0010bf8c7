// Every answer a screen offers is in the manual page, set in bold where the page names
// it: the main menu's from the menu's own rows, the other screens' as their prompts
// say them.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "shell/main_menu.h"

namespace zolt {
namespace {

std::string page_text() {
  std::ifstream in(ZOLT_MAN_PAGE);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    if (word.size() >= 2 && word.front() == '"' && word.back() == '"')
      word = word.substr(1, word.size() - 2);
    words.push_back(word);
  }
  return words;
}

// What the page sets in bold: a .B line's words, .BR's and .RB's bold halves, and \fB
// spans; punctuation after a word dropped, the page's escaped minus and slash plain.
std::set<std::string> bold_terms(const std::string& page) {
  std::set<std::string> terms;
  const auto add = [&terms](std::string term) {
    term = std::regex_replace(term, std::regex(R"(\\-)"), "-");
    term = std::regex_replace(term, std::regex(R"(\\c$)"), "");
    while (!term.empty() && (term.back() == ',' || term.back() == '.')) term.pop_back();
    if (!term.empty()) terms.insert(term);
  };
  std::istringstream lines(page);
  std::string line;
  while (std::getline(lines, line)) {
    const std::vector<std::string> words = words_of(line);
    if (words.empty()) continue;
    if (words[0] == ".B") {
      for (std::size_t k = 1; k < words.size(); ++k) add(words[k]);
    } else if (words[0] == ".BR" || words[0] == ".BI" || words[0] == ".RB" || words[0] == ".IB") {
      const std::size_t first_bold = words[0][1] == 'B' ? 1 : 2;
      for (std::size_t k = first_bold; k < words.size(); k += 2) add(words[k]);
    }
    const std::regex inline_bold(R"(\\fB(.*?)\\f[RPI])");
    for (std::sregex_iterator m(line.begin(), line.end(), inline_bold), end; m != end; ++m)
      add((*m)[1]);
  }
  return terms;
}

std::string answer_text(float answer) {
  return std::to_string(static_cast<int>(answer));
}

struct ScreenAnswers {
  const char* screen;
  std::vector<std::string> answers;
};

std::vector<ScreenAnswers> every_screen() {
  ScreenAnswers menu{"main menu", {answer_text(hand_over_answer), "ENTER"}};
  const std::regex offered(R"(^(\d+) = )");
  for (std::string_view row : main_menu_rows()) {
    std::cmatch m;
    if (std::regex_search(row.begin(), row.end(), m, offered)) menu.answers.push_back(m[1]);
    if (row.find(" / key ") != std::string_view::npos) menu.answers.push_back("/");
  }
  return {
      menu,
      {"explanation and help pages", {"/"}},
      {"manual entry", {"9"}},
      {"list run", {"ENTER", "/"}},
      {"range sweep", {"ENTER", "/"}},
      {"set menu", {"NEW", "M"}},
      {"stored set picker", {"A"}},
      {"set viewer", {"99", "98", "M", "D", "ENTER", "8888"}},
      {"delete confirmation", {"9999", "ENTER"}},
      {"set editor", {"9", "1"}},
      {"new set", {"1", "9"}},
  };
}

TEST(ManPage, NamesEveryAnswerOfEveryScreen) {
  const std::set<std::string> bold = bold_terms(page_text());
  ASSERT_FALSE(bold.empty()) << "no manual page at " << ZOLT_MAN_PAGE;
  const std::vector<ScreenAnswers> screens = every_screen();
  EXPECT_GE(screens.front().answers.size(), 9u) << "the menu's rows were not read";
  for (const ScreenAnswers& screen : screens) {
    for (const std::string& answer : screen.answers) {
      EXPECT_TRUE(bold.contains(answer)) << screen.screen << ": " << answer << " is not in bold";
    }
  }
}

// The options the program knows and the files it writes are there too.
TEST(ManPage, NamesTheOptionsAndTheFiles) {
  const std::set<std::string> bold = bold_terms(page_text());
  for (const char* term : {"-h", "--help", "-V", "--version", "-D", "--device", "-L",
                           "--list-devices", "ALSA_CARD", "ZLT"}) {
    EXPECT_TRUE(bold.contains(term)) << term;
  }
}

}  // namespace
}  // namespace zolt
