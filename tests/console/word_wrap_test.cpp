/*
 * Checks how text is split into rows of a given width, with runs of blanks treated as one break
 * and none kept at a row's ends.
 */
#include "console/word_wrap.h"

#include <gtest/gtest.h>

namespace zolt {
namespace {

using Rows = std::vector<std::string>;

TEST(WordWrap, BreaksBetweenWordsAndCutsOnlyWordsLongerThanARow) {
  struct Case {
    std::string text;
    std::size_t width;
    Rows rows;
  };
  // "abcdefghij" is cut into fours, and its rest "ij" shares a row with "k". Width 0 gives
  // one-letter rows here, and empty text gives no rows.
  const std::vector<Case> cases = {
      {"this one has", 80, {"this one has"}},
      {"this one has", 12, {"this one has"}},
      {"this one has", 11, {"this one", "has"}},
      {"this one has", 4, {"this", "one", "has"}},
      {"abcdefghij k", 4, {"abcd", "efgh", "ij k"}},
      {"  two  blanks  ", 3, {"two", "bla", "nks"}},
      {"", 10, {}},
      {"a b", 0, {"a", "b"}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(wrap_words(c.text, c.width), c.rows) << c.text << " in " << c.width;
}

}  // namespace
}  // namespace zolt
