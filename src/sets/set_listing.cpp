#include "sets/set_listing.h"

#include <string>
#include <utility>
#include <vector>

#include "sets/file_failures.h"
#include "sets/new_set.h"
#include "sets/scratch_listing.h"
#include "system/step_place.h"

namespace zolt {
namespace {

// The listing, its sort and the no-sets handler are laid out with the program's late steps.
constexpr int listing_point = 112;

// The columns where a set's line carries its extension, counted from 1.
constexpr std::size_t extension_column = 10;
constexpr std::string_view listed_extension = "ZLT";

// Head lines that the names follow.
constexpr int head_fields = 3;

void add_set_name(ProgramState& state, std::string name) {
  state.name_count = state.name_count + 1;
  const auto index = static_cast<std::size_t>(state.name_count);
  if (state.set_names.size() <= index) state.set_names.resize(index + 1);
  state.set_names[index] = std::move(name);
}

void read_scratch_listing(Program& p) {
  ProgramState& state = p.state;
  p.files.open_input(scratch_file_number, scratch_file_name);
  for (int k = 0; k < head_fields; ++k) {
    p.files.read_fields(scratch_file_number, {&state.scratch_text});
  }
  while (!p.files.at_end(scratch_file_number)) {
    state.scratch_text = p.files.read_line(scratch_file_number);
    const std::string& line = state.scratch_text;
    if (line.size() >= extension_column - 1 + listed_extension.size() &&
        line.compare(extension_column - 1, listed_extension.size(), listed_extension) == 0) {
      add_set_name(state, line.substr(0, 8));
    }
  }
  p.files.close_file(scratch_file_number);
}

void print_set_names(Program& p) {
  p.screen.clear_screen();
  p.screen.print_text("", Ending::end_line);
  const auto count = static_cast<std::size_t>(p.state.name_count);
  for (std::size_t j = 1; j <= count; ++j) {
    p.screen.print_text(p.state.set_names[j], Ending::next_zone);
  }
}

}  // namespace

void list_sets(Program& p) {
  PlaceScope place(listing_point, "set listing");
  trap_errors(p, Point::no_sets_handler);
  std::vector<DiskEntry> sets;
  noting_failure(p, "list the sets", [&] { sets = p.files.list_files("*.ZLT"); });
  if (write_scratch_listing(p.files, sets, p.notes)) {
    noting_failure(p, "read the scratch file " + p.files.shown_name("ZLT"),
                   [&p] { read_scratch_listing(p); });
  } else {
    // A folder that cannot be written still shows its sets.
    for (const DiskEntry& set : sets) add_set_name(p.state, listed_set_name(set));
  }
  sort_set_names(p);
  print_set_names(p);
  p.state.name_count = 0;
}

void sort_set_names(Program& p) {
  PlaceScope place(listing_point, "set name sort");
  std::vector<std::string>& names = p.state.set_names;
  const auto n = static_cast<int>(p.state.name_count);
  for (int gap = n / 2; gap > 0; gap /= 2) {
    p.screen.print_text(".", Ending::stay);
    for (int k = 1; k <= n - gap; ++k) {
      for (int j = k; j >= 1 && names[j] >= names[j + gap]; j -= gap) {
        std::swap(names[j], names[j + gap]);
      }
    }
  }
}

Point no_sets_handler(Program& p) {
  enter_step(listing_point, "no-sets handler");
  // At the end of redirected input new-set creation would fail again at once, for ever:
  // the error is reported as if no trap were installed.
  if (p.trap.pending() == error::input_past_end && is_new_set_question(p.trap.place())) {
    trap_errors(p, std::nullopt);
  }
  p.screen.print_text("You have not created any audio files", Ending::end_line);
  return resume_at(p, Point::new_set);
}

}  // namespace zolt
