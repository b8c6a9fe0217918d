/*
 * Checks the geometry helpers of Spatial with small numbers that can be worked out by hand:
 * picking a point on an axis or a rectangle, converting positions, rotations and rectangles
 * between coordinate systems, and measuring angles. Sprites are nested with offsets, turns and
 * scales so that own, parent and stage coordinates give different answers. Some helpers are also
 * called by name through the class value, where null arguments and arguments of the wrong kind
 * have to be handled at run time. Results that pass through a rotation are compared with a
 * tolerance of 1e-9.
 */
#include "framework/display/Spatial.h"

#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/CSys.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "platform/display/Sprite.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

namespace orv::display {
namespace {

using rt::record;

class SpatialTest : public test::DisplayTest {
 protected:
  // Looks the static up by its symbol and passes untyped values, so a test can leave out trailing
  // arguments or pass a null where the typed C++ call takes an object.
  static Value callStatic(const char* name, std::vector<Value> args) {
    return rt::callField(Spatial::staticClass().value(), Sym(name), args);
  }
};

// A gives its number as it stands. R takes a share of the length without adding the start: 0.5 *
// (300 - 100) = 100. Z counts back from 200, so Z(10) is 190. A null number counts as 0, and a
// value that is no alignment throws.
TEST_F(SpatialTest, TheAxisRuleOverTheSpan100To300) {
  struct Case {
    Value value;
    double expected;
  } cases[] = {
      {Horizontal::HCenter(), 200}, {Horizontal::Left(), 100},     {Horizontal::Right(), 300},
      {Horizontal::A(42), 42},      {Horizontal::R(0.5), 100},     {Horizontal::Z(10), 190},
      {Horizontal::A(Value()), 0},  {Horizontal::R(Value()), 0},   {Horizontal::Z(Value()), 200},
      {Vertical::VCenter(), 200},   {Vertical::Bottom(), 300},     {Vertical::R(0.25), 50},
  };
  for (const auto& c : cases) EXPECT_EQ(Spatial::axis(c.value, 100, 300), c.expected) << toString(c.value);
  EXPECT_THROW((void)Spatial::axis(Value(3), 0, 1), rt::Error);
}

TEST_F(SpatialTest, AlignNamesAPointOfARectangle) {
  // The right edge is 10 + 30 = 40, the bottom 20 + 40 = 60 and the centre (25, 40). An alignment
  // that names one axis takes the other from the fallback (3, 7), so H(Right) gives (40, 7).
  Rectangle r{10, 20, 30, 40};
  struct Case {
    Value alignment;
    Point expected;
  } cases[] = {
      {Alignment::Center(), {25, 40}},
      {Alignment::H(Horizontal::Right()), {40, 7}},
      {Alignment::V(Vertical::Top()), {3, 20}},
      {Alignment::B(Horizontal::Left(), Vertical::Bottom()), {10, 60}},
      {Value(), {3, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(Spatial::align(c.alignment, r, {3, 7}), c.expected) << toString(c.alignment);
  // By name: a null fallback is a new (0, 0); a null alignment answers the fallback.
  Value rect = Spatial::rectValue(r);
  EXPECT_EQ(callStatic("align", {Alignment::H(Horizontal::Right()), rect, Value()}).pointValue(), (Point{40, 0}));
  EXPECT_EQ(callStatic("align", {Value(), rect, Value()}).pointValue(), (Point{0, 0}));
  EXPECT_EQ(callStatic("align", {Value(), rect, Value(Point{1, 2})}).pointValue(), (Point{1, 2}));
}

TEST_F(SpatialTest, PivotBringsOnePointOntoTheOther) {
  // A sprite has no extent until something is drawn in it, so both get a filled rectangle to give
  // alignments a size to work on.
  auto parent = rt::make<platform::Sprite>();
  parent->graphics().beginFill(0);
  parent->graphics().drawRect(0, 0, 200, 100);
  auto child = rt::make<platform::Sprite>();
  child->graphics().beginFill(0);
  child->graphics().drawRect(0, 0, 100, 50);
  // The result is the target point minus the child's own point. With a null target that is (0, 0)
  // - (50, 25) = (-50, -25); with the centre of the 200 by 100 parent it is (100, 50) - (50, 25) =
  // (50, 25).
  EXPECT_EQ(*Spatial::pivot(child.get(), Alignment::Center(), Value()), (Point{-50, -25}));
  EXPECT_EQ(*Spatial::pivot(child.get(), Alignment::Center(), Alignment::Center()), (Point{-50, -25})) << "no parent";
  parent->addChild(child.get());
  EXPECT_EQ(*Spatial::pivot(child.get(), Alignment::Center(), Alignment::Center()), (Point{50, 25}));
  // Without an object the result is empty, so it has to be tested before it is dereferenced.
  EXPECT_FALSE(Spatial::pivot(nullptr, Alignment::Center(), Value()));
}

TEST_F(SpatialTest, PositionsAndRotationsInEachCoordinateSystem) {
  auto& stage = program->stage();
  auto frame = rt::make<platform::Sprite>();
  frame->setX(100);
  frame->setY(50);
  frame->setRotation(90);
  stage.addChild(frame.get());
  auto obj = rt::make<platform::Sprite>();
  obj->setX(10);
  frame->addChild(obj.get());
  auto other = rt::make<platform::Sprite>();
  other->setX(20);
  stage.addChild(other.get());

  EXPECT_EQ(*Spatial::pos(obj.get()), (Point{10, 0}));
  // A quarter turn takes the frame's (10, 0) to (0, 10), and the frame's own position makes that
  // (100, 60) on the stage. Seen from the other sprite at (20, 0) it is (80, 60).
  Point global = *Spatial::pos(obj.get(), CSys::Global());
  EXPECT_NEAR(global.x, 100, 1e-9);
  EXPECT_NEAR(global.y, 60, 1e-9);
  Point relative = *Spatial::pos(obj.get(), CSys::Relative(Value(other)));
  EXPECT_NEAR(relative.x, 80, 1e-9);
  EXPECT_NEAR(relative.y, 60, 1e-9);

  EXPECT_NEAR(Spatial::rot(obj.get()), 0, 1e-9);
  EXPECT_NEAR(Spatial::rot(obj.get(), CSys::Global()), 90, 1e-9);
  // Both are turned by 90 on the stage, so the difference is 0 although the frame is the parent of
  // the object it is measured against.
  EXPECT_NEAR(Spatial::rot(frame.get(), CSys::Relative(Value(obj))), 0, 1e-9);

  // Writing in the stage's system places the origin exactly on the point (the object is not turned itself).
  Spatial::setPos(obj.get(), {130, 70}, CSys::Global());
  Point back = *Spatial::pos(obj.get(), CSys::Global());
  EXPECT_NEAR(back.x, 130, 1e-9);
  EXPECT_NEAR(back.y, 70, 1e-9);
  Spatial::setPos(obj.get(), {5, 5}, CSys::Relative(Value(other)));
  back = *Spatial::pos(obj.get(), CSys::Relative(Value(other)));
  EXPECT_NEAR(back.x, 5, 1e-9);
  EXPECT_NEAR(back.y, 5, 1e-9);
  Spatial::setRot(obj.get(), 180, CSys::Global());
  // The parent already turns the object by 90, so a stage rotation of 180 leaves 180 - 90 = 90 for
  // the object itself.
  EXPECT_NEAR(obj->rotation(), 90, 1e-9);
  EXPECT_NEAR(Spatial::rot(obj.get(), CSys::Global()), 180, 1e-9);

  // A string is not a coordinate system, even when it spells the name of one.
  EXPECT_THROW((void)Spatial::pos(obj.get(), Value("Global")), rt::Error);
}

TEST_F(SpatialTest, AnglesAreMeasuredClockwiseFromUp) {
  // The vector is the target minus the start, (0, 5) here. The y axis points down, so a positive y
  // means 180 and a negative one means 0; left comes out as -90, not 270.
  EXPECT_EQ(Spatial::angleOf(Point{5, 8} - Point{5, 3}), 180) << "straight down";
  EXPECT_EQ(Spatial::angleOf({0, -1}), 0);
  EXPECT_EQ(Spatial::angleOf({1, 0}), 90);
  EXPECT_EQ(Spatial::angleOf({-1, 0}), -90);
  for (double a : {0.0, 45.0, 90.0, 135.0, -90.0}) EXPECT_NEAR(Spatial::angleOf(Spatial::direction(a)), a, 1e-9);
}

TEST_F(SpatialTest, RectanglesConvertTwoCornersOnly) {
  auto turned = rt::make<platform::Sprite>();
  turned->setX(100);
  turned->setRotation(90);
  // The corner (0, 0) goes to (100, 0) and the corner (10, 20) to (80, 10). Their difference is
  // the size, -20 by 10, and keeping the sign lets localRect recover 10 by 20.
  Rectangle g = Spatial::globalRect(turned.get(), {0, 0, 10, 20});
  EXPECT_NEAR(g.x, 100, 1e-9);
  EXPECT_NEAR(g.width, -20, 1e-9) << "a turned rectangle can come out with a negative size";
  EXPECT_NEAR(g.height, 10, 1e-9);
  Rectangle l = Spatial::localRect(turned.get(), g);
  EXPECT_NEAR(l.width, 10, 1e-9);
  EXPECT_NEAR(l.height, 20, 1e-9);
  EXPECT_EQ(Spatial::globalRect(nullptr, {1, 2, 3, 4}), (Rectangle{1, 2, 3, 4}));

  auto box = rt::make<platform::Sprite>();
  box->graphics().beginFill(0);
  box->graphics().drawRect(0, 0, 30, 10);
  box->setScaleX(2);
  EXPECT_EQ(Spatial::dimensions(*box), (Point{30, 10})) << "no parent: its own coordinates";
  turned->addChild(box.get());
  // The size is measured in the parent's coordinates: the box's own scale doubles 30 to 60, while
  // the parent's quarter turn does not swap the sides.
  EXPECT_EQ(Spatial::dimensions(*box), (Point{60, 10}));
}

TEST_F(SpatialTest, NullObjectsByName) {
  Value rect = Spatial::rectValue({1, 2, 3, 4});
  EXPECT_TRUE(callStatic("pos", {Value()}).isNull());
  EXPECT_EQ(callStatic("rot", {Value()}).floatValue(), 0);
  EXPECT_TRUE(callStatic("setPos", {Value(), Value(Point{1, 1})}).isNull());
  EXPECT_TRUE(callStatic("setRot", {Value(), 5}).isNull());
  // With no object to convert for, the very same rectangle value comes back, not an equal copy.
  EXPECT_TRUE(callStatic("globalRect", {Value(), rect}).same(rect));
  EXPECT_TRUE(callStatic("localRect", {Value(), rect}).same(rect));
  EXPECT_THROW(callStatic("pos", {"not a display object"}), rt::Error);
}

}  // namespace
}  // namespace orv::display
