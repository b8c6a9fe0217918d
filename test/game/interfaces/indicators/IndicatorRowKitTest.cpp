#include <gtest/gtest.h>

#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "game/interfaces/indicators/IndicatorRowKit.h"
#include "runtime/Function.h"

namespace orv::game::interfaces::test {
namespace {

using rt::Point;

// The move the "pos" wire asks for with the row's head at `head`, active or not.
Value move(const Value& pass, double head, bool active) {
  return Wire::react(pass, rt::record({{"p0", head}, {"p1", active}}));
}

Point target(const Value& tween) {
  EXPECT_TRUE(Tween::is(tween));
  EXPECT_EQ(Tween::caseOf(tween), Tween::Case::To);
  return tween.enumValue()->arg(0).pointValue();
}

// The reaction hands out its last move again while the input stands still: each input, in any
// order, must still give its own target, never the one before.
TEST(IndicatorRowKitTest, ReusedMoveAlwaysHasTheTargetOfItsInput) {
  const Value wires = rowMemberWires(12, Value(40));
  const Value pass = Dynamo::get(wires, Sym("pos")).as<Wire>()->pass;
  struct Case {
    double head;
    bool active;
    double x;
  };
  const Case cases[] = {{100, false, 80}, {100, false, 80}, {100, true, 112}, {150, true, 162},
                        {150, false, 130}, {100, false, 80}, {100, true, 112}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "head " << c.head << (c.active ? " active" : ""));
    const Point p = target(move(pass, c.head, c.active));
    EXPECT_DOUBLE_EQ(p.x, c.x);
    EXPECT_DOUBLE_EQ(p.y, 40);
  }
}

TEST(IndicatorRowKitTest, SameInputGivesTheSameMoveAndEachRowItsOwn) {
  const Value pass = Dynamo::get(rowMemberWires(12, Value(40)), Sym("pos")).as<Wire>()->pass;
  const Value first = move(pass, 100, true);
  EXPECT_EQ(move(pass, 100, true).object(), first.object());
  EXPECT_DOUBLE_EQ(Dynamo::get(Tween::params(first), Sym("duration")).floatValue(), 0.3);

  // Another row's wire keeps its own moves: its y is not the first row's.
  const Value other = Dynamo::get(rowMemberWires(12, Value(7)), Sym("pos")).as<Wire>()->pass;
  EXPECT_DOUBLE_EQ(target(move(other, 100, true)).y, 7);
  EXPECT_DOUBLE_EQ(target(move(pass, 100, true)).y, 40);
}

}  // namespace
}  // namespace orv::game::interfaces::test
