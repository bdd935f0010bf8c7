/*
 * Ties each named point to the function that runs there. run_point makes a single step: it finds
 * the row, calls the activity and hands back the point the activity returned, which the caller can
 * pass in again to go on.
 */
#include "shell/point_table.h"

#include <array>
#include <stdexcept>
#include <string>

#include "runs/list_run.h"
#include "runs/manual_entry.h"
#include "runs/pulsed_run.h"
#include "runs/range_sweep.h"
#include "sets/new_set.h"
#include "sets/set_listing.h"
#include "sets/set_menu.h"
#include "sets/set_viewer.h"
#include "shell/information_screens.h"
#include "shell/main_menu.h"

namespace zolt {
namespace {

// What runs at each named point. A new activity adds its row here and its point's name.
struct PointEntry {
  Point point;
  Point (*run)(Program& p);
};

// The length is deduced from the rows, so a new row needs no count changed.
constexpr std::array point_table{
    PointEntry{Point::top, top_of_program},
    PointEntry{Point::menu_display, menu_display},
    PointEntry{Point::manual_entry, manual_entry},
    PointEntry{Point::list_run, list_run},
    PointEntry{Point::range_sweep, range_sweep},
    PointEntry{Point::pulsed_run, pulsed_run},
    PointEntry{Point::set_menu, set_menu},
    PointEntry{Point::set_picker, set_picker},
    PointEntry{Point::set_viewer, set_viewer},
    PointEntry{Point::command_list, command_list},
    PointEntry{Point::new_set, new_set},
    PointEntry{Point::no_sets_handler, no_sets_handler},
    PointEntry{Point::invalid_name_handler, invalid_name_handler},
    PointEntry{Point::explanation_screens, explanation_screens},
    PointEntry{Point::help_screens, help_screens},
};

}  // namespace

Point run_point(Point point, Program& p) {
  // The first match wins, so a second row for the same point would never run.
  for (const PointEntry& entry : point_table) {
    if (entry.point == point) return entry.run(p);
  }
  // A point without a row compiles and shows up only here, when control reaches it.
  throw std::logic_error("no activity at point " + std::to_string(static_cast<int>(point)));
}

}  // namespace zolt
