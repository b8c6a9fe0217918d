/*
 * Checks how a Slider turns a fraction from 0 to 1 into a button position, and a dragged button
 * back into a fraction. The range stays 0 until the pictures have loaded, so `untilRanged` has to
 * come before measuring or dragging; one case looks at the time before that. `log` gathers the
 * reported `buttonPos` values as text.
 */
#include "game/interfaces/widgets/Slider.h"

#include <cmath>

#include "support/game/InterfaceTiers.h"
#include "framework/display/ui/Draggable.h"

namespace orv::game::interfaces::test {
namespace {

class SliderTest : public orv::game::test::WithPointer<orv::game::test::ContentTest> {
 protected:
  Ref<Slider> slider(Point pos = {300, 300}) { return Entity::create<Slider>(rt::record({{"pos", Value(pos)}})); }
  static display::Element& button(Slider& s) { return at(s, "button"); }
  static Lines& log(Slider& s, Lines& into) {
    s.on(ORV_SYM("buttonPos"), Value(rt::fn([&into](Value v) { into.push_back(toString(v)); })));
    return into;
  }
  /// Frames until the slider's pictures are in.
  void untilRanged(const Slider& s) {
    // At most 300 frames, so pictures that never arrive fail the assertion below and do not hang
    // the test. Written as `!(range > 0)`, the wait would also go on for a NaN.
    for (int i = 0; i < 300 && !(s.range > 0); ++i) program->frames(1);
    ASSERT_GT(s.range, 0);
  }
};

TEST_F(SliderTest, TheRangeIsTheTrackLessTheButtonAndForcedPositionsClampIntoIt) {
  auto s = shown(slider());
  untilRanged(*s);
  EXPECT_EQ(s->range, at(*s, "back").dimensions().x - button(*s).dimensions().x);
  struct Case {
    double forced;
    double fraction;
  } cases[] = {{0.5, 0.5}, {1.5, 1}, {-0.2, 0}, {NAN, 0}, {1, 1}};
  // 1.5 is held at 1, which puts the button at x = range; -0.2 and NaN both end at 0.
  for (const auto& c : cases) {
    s->call(ORV_SYM("forceButtonPos"), Value(c.forced));
    EXPECT_EQ(s->buttonPos, c.fraction) << c.forced;
    EXPECT_EQ(button(*s).pos(), (Point{c.fraction * s->range, 0})) << c.forced;
  }
}

TEST_F(SliderTest, WithoutARangeNothingIsMeasuredAndTheForcedFractionWaitsForIt) {
  freshFrames();
  auto s = shown(slider(), false);
  ASSERT_EQ(s->range, 0) << "the pictures are still loading";
  Lines reported;
  log(*s, reported);
  s->call(ORV_SYM("forceButtonPos"), Value(0.75));
  // Without a range, 12 pixels stand for no fraction, so this move is not reported and does not
  // displace the 0.75 that waits.
  s->call(ORV_SYM("button.x"), Value(12));
  EXPECT_TRUE(reported.empty());
  EXPECT_EQ(s->buttonPos, 0);

  untilRanged(*s);
  EXPECT_EQ(reported, (Lines{"0.75"}));
  EXPECT_EQ(button(*s).pos().x, 0.75 * s->range);
}

TEST_F(SliderTest, TheButtonDragsAlongTheTrackOnlyAndTheTrackFollowsTheSlider) {
  auto s = shown(slider());
  untilRanged(*s);
  Lines reported;
  log(*s, reported);
  const double range = s->range;
  auto drag = [&](Point by) {
    const Point from = middleOf(button(*s));
    // The button is taken at its middle wherever the last drag left it, so the drags below add up.
    press(from);
    moveTo({from.x + by.x, from.y + by.y});
    release({from.x + by.x, from.y + by.y});
    moveTo({1, 1});
  };

  // From 0 the button goes to a quarter, and the 40 pixels down are dropped. The next drag would
  // reach 1.25 and is held at 1; the last would reach -2 and is held at 0.
  drag({range / 4, 40});
  EXPECT_EQ(button(*s).pos(), (Point{range / 4, 0})) << "only along the track";
  drag({range, 0});
  EXPECT_EQ(button(*s).pos().x, range) << "stops at the right end";
  drag({-3 * range, 0});
  EXPECT_EQ(button(*s).pos().x, 0) << "stops at the left end";
  EXPECT_EQ(reported, (Lines{"0.25", "1", "0"}));

  // The button is at 0 when the slider moves, so after half a range its place on the stage is 100
  // + range / 2, while its place on the track is counted from the track's start as before.
  s->call(ORV_SYM("pos"), Value(Point{100, 500}));
  program->advance(0.1);
  drag({range / 2, 0});
  EXPECT_EQ(button(*s).pos(), (Point{range / 2, 0}));
  EXPECT_EQ(button(*s).globalPos(), (Point{100 + range / 2, 500}));
}

}  // namespace
}  // namespace orv::game::interfaces::test
