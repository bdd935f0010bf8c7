/*
 * Runs lines of typed text through the answer parser and compares each result with the expected
 * text or a refusal.
 */
#include "console/text_answer.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

struct TextCase {
  const char* name;
  std::string_view line;
  // An empty string is an accepted answer, so it must not be confused with a refusal.
  std::optional<std::string> expected;  // std::nullopt: refused
};

// Leading spaces, tabs and line feeds are dropped, but at the end only spaces are, so "ab\t" keeps
// its tab. A quote counts only as the first character after the blanks; it protects commas and
// blanks up to the closing quote or the end of the line.
const TextCase cases[] = {
    {"empty line", "", ""},
    {"only blanks", " \t ", ""},
    {"blanks around", "  abc  ", "abc"},
    {"tab and line feed before", "\t\nabc", "abc"},
    {"inner blanks kept", "a b", "a b"},
    {"case kept", "New Set", "New Set"},
    {"trailing tab is kept", "ab\t", "ab\t"},
    {"quoted blanks and comma", "\"  a,b  \"", "  a,b  "},
    {"quoted then blanks", "\"abc\"  ", "abc"},
    {"blanks before the quote", "  \"x\"", "x"},
    {"no closing quote", "\"abc", "abc"},
    {"no closing quote keeps blanks", "\"ab  ", "ab  "},
    {"empty quotes", "\"\"", ""},
    {"a lone quote", "\"", ""},
    {"quote after first character is ordinary", "ab\"c", "ab\"c"},
    {"two quotes inside", "a\"b\"c", "a\"b\"c"},
    {"comma refused", "a,b", std::nullopt},
    {"5,6 refused", "5,6", std::nullopt},
    {"quoted 5,6 taken", "\"5,6\"", "5,6"},
    {"trailing comma refused", "abc,", std::nullopt},
    {"quoted then text refused", "\"abc\"x", std::nullopt},
    {"quoted then blank and text refused", "\"abc\" x", std::nullopt},
    {"quoted then comma refused", "\"abc\",", std::nullopt},
    {"code page bytes kept", "\x81\xE1 ", "\x81\xE1"},
};

TEST(TextAnswer, Rules) {
  for (const TextCase& c : cases) {
    EXPECT_EQ(parse_text_answer(c.line), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace zolt
