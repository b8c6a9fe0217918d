/*
 * Checks that the map overlay's own pools get their marks back and hand them out again. Each test
 * drives the overlay through its public calls, moves the program's time past a mark's life or
 * drops its hook, and then compares the pool's free count with the size of the layer. A layer that
 * stays the same size over a repeat proves that no new mark was made, since marks stay in their
 * layer while free.
 */
#include <gtest/gtest.h>

#include "game/interfaces/overlay/MarkFixture.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "runtime/Registry.h"

namespace orv::game::interfaces::test {
namespace {

using containers::Pool;
using rt::Point;

/// The overlay with its own pools of the real marks, in the marks' layers.
class OverlayMarksTest : public MarkTest {
 protected:
  // The base fixture comes first because it defines the layers and the sound player that the
  // overlay's marks use.
  void SetUp() override {
    MarkTest::SetUp();
    overlay = rt::refCast<MapInterface>(rt::Registry::instance().create("tests.orvathil.interfaces.MapInterface"));
    ASSERT_TRUE(overlay);
  }
  void TearDown() override {
    overlay = nullptr;
    MarkTest::TearDown();
  }
  static int freeIn(const Ref<Pool>& pool) { return pool->count(); }

  Ref<MapInterface> overlay;
};

TEST_F(OverlayMarksTest, EmissionsGoBackToTheirPoolAndARepeatMakesNoNewOnes) {
  const Value params = rt::record({{"pos", Value(Point{200, 300})},
                                   {"resources", rt::record({{"gold", 5}, {"food", 0}, {"fish", 2}})},
                                   {"sound", true}});
  overlay->showEmission(params);
  EXPECT_EQ(layerSize("emissions"), 1u) << "the first at once";
  program->advance(0.5);
  EXPECT_EQ(layerSize("emissions"), 2u);
  ASSERT_EQ(soundRequests.size(), 2u);
  EXPECT_EQ(soundRequests[1].delay, 0.45);
  // Now 1.6 s after the call: the gold ended at 1 s and the fish, started at 0.45 s, at 1.45 s.
  program->advance(1.1);
  EXPECT_EQ(freeIn(overlay->emissionsPool), 2) << "each back 1 s after its start";
  overlay->showEmission(params);
  program->advance(1.6);
  EXPECT_EQ(freeIn(overlay->emissionsPool), 2);
  EXPECT_EQ(layerSize("emissions"), 2u);
}

TEST_F(OverlayMarksTest, ABlockerArrowFreesItselfAndTheNextDemonstrationReusesIt) {
  overlay->demonstrateBlocking(Value(Point{100, 300}));
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 0);
  program->advance(1.6);
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 1) << "back after its 1.5 s";
  overlay->demonstrateBlocking(Value(Point{150, 300}));
  // Starting another demonstration ends the running one, so the blocker arrow is free at once,
  // well before its 1.5 s are over.
  overlay->demonstrateEmitters(rt::array({rt::record({{"pos", Value(Point{10, 10})}})}));
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 1) << "the next demonstration took the arrow away";
  const Value job = overlay->jobMark(Value(Point{50, 50}));
  const size_t marks = layerSize("jobMarks");
  // The first tick is freed before the second is asked for, so one object serves both and the pool
  // ends with a single free mark.
  closures::IHook::of(job)->drop();
  closures::IHook::of(overlay->jobMark(Value(Point{60, 60})))->drop();
  EXPECT_EQ(layerSize("jobMarks"), marks) << "a steady level makes no new marks";
  EXPECT_EQ(freeIn(overlay->jobMarksPool), 1);
}

}  // namespace
}  // namespace orv::game::interfaces::test
