#pragma once
// The current place of the program, which a raised error records. Activities name the
// numbered point and the step they are in; a subroutine laid out elsewhere in the program
// names its own place for as long as it runs (PlaceScope) and gives the caller's back.

#include "system/runtime_error.h"

namespace zolt {

// Sets the current place. `step` must be a string with static storage (a literal).
void enter_step(int numbered_point, std::string_view step);

// The place in force now.
Place current_place();

// Names a place for the lifetime of the scope and restores the previous one after it,
// also when the scope is left by an exception.
class PlaceScope {
 public:
  PlaceScope(int numbered_point, std::string_view step) : saved_(current_place()) {
    enter_step(numbered_point, step);
  }
  ~PlaceScope() { enter_step(saved_.numbered_point, saved_.step); }
  PlaceScope(const PlaceScope&) = delete;
  PlaceScope& operator=(const PlaceScope&) = delete;

 private:
  Place saved_;
};

}  // namespace zolt
