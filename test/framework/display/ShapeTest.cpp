/*
 * Creates shapes from parameter records, puts them on the stage and checks their size, single
 * pixels and the drawing parameters they remember. A shape draws once while it is built; keys
 * written later are collected and drawn together on the next frame. Tests that change a shape
 * therefore run a frame before they look at its pixels. Painters supplied by a test stand in for
 * the built-in drawing, to count the draws or to record what a draw receives.
 */
#include "framework/display/Shape.h"

#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "platform/display/Graphics.h"
#include "runtime/Array.h"

namespace orv::display {
namespace {

using rt::array;
using rt::record;

class ShapeTest : public test::DisplayTest {
 protected:
  // The shape has already been drawn when it is added to the stage, because creation draws it. The
  // stage then lets program->frames() reach it for later redraws.
  Ref<Shape> shape(const Value& params) {
    auto s = Entity::create<Shape>(params);
    program->stage().addChild(s->displayRef());
    return s;
  }
  static uint32_t pixel(const Shape& s, double x, double y) { return s.display()->pixelAt({x, y}); }
  static uint32_t alphaOf(uint32_t argb) { return argb >> 24; }
};

TEST_F(ShapeTest, AFilledRectangleIsCentredOnItsPosition) {
  // The position is the centre, so the display's origin lands at 512 - 1024 / 2 = 0 across and 384
  // - 768 / 2 = 0 down.
  auto s = shape(record({{"fillColor", 0x666666}, {"rect", Value(Point{1024, 768})}, {"pos", Value(Point{512, 384})}}));
  EXPECT_EQ(s->dimensions(), (Point{1024, 768}));
  EXPECT_EQ(s->display()->x(), 0);
  EXPECT_EQ(s->display()->y(), 0);
  EXPECT_EQ(pixel(*s, 10, 10), 0xFF666666u);
  EXPECT_EQ(pixel(*s, 0.5, 384), 0xFF666666u) << "no outline";
  EXPECT_EQ(toString(s->pivot()), "Center");
}

// Sample points count from the top left of the drawn shape. With radius 8 the point (4, 15) is
// near the left edge but between the corner curves, so it is filled. For the circle, (1, 1) is
// about 12.7 from the centre (10, 10), outside the radius of 10. Without a fillColor the fill is
// black.
TEST_F(ShapeTest, DrawingTable) {
  struct Case {
    const char* name;
    Value params;
    Point size;
    double x, y;
    uint32_t expected;
  } cases[] = {
      {"rounded corner is empty", record({{"rect", Value(Point{80, 30})}, {"radius", 8}}), {80, 30}, 0.5, 0.5, 0},
      {"rounded rectangle is filled inside", record({{"rect", Value(Point{80, 30})}, {"radius", 8}}), {80, 30}, 4, 15,
       0xFF000000},
      {"square corner is filled", record({{"rect", Value(Point{80, 30})}}), {80, 30}, 0.5, 0.5, 0xFF000000},
      {"circle from (0, 0) to (20, 20)", record({{"radius", 10}, {"fillColor", 0xFF0000}}), {20, 20}, 10, 10,
       0xFFFF0000},
      {"circle leaves its box's corner", record({{"radius", 10}, {"fillColor", 0xFF0000}}), {20, 20}, 1, 1, 0},
      {"half transparent fill", record({{"rect", Value(Point{10, 10})}, {"fillAlpha", 0.5}, {"fillColor", 0xFFFFFF}}),
       {10, 10}, 5, 5, 0x80FFFFFF},
      {"nothing without a size or radius", record({{"fillColor", 0xFF0000}}), {0, 0}, 0, 0, 0},
  };
  for (const auto& c : cases) {
    auto s = shape(c.params);
    EXPECT_EQ(s->dimensions(), c.size) << c.name;
    uint32_t p = pixel(*s, c.x, c.y);
    // Edges are antialiased, so coverage is judged with a margin.
    EXPECT_NEAR(double(alphaOf(p)), double(alphaOf(c.expected)), 0x40) << c.name << std::hex << " " << p;
    // A transparent pixel has no colour worth comparing, so an expected value of 0 checks the
    // alpha alone.
    if (c.expected) {
      EXPECT_EQ(p & 0xFFFFFF, c.expected & 0xFFFFFF) << c.name << std::hex << " " << p;
    }
  }
}

TEST_F(ShapeTest, AnOutlineShowsOnlyWithALineThicknessOrAlpha) {
  struct Case {
    const char* name;
    Value params;
    bool shown;
    double thickness;
  } cases[] = {
      {"no line keys", record({}), false, 1},
      {"thickness 2 gives alpha 1", record({{"lineThickness", 2}}), true, 2},
      {"alpha alone gives thickness 1", record({{"lineAlpha", 1}}), true, 1},
  };
  for (const auto& c : cases) {
    // The fill is made fully transparent so that what shows at the left edge can come only from
    // the line.
    Value params = Dynamo::m(record({{"rect", Value(Point{20, 20})}, {"fillAlpha", 0}}), c.params);
    auto s = shape(params);
    uint32_t strongest = 0;
    // The line straddles the edge x = 0: with thickness 2 it runs from -1 to 1. Alpha is the top
    // byte, so the largest pixel value is also the most opaque sample.
    for (double x : {-1.5, -0.5, 0.5}) strongest = std::max(strongest, pixel(*s, x, 10));
    EXPECT_EQ(alphaOf(strongest) > 0x60, c.shown) << c.name << std::hex << " " << strongest;
    EXPECT_EQ(strongest & 0xFFFFFF, 0u) << c.name << ": the line colour defaults to black";
    // Half the thickness sticks out on either side, so 20 becomes 22 for thickness 2. Without line
    // keys the bounds still count a thickness of 1, giving 21, though no line shows.
    EXPECT_DOUBLE_EQ(s->display()->getBounds(s->display()).width, 20 + c.thickness) << c.name;
  }
}

TEST_F(ShapeTest, KeysWrittenInOneFrameRedrawOnceOnTheNextFrame) {
  int draws = 0;
  Value counting = Value(rt::fn([&](Value g, Value d) { ++draws; }));
  auto s = shape(record({{"painter", counting}, {"rect", Value(Point{4, 4})}}));
  EXPECT_EQ(draws, 1) << "drawn once when built";
  // Without these frames the redraw left over from construction would be counted together with the
  // one caused by the writes below.
  program->frames(2);  // the redraw the construction scheduled
  int settled = draws;
  s->call("fillColor", 0x00FF00);
  s->call("fillAlpha", 0.5);
  s->call("rect", Value(Point{8, 8}));
  EXPECT_EQ(draws, settled);
  program->frames(1);
  EXPECT_EQ(draws, settled + 1);
  program->frames(3);
  EXPECT_EQ(draws, settled + 1);
  // The last value written for a key is the one kept, so rect is (8, 8) and not (4, 4). The
  // painter is not among the drawing keys, and 65280 is 0x00FF00 in decimal.
  EXPECT_EQ(Dynamo::compact(s->drawMap()), "fillAlpha:0.5|fillColor:65280|rect:(x=8, y=8)");
}

TEST_F(ShapeTest, PolylinesReplaceTheFillUntilLinesIsNull) {
  auto s = shape(record({{"rect", Value(Point{20, 20})}, {"fillColor", 0xFFFFFF}, {"lineThickness", 2},
                         {"lineColor", 0xFF0000}}));
  // Three points make two segments, along the top to (10, 0) and then down to (10, 10). The point
  // (5, 5) lies off both but inside the 20 by 20 rectangle, so it tells whether the fill is still
  // drawn.
  s->call("lines", array({array({array({0, 0}), array({10, 0}), array({10, 10})})}));
  program->frames(1);
  EXPECT_EQ(pixel(*s, 5, 5), 0u) << "no fill under polylines";
  EXPECT_EQ(pixel(*s, 5, 0.3) & 0xFFFFFF, 0xFF0000u) << "the first segment";
  EXPECT_EQ(pixel(*s, 10, 5) & 0xFFFFFF, 0xFF0000u) << "the second segment";
  // The size now comes from the points, not from rect, and the line thickness of 2 is not added.
  EXPECT_EQ(s->dimensions(), (Point{10, 10}));
  s->call("lines", Value());
  program->frames(1);
  EXPECT_EQ(pixel(*s, 5, 5), 0xFFFFFFFFu) << "filled again";
  // A value that is not a list of polylines draws nothing rather than failing in the frame.
  s->call("lines", 5);
  program->frames(1);
  EXPECT_EQ(pixel(*s, 5, 5), 0u);
}

TEST_F(ShapeTest, ACustomPainterGetsTheGraphicsAndOnlyTheDrawingKeys) {
  std::vector<std::string> seen;
  Value painter = Value(rt::fn([&](Value g, Value d) {
    // The entry holds whether real graphics arrived and the drawing keys in compact form; a draw
    // without keys leaves just "graphics " with its trailing space.
    seen.push_back(std::string(g.as<platform::Graphics>() ? "graphics " : "none ") + Dynamo::compact(d));
  }));
  auto s = shape(record({{"painter", painter}, {"radius", 3}, {"pos", Value(Point{1, 1})}, {"name", "s"}}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "graphics radius:3");

  seen.clear();
  auto bare = shape(record({{"painter", painter}}));
  EXPECT_EQ(seen, std::vector<std::string>{"graphics "});
  EXPECT_TRUE(bare->drawMap().isNull());
  // The default painter with no parameters clears and draws nothing.
  auto plain = shape(Value());
  EXPECT_EQ(plain->dimensions(), (Point{0, 0}));
}

TEST_F(ShapeTest, DrawMergesRecordsAndTheDrawingFieldsKeepWhatWasWritten) {
  auto s = shape(record({{"fillColor", 1}}));
  s->call("draw", record({{"radius", 4}, {"lineAlpha", 0.5}}));
  s->call("lineThickness", Value());
  // The call to draw adds its keys to the map and leaves fillColor alone. A null is kept in the
  // map as a written key, while the number field of the same name holds 0.
  EXPECT_EQ(Dynamo::compact(s->drawMap()), "fillColor:1|lineAlpha:0.5|lineThickness:null|radius:4");
  EXPECT_EQ(s->lookup("fillColor").intValue(), 1);
  EXPECT_EQ(s->lookup("lineThickness").floatValue(), 0) << "a null number field stores 0";
}

}  // namespace
}  // namespace orv::display
