#pragma once
// The pages of the explanation screens (menu answer 8) and of the help screens (menu
// answer 9): each page's rows from row 1 down, an empty text for an empty row. Every row
// is shorter than 80 characters and holds only printable ASCII.

#include <span>
#include <string_view>

namespace zolt {

using PageRows = std::span<const std::string_view>;

// Explanation page 1: 22 rows, paragraphs of 4, 3, 3, 4 and 4 lines.
PageRows explanation_page_1();
// Explanation page 2: 17 rows, paragraphs of 2, 6, 2 and 4 lines.
PageRows explanation_page_2();
// Help page 1: 20 rows, paragraphs of 3, 4, 7 and 3 lines.
PageRows help_page_1();
// Help page 2: 17 rows, an empty row, paragraphs of 2, 2, 2, 1 and 4 lines, an empty row.
PageRows help_page_2();

}  // namespace zolt
