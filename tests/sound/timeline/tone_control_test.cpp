#include "sound/timeline/tone_control.h"

#include <gtest/gtest.h>

#include <vector>

#include "support/render_harness.h"

namespace zolt {
namespace {

using Kind = PlanChange::Kind;
using testing::RenderHarness;

// The harness plays as the player does: it forgets each tone once it is done with it.
struct FollowedSitting {
  RenderHarness h;
  std::vector<PlannedTone> queued;
  ToneSnapshot look;

  FollowedSitting() {
    h.control().set_queue_observer(
        [this](const ToneControl::Queued& q) { queued.push_back(q.tone); });
  }
  const std::vector<PlanChange>& follow() {
    h.control().follow(h.control().now_ns(), look);
    return look.plan_changes;
  }
};

TEST(ToneControl, TheFollowerTakesEveryChangeOfThePlanInOrderThoughThePlayerForgetsTheTones) {
  FollowedSitting s;
  s.h.control().keep_plan_changes(true);
  s.h.play_tone(440, 3.6f);
  s.h.pause(0.5);  // the device goes off by itself at the tone's end
  s.h.play_tone(880, 18);
  s.h.pause(0.3);
  s.h.silence_tones();
  s.h.pause(0.2);
  ToneSnapshot player;
  s.h.control().snapshot(s.h.control().now_ns(), player);
  ASSERT_TRUE(player.plan.empty()) << "the player has forgotten both tones";

  const std::vector<PlanChange> changes = s.follow();
  ASSERT_EQ(s.queued.size(), 2u);
  ASSERT_EQ(changes.size(), 4u);
  EXPECT_EQ(changes[0].kind, Kind::planned);
  EXPECT_EQ(changes[0].tone.serial, s.queued[0].serial);
  EXPECT_EQ(changes[0].tone.start, s.queued[0].start);
  EXPECT_EQ(changes[0].tone.end, s.queued[0].end);
  EXPECT_EQ(changes[0].tone.divisor, s.queued[0].divisor);
  EXPECT_EQ(changes[1].kind, Kind::run_ended);
  EXPECT_EQ(changes[1].tone.serial, s.queued[0].serial);
  EXPECT_EQ(changes[2].kind, Kind::planned);
  EXPECT_EQ(changes[2].tone.serial, s.queued[1].serial);
  EXPECT_EQ(changes[2].tone.end, s.queued[1].end) << "as laid out, before the cut";
  EXPECT_TRUE(changes[2].tone.starts_run);
  EXPECT_EQ(changes[3].kind, Kind::cut);
  EXPECT_EQ(changes[3].m, player.last_cut);
  EXPECT_EQ(s.look.m, player.m) << "the follower's snapshot is the timeline's at its time";

  // Made in order to a plan of one's own, they leave both tones, the second cut.
  TonePlan own;
  for (const PlanChange& change : changes) own.apply(change);
  ASSERT_EQ(own.tones.size(), 2u);
  EXPECT_TRUE(own.tones[0].ends_run);
  EXPECT_EQ(own.tones[1].end, player.last_cut);
  EXPECT_TRUE(own.tones[1].ends_run);

  EXPECT_TRUE(s.follow().empty()) << "what was taken is kept no longer";
  s.h.play_tone(1000, 1);
  EXPECT_EQ(s.follow().size(), 1u);
  s.h.control().keep_plan_changes(false);
  s.h.play_tone(1000, 1);
  EXPECT_TRUE(s.follow().empty()) << "nothing is kept without a follower";
}

// A cut while tones wait: the follower, told of them, learns that they are taken back.
TEST(ToneControl, ACutTakesBackTheTonesNotBegunForTheFollowerToo) {
  FollowedSitting s;
  s.h.control().keep_plan_changes(true);
  s.h.play_tone(440, 18);
  s.h.play_tone(550, 18);  // waits until the first has one fast period left
  s.h.play_tone(660, 18);  // queued behind it, without a wait
  s.h.silence_tones();
  TonePlan own;
  for (const PlanChange& change : s.follow()) own.apply(change);
  ToneSnapshot player;
  s.h.control().snapshot(s.h.control().now_ns(), player);
  ASSERT_EQ(s.queued.size(), 3u);
  ASSERT_EQ(own.tones.size(), 1u) << "the tones not begun are taken back";
  EXPECT_EQ(own.tones[0].serial, s.queued[0].serial);
  EXPECT_EQ(own.tones[0].end, player.last_cut);
  EXPECT_LT(player.last_cut, s.queued[0].end);
}

}  // namespace
}  // namespace zolt
