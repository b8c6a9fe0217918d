/*
 * Drives a display element through its keys and checks that the value read back, the verdict a
 * write returns and the platform object underneath agree. Tests build an element from a record,
 * write with `call`, and read with `lookup` or the typed accessors. `pos` is where the pivot
 * lands, so the display object sits at `pos` minus the pivot shift, and much of the arithmetic
 * below follows from that. `Tally` serves the test of callbacks whose element may end before or
 * during a call.
 */
#include "framework/display/Element.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "platform/display/Sprite.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::display {
namespace {

using rt::record;

class ElementTest : public test::DisplayTest {};

/// An element whose bound callbacks add up what they are given, and that says when it is destroyed.
class Tally : public Element {
  ORV_CLASS(Tally, Element)

 public:
  ~Tally() override {
    if (gone) *gone = true;
  }
  /// A callback adding its value to `total`: it takes a `Tally`, so needs no cast.
  Value adder() {
    // The lambda captures nothing and gets its element as an argument, so whether the element is
    // still alive is settled by `bound` before `total` is touched.
    return bound([](Tally& t, const Value& v) { t.total += v.floatValue(); });
  }
  /// A callback that first lets go of `holder`, the element's last owner, then counts.
  Value releaser(Ref<Tally>* holder) {
    // The address of the owner is captured, not a copy of it: a copied `Ref` would itself keep the
    // element alive, and the release would free nothing.
    return bound([holder](Tally& t, const Value&) {
      *holder = nullptr;
      // `holder` is already empty here, so this write is valid only because the call itself still
      // holds the element.
      t.total += 1;
    });
  }

  double total = 0;
  bool* gone = nullptr;
};
ORV_DEFINE_CLASS(Tally, "test.display.Tally") {}

Value pt(double x, double y) { return Value(Point{x, y}); }

TEST_F(ElementTest, ANewElementWrapsAFreshSpriteAtTheOrigin) {
  auto e = element();
  ASSERT_NE(dynamic_cast<platform::Sprite*>(e->display()), nullptr);
  EXPECT_EQ(e->display()->x(), 0);
  EXPECT_EQ(e->display()->y(), 0);
  EXPECT_EQ(e->dimensions(), (Point{0, 0}));
  EXPECT_EQ(e->lookup("rotation").floatValue(), 0);
  EXPECT_TRUE(e->lookup("visible").boolValue());
  // The key agrees with the display object, which starts opaque.
  EXPECT_EQ(e->lookup("alpha").floatValue(), 1);
  EXPECT_EQ(e->display()->alpha(), 1);
  EXPECT_EQ(toString(e->lookup("traitName")), "Element");

  // A display object passed in is moved to the origin.
  auto given = rt::make<platform::Sprite>();
  // A non-zero start makes the move to the origin visible; from 0 the check below would pass
  // without it.
  given->setX(40);
  auto wrapped = element(record({{"display", Value(given)}}));
  EXPECT_EQ(wrapped->display(), given.get());
  EXPECT_EQ(given->x(), 0);
}

// Where the display object lands for a description: pivot, rounding, rotation and mirroring.
TEST_F(ElementTest, PlacementTable) {
  // Halves round upwards, not away from zero: 20.5 becomes 21 but -10.5 becomes -10.
  struct Case {
    const char* name;
    Value params;
    // A centre pivot on 100 by 50 gives a shift of (50, 25), so `pos` (200, 100) puts the display
    // object at (150, 75).
    double x, y;      // display object
    // The shift turns with the element: at 90 degrees (50, 25) becomes (-25, 50), and (200 + 25,
    // 100 - 50) gives the expected (225, 50).
    Point shift;      // pivot shift
  } cases[] = {
      {"no pivot, rounded", record({{"pos", pt(10.4, 20.5)}}), 10, 21, {0, 0}},
      {"no pivot, exact", record({{"rounded", false}, {"pos", pt(10.4, 20.5)}}), 10.4, 20.5, {0, 0}},
      {"rounding of negative halves", record({{"pos", pt(-10.5, -0.4)}}), -10, 0, {0, 0}},
      {"centre pivot",
       record({{"dimensions", pt(100, 50)}, {"pivot", Alignment::Center()}, {"pos", pt(200, 100)}}), 150, 75, {50, 25}},
      {"centre pivot turned 90",
       record({{"dimensions", pt(100, 50)}, {"pivot", Alignment::Center()}, {"pos", pt(200, 100)}, {"rotation", 90}}),
       225, 50, {-25, 50}},
      {"pivot written after pos re-places",
       record({{"pos", pt(200, 100)}, {"dimensions", pt(100, 50)}, {"pivot", Alignment::Center()}}), 150, 75, {50, 25}},
      {"bottom-right pivot",
       record({{"dimensions", pt(100, 50)}, {"pivot", Alignment::B(Horizontal::Right(), Vertical::Bottom())},
               {"pos", pt(0, 0)}}),
       -100, -50, {100, 50}},
      {"absolute pivot", record({{"dimensions", pt(40, 20)}, {"pivot", Alignment::B(Horizontal::A(5), Vertical::A(7))}}),
       -5, -7, {5, 7}},
  };
  for (const auto& c : cases) {
    auto e = element(c.params);
    EXPECT_NEAR(e->display()->x(), c.x, 1e-9) << c.name;
    EXPECT_NEAR(e->display()->y(), c.y, 1e-9) << c.name;
    EXPECT_NEAR(e->pivotShift().x, c.shift.x, 1e-9) << c.name;
    EXPECT_NEAR(e->pivotShift().y, c.shift.y, 1e-9) << c.name;
  }
}

TEST_F(ElementTest, AMirroredDisplayShiftsTheOtherWayButReadsTheSameBounds) {
  auto plain = element(record({{"dimensions", pt(100, 50)}, {"pivot", Alignment::Center()}}));
  auto mirrored = element(record({{"dimensions", pt(100, 50)}, {"pivot", Alignment::Center()}}));
  // The scale is set on the display object, past the element's keys, so the dimensions are written
  // again and `onBoundsUpdated` is called to bring the shift up to date.
  mirrored->display()->setScaleX(-1);
  mirrored->call("dimensions", pt(100, 50));
  mirrored->onBoundsUpdated();
  EXPECT_EQ(mirrored->pivotShift(), (Point{-50, 25}));
  for (auto* e : {plain.get(), mirrored.get()}) {
    // Bounds follow from size and pivot: x is -50 for both elements, although their horizontal
    // shifts have opposite signs.
    Value b = e->lookup("bounds");
    EXPECT_EQ(Dynamo::get(b, "x").floatValue(), -50);
    EXPECT_EQ(Dynamo::get(b, "y").floatValue(), -25);
    EXPECT_EQ(Dynamo::get(b, "width").floatValue(), 100);
    EXPECT_EQ(Dynamo::get(b, "height").floatValue(), 50);
  }
}

TEST_F(ElementTest, XAndYAreWriteOnlyKeysThatMovePos) {
  auto e = element(record({{"pos", pt(5, 7)}}));
  Log log;
  e->on("pos", log.listener("pos"));
  // The other coordinate is carried over, and the change is announced as a `pos` event with the
  // whole point: (5, 7) becomes (30, 7).
  e->call("x", 30);
  EXPECT_EQ(e->pos(), (Point{30, 7}));
  e->call("y", 1.5);
  EXPECT_EQ(e->pos(), (Point{30, 1.5}));
  EXPECT_EQ(log.items, (std::vector<std::string>{"pos:(x=30, y=7)", "pos:(x=30, y=1.5)"}));
  EXPECT_TRUE(e->lookup("x").isNull());
  // A record merges one coordinate into the current point.
  e->call("pos", record({{"y", 9}}));
  EXPECT_EQ(e->pos(), (Point{30, 9}));
  EXPECT_EQ(e->display()->y(), 9);
}

TEST_F(ElementTest, RotationIsKeptWithinZeroTo360) {
  struct Case {
    Value written;
    // Both ends of the range are kept: 360 stays 360 and -360 becomes 0, while 370 loses a turn to
    // give 10 and 720 comes down to 360.
    double stored;
    // `Constrained` also reports conversions: the text "90" is stored as a number, and null, NaN
    // and infinity fall back to 0.
    const char* verdict;
  } cases[] = {
      {370, 10, "Constrained(10,normalized)"},
      {360, 360, "Valid"},
      {-90, 270, "Constrained(270,normalized)"},
      {-360, 0, "Constrained(0,normalized)"},
      {720, 360, "Constrained(360,normalized)"},
      {45.5, 45.5, "Valid"},
      {Value(), 0, "Constrained(0,normalized)"},
      {"90", 90, "Constrained(90,normalized)"},
      {std::nan(""), 0, "Constrained(0,normalized)"},
      {INFINITY, 0, "Constrained(0,normalized)"},
  };
  for (const auto& c : cases) {
    auto e = element();
    Value verdict = e->call("rotation", c.written);
    EXPECT_EQ(toString(verdict), c.verdict) << toString(c.written);
    EXPECT_EQ(e->rotation(), c.stored) << toString(c.written);
    EXPECT_EQ(e->lookup("rotation").floatValue(), c.stored) << toString(c.written);
  }
}

TEST_F(ElementTest, RotationTweensTurnTheShortWay) {
  // The starting angle decides the short way. From 10, a target of 350 is 340 forward but 20 back,
  // so it becomes -10; 200 becomes -160, which is 170 back instead of 190 forward.
  auto e = element(record({{"rotation", 10}}));
  Value params = record({{"duration", 1}});
  // `FromTo` has its start brought into range and its end moved by a whole turn where that is
  // shorter: -30 to 100 starts at 330, and 100 becomes 460, a turn of 130 instead of 230.
  struct Case {
    Value tween;
    const char* verdict;
  } cases[] = {
      {Tween::To(350, params), "Constrained(To(-10,{duration: 1}),short)"},
      {Tween::To(90, params), "Constrained(To(90,{duration: 1}),short)"},
      {Tween::To(200, params), "Constrained(To(-160,{duration: 1}),short)"},
      {Tween::To(-170, params), "Constrained(To(-170,{duration: 1}),short)"},  // exactly half a turn folds back
      {Tween::FromTo(350, 20, params), "Constrained(FromTo(350,380,{duration: 1}),short)"},
      {Tween::FromTo(-30, 100, params), "Constrained(FromTo(330,460,{duration: 1}),short)"},
      {Tween::Now(50), "Valid"},
  };
  // `test` yields the verdict while the rotation stays at 10, so the cases do not disturb one
  // another.
  for (const auto& c : cases) EXPECT_EQ(toString(e->test("rotation", c.tween)), c.verdict) << toString(c.tween);
  // What a running tween writes is stored normalised.
  e->call("rotation", -5);
  EXPECT_EQ(e->rotation(), 355);
}

TEST_F(ElementTest, AlphaZeroHidesWithoutChangingVisible) {
  auto e = element();
  // The steps build on one another. The display is shown when the `visible` key is true and alpha
  // is not 0, so writing one of them cannot reveal an element that the other still hides.
  struct Step {
    const char* key;
    Value value;
    bool displayVisible;
    bool visibleKey;
  } steps[] = {
      {"alpha", 0, false, true},     {"visible", true, false, true}, {"alpha", 0.3, true, true},
      {"visible", false, false, false}, {"alpha", 1, false, false},   {"visible", true, true, true},
  };
  for (const auto& s : steps) {
    e->call(s.key, s.value);
    EXPECT_EQ(e->display()->visible(), s.displayVisible) << s.key << " " << toString(s.value);
    EXPECT_EQ(e->lookup("visible").boolValue(), s.visibleKey) << s.key << " " << toString(s.value);
  }
  EXPECT_EQ(e->display()->alpha(), 1);
}

TEST_F(ElementTest, ReallyVisibleFollowsTheDisplayList) {
  auto outer = rt::make<platform::Sprite>();
  auto e = element();
  outer->addChild(e->displayRef());
  EXPECT_TRUE(e->lookup("reallyVisible").boolValue());
  outer->setVisible(false);
  EXPECT_FALSE(e->lookup("reallyVisible").boolValue());
  // The container is shown again first, so the final false can come from alpha alone.
  outer->setVisible(true);
  e->call("alpha", 0);
  EXPECT_FALSE(e->lookup("reallyVisible").boolValue());
}

TEST_F(ElementTest, BoundsWrittenSetSizeAndPivotAndReadBack) {
  auto e = element(record({{"autoBounds", true}, {"pos", pt(100, 100)}}));
  Value r = record({{"x", -20}, {"y", -10}, {"width", 40}, {"height", 20}});
  e->call("bounds", r);
  EXPECT_FALSE(e->lookup("autoBounds").boolValue());
  EXPECT_EQ(e->dimensions(), (Point{40, 20}));
  // The pivot is the distance from the top-left corner to the origin, so x -20 and y -10 turn into
  // 20 and 10.
  EXPECT_EQ(toString(e->pivot()), "B(A(20),A(10))");
  Value back = e->lookup("bounds");
  EXPECT_EQ(toString(back), "{x: -20, y: -10, width: 40, height: 20}");
  // The display object's origin is the rectangle's top-left corner.
  EXPECT_EQ(e->display()->x(), 80);
  EXPECT_EQ(e->display()->y(), 90);
  // On the stage the bounds cover the same area.
  program->stage().addChild(e->displayRef());
  EXPECT_EQ(toString(e->lookup("globalBounds")), "{x: 80, y: 90, width: 40, height: 20}");
}

TEST_F(ElementTest, AnAlignedChildFollowsItsParentsDimensions) {
  struct Case {
    Value alignment;
    Point expected;
  } cases[] = {
      {Alignment::B(Horizontal::Right(), Vertical::Bottom()), {300, 200}},
      {Alignment::H(Horizontal::Right()), {300, 7}},
      {Alignment::Center(), {150, 100}},
      {Alignment::V(Vertical::Z(20)), {5, 180}},
  };
  for (const auto& c : cases) {
    auto parent = element(record({{"dimensions", pt(100, 50)}}));
    // The starting position (5, 7) shows which axes an alignment controls: `H(Right)` moves x to
    // 300 and leaves y at 7, while `V(Z(20))` gives y 180, 20 up from the bottom edge, and leaves
    // x at 5.
    auto child = element(record({{"name", "c"}, {"pos", pt(5, 7)}, {"alignment", c.alignment}}));
    parent->call("children", rt::array({Value(child)}));
    parent->call("dimensions", pt(300, 200));
    EXPECT_EQ(child->pos(), c.expected) << toString(c.alignment);
  }
  // It is placed at once when the parent already has a size, and stops following without alignment.
  auto parent = element(record({{"dimensions", pt(80, 60)}}));
  auto child = element(record({{"alignment", Alignment::Center()}, {"pivot", Alignment::Center()},
                               {"dimensions", pt(20, 20)}}));
  parent->call("children", rt::array({Value(child)}));
  EXPECT_EQ(child->pos(), (Point{40, 30}));
  EXPECT_EQ(child->display()->x(), 30);
  // A null alignment ends the following: after the resize the parent's centre is (100, 100), but
  // the child stays at (40, 30).
  child->call("alignment", Value());
  parent->call("dimensions", pt(200, 200));
  EXPECT_EQ(child->pos(), (Point{40, 30}));
}

TEST_F(ElementTest, ContentsAreMeasuredUnrotatedWhenAutoBoundsIsSet) {
  auto sprite = rt::make<platform::Sprite>();
  sprite->graphics().beginFill(0xFF0000);
  sprite->graphics().drawRect(0, 0, 30, 10);
  // Turned by 45 degrees, the 30 by 10 box would measure about 28.3 each way, so the size below
  // shows that the rotation is left out.
  auto e = element(record({{"display", Value(sprite)}, {"autoBounds", true}, {"rotation", 45}}));
  EXPECT_EQ(e->dimensions(), (Point{30, 10}));
  EXPECT_DOUBLE_EQ(sprite->rotation(), 45);
  // Measured in the parent's coordinates, so the scale counts once there is a parent.
  e->call("displayProps", record({{"scaleX", 2}, {"unknownProperty", 1}}));
  EXPECT_EQ(e->dimensions(), (Point{30, 10}));
  auto holder = rt::make<platform::Sprite>();
  holder->addChild(sprite.get());
  // `addChild` went past the element, so it is told to measure again: 30 times the scale of 2
  // gives 60.
  e->call("contentUpdated", Value());
  EXPECT_EQ(e->dimensions(), (Point{60, 10}));
  // Without autoBounds the contents are not measured.
  auto fixed = element(record({{"display", Value(rt::make<platform::Sprite>())}, {"dimensions", pt(5, 5)}}));
  fixed->call("contentUpdated", Value());
  EXPECT_EQ(fixed->dimensions(), (Point{5, 5}));
}

TEST_F(ElementTest, FreshPointOnlyRefusesARepeatedPoint) {
  // The guard compares with the present position, not with the history: (1, 2) is refused twice
  // running but accepted again after (3, 2). Null is refused as well.
  auto e = element(record({{"guards", record({{"pos", Element::freshPointOnly()}})}}));
  EXPECT_EQ(toString(e->call("pos", pt(1, 2))), "Valid");
  EXPECT_EQ(toString(e->call("pos", pt(1, 2))), "Invalid(freshOnly)");
  EXPECT_EQ(toString(e->call("pos", pt(3, 2))), "Valid");
  EXPECT_EQ(toString(e->call("pos", pt(1, 2))), "Valid");
  EXPECT_EQ(toString(e->call("pos", Value())), "Invalid(freshOnly)");
}

TEST_F(ElementTest, ABoundCallbackRunsOnlyWhileItsElementLives) {
  bool gone = false;
  Ref<Tally> t = Entity::create<Tally>();
  t->gone = &gone;
  const Value add = t->adder();
  add(Value(2));
  add(Value(0.5));
  EXPECT_EQ(t->total, 2.5);

  // Held weakly: the callback keeps nothing alive, and a call after the end does nothing.
  t->drop();
  t = nullptr;
  // The flag is set while `add` still exists, so the callback did not own the element.
  EXPECT_TRUE(gone);
  add(Value(1));

  // Held strongly for the call: letting go of the last owner inside it ends the element after it.
  bool goneLater = false;
  Ref<Tally> owner = Entity::create<Tally>();
  owner->gone = &goneLater;
  const Value release = owner->releaser(&owner);
  release(Value());
  EXPECT_EQ(owner, nullptr);
  EXPECT_TRUE(goneLater);
}

TEST_F(ElementTest, BadDescriptionsGiveClearErrors) {
  auto expectError = [](const Value& params, const std::string& text) {
    EXPECT_EQ(orv::test::errorOf([&] { Entity::create<Element>(params); }), text);
  };
  expectError(record({{"display", "sprite"}}), "Invalid cast");
  expectError(record({{"pivot", "Center"}}), "Invalid alignment: Center");
  // `H` is a proper alignment case with a string as its argument, so the message names the inner
  // value, `left`.
  expectError(record({{"pivot", Alignment::H("left")}, {"dimensions", pt(1, 1)}}), "Invalid alignment: left");
  // A value of the wrong kind names the member it was written to.
  expectError(record({{"pos", "here"}}), "Invalid cast: display.Element.pos cannot hold \"here\"");
  expectError(record({{"alpha", "half"}}), "Invalid cast: display.Element.alpha cannot hold \"half\"");
}

TEST_F(ElementTest, TheStyleGivesDefaultsThatTheParametersOverride) {
  Context::define("panelStyle", record({{"alpha", 0.5}, {"pos", pt(3, 4)}}));
  // Alpha is absent here and comes from the style as 0.5; `pos` is in both, and (9, 9) wins over
  // (3, 4).
  auto e = element(record({{"style", "panelStyle"}, {"pos", pt(9, 9)}}));
  EXPECT_EQ(e->alpha(), 0.5);
  EXPECT_EQ(e->pos(), (Point{9, 9}));
  auto direct = element(record({{"style", record({{"rotation", 30}})}}));
  EXPECT_EQ(direct->rotation(), 30);
}

}  // namespace
}  // namespace orv::display
