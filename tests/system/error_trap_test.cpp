/*
 * Feeds the error trap errors that were really raised at a chosen place, and follows it from
 * trapping through handling to resuming. The handler points are plain numbers, so no handler code
 * runs here; what counts is which point the trap hands back, or nullopt when the error is to be
 * reported. The last tests cover the message texts, the address made from a place, and the
 * restoring of the current place.
 */
#include "system/error_trap.h"

#include <gtest/gtest.h>

#include "system/step_place.h"

namespace zolt {
namespace {

// Handler points as the trap sees them: numbers it only keeps and gives back.
constexpr HandlerPoint first_handler{1};
constexpr HandlerPoint second_handler{2};
constexpr HandlerPoint resumed_point{0};

// The scope sets the current place before the raise, so the returned error carries that place, and
// puts the earlier one back on return. The final return is reached only if nothing was thrown.
RuntimeError raised(int number, int numbered_point, std::string_view step) {
  PlaceScope place(numbered_point, step);
  try {
    raise_error(number);
  } catch (const RuntimeError& e) {
    return e;
  }
  return RuntimeError(0, {});
}

TEST(ErrorTrap, UntrappedErrorIsReported) {
  ErrorTrap trap;
  EXPECT_EQ(trap.on_error(raised(error::overflow, 400, "list run tone")), std::nullopt);
  EXPECT_EQ(trap.pending(), error::overflow);
  EXPECT_EQ(trap.place().numbered_point, 400);
}

TEST(ErrorTrap, TrappedErrorRunsTheHandlerOnceThenResumes) {
  ErrorTrap trap;
  trap.trap_errors(first_handler);
  EXPECT_EQ(trap.on_error(raised(error::file_not_found, 1, "set menu")), first_handler);
  EXPECT_TRUE(trap.handling());
  // A second error inside the handler is reported, not trapped again.
  EXPECT_EQ(trap.on_error(raised(error::overflow, 112, "handler")), std::nullopt);
  // The second error replaces the first as the pending one.
  EXPECT_EQ(trap.pending(), error::overflow);
  EXPECT_FALSE(trap.handling());
}

TEST(ErrorTrap, ResumeEndsHandlingAndKeepsTheHandler) {
  ErrorTrap trap;
  trap.trap_errors(second_handler);
  ASSERT_TRUE(trap.on_error(raised(error::bad_file_name, 1, "set menu")));
  EXPECT_EQ(trap.resume_at(resumed_point), resumed_point);
  EXPECT_FALSE(trap.handling());
  EXPECT_EQ(trap.pending(), 0);
  EXPECT_EQ(trap.on_error(raised(error::bad_file_name, 1, "set menu")), second_handler);
}

TEST(ErrorTrap, ResumeWithoutErrorRaises20) {
  ErrorTrap trap;
  try {
    trap.resume_at(resumed_point);
    FAIL();
  } catch (const RuntimeError& e) {
    EXPECT_EQ(e.number(), error::resume_without_error);
  }
}

TEST(ErrorTrap, RemovingTheTrapInsideAHandlerReportsThePendingError) {
  ErrorTrap trap;
  trap.trap_errors(first_handler);
  ASSERT_TRUE(trap.on_error(raised(error::disk_full, 333, "save")));
  try {
    // With an error still being handled, removing the trap throws that first error on, with its
    // own place.
    trap.trap_errors(std::nullopt);
    FAIL();
  } catch (const UntrappedError& u) {
    EXPECT_EQ(u.error.number(), error::disk_full);
    EXPECT_EQ(u.error.place().numbered_point, 333);
  }
}

TEST(RuntimeErrorReport, MessagesAndStableAddresses) {
  EXPECT_EQ(error_message(error::overflow), "Overflow");
  EXPECT_EQ(error_message(error::path_file_access), "Path/File access error");
  EXPECT_EQ(error_message(error::resume_without_error), "RESUME without error");
  const std::string address = address_of({400, "list run tone"});
  EXPECT_EQ(address.size(), 9u);
  EXPECT_EQ(address[4], ':');
  EXPECT_EQ(address, address_of({400, "list run tone"}));
  // The step's text counts as well as the numbered point: both places here have 400.
  EXPECT_NE(address, address_of({400, "list run status"}));
}

TEST(PlaceScope, RestoresTheCallersPlace) {
  enter_step(400, "list run");
  {
    PlaceScope pause(112, "tone pause");
    EXPECT_EQ(current_place().numbered_point, 112);
  }
  EXPECT_EQ(current_place().numbered_point, 400);
}

}  // namespace
}  // namespace zolt
