/*
 * Tests four signs shown on the map: the ground ellipse, the refusal sign, the bobbing camp arrow
 * and the mini hint. Each test puts a new sign on a layer, shows it, advances the clock in small
 * steps and reads its visibility, alpha or position on either side of a time limit. Much of this
 * concerns overlaps, where a second show or a hide arrives while the previous show still has a
 * delay, a fade or a hide pending. In those cases the older step must not act on the newer show.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/overlay/MarkFixture.h"
#include "framework/closures/IHook.h"
#include "framework/display/Clip.h"
#include "game/interfaces/overlay/CampMark.h"
#include "game/interfaces/overlay/GroundMark.h"
#include "game/interfaces/overlay/MiniHint.h"
#include "game/interfaces/overlay/NoMark.h"

namespace orv::game::interfaces::test {
namespace {

using display::Element;
using rt::Point;

// Builds the record that the ground mark's `show` takes. The words are passed on as given, so
// tests can vary their capitals.
Value ground(const char* size, const char* color, Point pos) {
  return rt::record({{"size", size}, {"color", color}, {"pos", Value(pos)}});
}

// Needs a mark that has children, one of them an element named `arrow`; nothing is checked before
// it is dereferenced.
Element& arrowOf(Element& mark) { return *mark.children()->lookup(Sym("arrow")).as<Element>(); }

// ---- Ground mark

TEST_F(MarkTest, TheGroundMarkAppearsAfterAShortDelayAndRetargetsWithoutHiding) {
  auto mark = show(Entity::create<GroundMark>(), layers[3].get());
  EXPECT_FALSE(mark->visible());

  mark->show(ground("medium", "green", {100, 200}));
  // The name is "gm", then the colour, then the size, each with a capital. "Big" and "Red" further
  // down are already capitalised and give gmRedBig by the same rule.
  EXPECT_EQ(toString(mark->frameSet()), "gmGreenMedium");
  EXPECT_EQ(mark->pos(), (Point{100, 200}));
  EXPECT_FALSE(mark->visible()) << "a hidden mark waits 0.05 s";
  program->advance(0.03);
  EXPECT_FALSE(mark->visible());
  // 0.03 s is short of the 0.05 s delay, and 0.03 + 0.04 = 0.07 s is past it.
  program->advance(0.04);
  EXPECT_TRUE(mark->visible());

  mark->show(ground("Big", "Red", {300, 100}));
  // No time has passed since the call: a mark already visible skips the delay, so it doesn't
  // flicker between neighbouring items.
  EXPECT_TRUE(mark->visible()) << "moving to the next item keeps it shown";
  EXPECT_EQ(toString(mark->frameSet()), "gmRedBig");
  EXPECT_EQ(mark->pos(), (Point{300, 100}));

  mark->show(Value());
  EXPECT_FALSE(mark->visible());
  // Hidden once more after appearing: it appears again after the same delay.
  mark->show(ground("small", "green", {20, 20}));
  EXPECT_FALSE(mark->visible());
  program->advance(0.07);
  EXPECT_TRUE(mark->visible());
  mark->show(Value());
  mark->show(ground("small", "blue", {10, 10}));
  // Hides the mark while its appearance is still pending. The 0.2 s that follow would be ample for
  // it to show if the delay had not been cancelled.
  mark->show(Value());
  program->advance(0.2);
  EXPECT_FALSE(mark->visible()) << "a hide within the delay cancels the appearance";
  // The pending appearance must be released as well, not merely have had no effect.
  EXPECT_TRUE(mark->visibleHook == nullptr);
}

TEST_F(MarkTest, TheGroundMarkIsShownByWritingItsKey) {
  // The overlay reaches it through the context: a write of `show` is the call.
  auto mark = show(Entity::create<GroundMark>(), layers[3].get());
  mark->call(Sym("show"), ground("small", "green", {5, 6}));
  program->advance(0.1);
  EXPECT_TRUE(mark->visible());
  EXPECT_EQ(toString(mark->frameSet()), "gmGreenSmall");
}

// ---- Refusal sign

TEST_F(MarkTest, TheRefusalSignPlaysOnceAndANewShowCancelsTheOldHide) {
  auto mark = show(Entity::create<NoMark>(), layers[3].get());
  EXPECT_FALSE(mark->visible());
  mark->show(Value(Point{100, 100}));
  EXPECT_TRUE(mark->visible());
  program->advance(0.4);  // 19 frames played; the hide is 0.3 s away
  // Frame keys count from 0, so the nineteenth frame is 18.
  EXPECT_EQ(mark->frameKey(), 18);
  EXPECT_TRUE(mark->visible());

  mark->show(Value(Point{200, 150}));
  EXPECT_EQ(mark->pos(), (Point{200, 150}));
  // Passes the moment when the first show would have hidden the sign, 0.3 s after the second show
  // began.
  program->advance(0.3);
  EXPECT_TRUE(mark->visible()) << "the earlier hide was dropped with the new play";
  // Makes 0.7 s since the second show: up to 0.4 s for the frames and 0.3 s for the wait before
  // hiding.
  program->advance(0.4);
  EXPECT_FALSE(mark->visible()) << "0.3 s after its own last frame";

  mark->show(Value(Point{1, 1}));
  // Null hides the sign at once, without waiting for the frames to play out.
  mark->show(Value());
  EXPECT_FALSE(mark->visible());
}

// ---- Camp arrow

TEST_F(MarkTest, TheCampArrowBobsThenFadesAndHidesAndHoldsWhilePaused) {
  auto mark = show(Entity::create<CampMark>(), layers[3].get());
  EXPECT_FALSE(mark->visible());
  mark->show(Value(Point{500, 400}));
  EXPECT_TRUE(mark->visible());
  EXPECT_EQ(mark->pos(), (Point{500, 400}));
  Element& arrow = arrowOf(*mark);
  EXPECT_EQ(arrow.alpha(), 1);

  program->advance(0.5);
  Context::call(Sym("paused"), Value(true));
  // Taken after the pause began, half a second into the bobbing, so the later comparison shows
  // that the script resumes from here.
  const Point held = arrow.pos();
  program->advance(1);
  EXPECT_EQ(arrow.pos(), held) << "stands still while the game is paused";
  Context::call(Sym("paused"), Value(false));
  program->advance(0.05);
  EXPECT_NE(arrow.pos(), held);

  // The paused second doesn't count: 0.5 + 0.05 + 3.1 = 3.65 s. The next step reaches 3.85 s, just
  // past the hide at 3.8 s.
  program->advance(3.1);  // 3.65 s of running script
  EXPECT_TRUE(mark->visible());
  EXPECT_GT(arrow.alpha(), 0);
  program->advance(0.2);
  EXPECT_FALSE(mark->visible()) << "hidden 3.8 s after the show";

  // Shown again during its fade: the old fade must not hide the new show.
  mark->show(Value(Point{10, 20}));
  // 3.7 s is inside the fade, 0.1 s before the old hide is due. The new show must restore the
  // alpha at once and stay visible through the 0.5 s that follow.
  program->advance(3.7);
  mark->show(Value(Point{30, 40}));
  EXPECT_EQ(arrow.alpha(), 1);
  program->advance(0.5);
  EXPECT_TRUE(mark->visible());
  EXPECT_EQ(mark->pos(), (Point{30, 40}));
  mark->show(Value());
  EXPECT_FALSE(mark->visible());
}

// ---- Mini hint

TEST_F(MarkTest, ANewHintOutlivesTheHookOfTheOneBeforeIt) {
  auto hint = show(Entity::create<MiniHint>(), layers[3].get());
  EXPECT_EQ(hint->alpha(), 0);

  // The result is the hook that keeps this hint up; dropping it is how its holder takes the hint
  // away.
  const Value a = hint->show(rt::record({{"text", "Gold"}, {"pos", Value(Point{100, 50})}}));
  ASSERT_NE(closures::IHook::of(a), nullptr);
  program->advance(0.25);
  EXPECT_NEAR(hint->alpha(), 1, 1e-9);
  EXPECT_EQ(toString(hint->lines()), toString(rt::array({"Gold"})));
  EXPECT_EQ(hint->pos(), (Point{100, 50}));

  const Value b = hint->show(rt::record({{"text", "Fish"}, {"pos", Value(Point{300, 60})}}));
  EXPECT_TRUE(closures::IHook::of(a)->dropped()) << "the new hint dropped the old one's hook";
  // The first holder may still drop its hook, even twice, not knowing that a newer hint replaced
  // it. Neither drop may touch the new hint.
  closures::IHook::dropValue(a);
  closures::IHook::dropValue(a);
  // As long as the wait that sees the hint faded out at the end of this test, so a wrongly started
  // fade would show here.
  program->advance(0.6);
  EXPECT_NEAR(hint->alpha(), 1, 1e-9) << "the old holder's drops leave the new hint shown";
  EXPECT_EQ(toString(hint->lines()), toString(rt::array({"Fish"})));

  closures::IHook::dropValue(b);
  program->advance(0.6);
  EXPECT_NEAR(hint->alpha(), 0, 1e-9) << "its own hook fades it out";
}

TEST_F(MarkTest, AHintWithoutTextShowsAnEmptyLineAndNullFadesItOut) {
  auto hint = show(Entity::create<MiniHint>(), layers[3].get());
  const Value h = hint->show(rt::record({{"pos", Value(Point{20, 30})}}));
  // A missing text becomes one empty line, so the previous text could not remain on display.
  EXPECT_EQ(toString(hint->lines()), toString(rt::array({""})));
  program->advance(0.3);
  EXPECT_NEAR(hint->alpha(), 1, 1e-9);

  // A null show returns no hook, yet it drops the hook of the hint being shown, so the earlier
  // holder has nothing left to release.
  EXPECT_TRUE(hint->show(Value()).isNull());
  EXPECT_TRUE(closures::IHook::of(h)->dropped());
  program->advance(0.6);
  EXPECT_NEAR(hint->alpha(), 0, 1e-9);
}

}  // namespace
}  // namespace orv::game::interfaces::test
