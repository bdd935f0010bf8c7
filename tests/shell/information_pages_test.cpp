// The layout of the information pages: their empty rows, the lines of each paragraph and
// rows that fit the screen.

#include "shell/information_pages.h"

#include <gtest/gtest.h>

#include <vector>

namespace zolt {
namespace {

struct Layout {
  int leading_empty = 0;
  std::vector<int> paragraphs;
  int trailing_empty = 0;
};

// The page's rows read back as a layout: empty rows at the ends, then the lengths of the
// runs of text rows in between. A run of two or more empty rows inside shows as a
// paragraph of 0 lines.
Layout layout_of(PageRows rows) {
  Layout layout;
  std::size_t first = 0, last = rows.size();
  while (first < last && rows[first].empty()) ++first, ++layout.leading_empty;
  while (last > first && rows[last - 1].empty()) --last, ++layout.trailing_empty;
  int lines = 0;
  for (std::size_t i = first; i < last; ++i) {
    if (!rows[i].empty()) {
      ++lines;
      continue;
    }
    layout.paragraphs.push_back(lines);
    lines = 0;
  }
  if (first < last) layout.paragraphs.push_back(lines);
  return layout;
}

TEST(InformationPages, EachPageHasItsParagraphsAndRowsThatFitTheScreen) {
  const struct {
    const char* name;
    PageRows rows;
    std::size_t row_count;
    Layout layout;
  } pages[] = {
      {"explanation page 1", explanation_page_1(), 22, {0, {4, 3, 3, 4, 4}, 0}},
      {"explanation page 2", explanation_page_2(), 17, {0, {2, 6, 2, 4}, 0}},
      {"help page 1", help_page_1(), 20, {0, {3, 4, 7, 3}, 0}},
      {"help page 2", help_page_2(), 17, {1, {2, 2, 2, 1, 4}, 1}},
  };
  for (const auto& page : pages) {
    SCOPED_TRACE(page.name);
    EXPECT_EQ(page.rows.size(), page.row_count);
    const Layout layout = layout_of(page.rows);
    EXPECT_EQ(layout.leading_empty, page.layout.leading_empty);
    EXPECT_EQ(layout.paragraphs, page.layout.paragraphs);
    EXPECT_EQ(layout.trailing_empty, page.layout.trailing_empty);
    for (std::string_view row : page.rows) {
      // Shorter than 80, so that no row fills the screen's width and moves the cursor
      // into the line-full state; printable ASCII, the same in every character set.
      EXPECT_LT(row.size(), 80u) << row;
      for (char c : row) EXPECT_TRUE(c >= ' ' && c <= '~') << row;
      if (!row.empty()) {
        EXPECT_NE(row.front(), ' ') << row;
        EXPECT_NE(row.back(), ' ') << row;
      }
    }
  }
}

}  // namespace
}  // namespace zolt
