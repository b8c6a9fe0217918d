/*
 * Tests vector and tile drawing from recorded commands through to pixels. The first tests ask a
 * `Graphics` directly for its bounds and hits. The later ones put a `Shape` on an offscreen stage,
 * render it, capture the result and probe chosen pixels; two of them also draw through
 * `BitmapData::draw` and hold both paths to the same colours. The last tests look at the cached
 * raster as well, which must suit the scale, stay small for huge shapes and survive small moves.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/TestScene.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Tilesheet.h"
#include "platform/offscreen/OffscreenBackend.h"

namespace orv::platform {
namespace {

// One drawing with both of its bounds: `fill` is expected from `bounds(false)`, which leaves line
// thickness out, and `stroked` from `bounds(true)`, which adds half the thickness on every side.
struct BoundsCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  Rectangle fill;
  Rectangle stroked;
};

TEST(Graphics, BoundsCoverWhatIsDrawnWithOrWithoutStrokes) {
  auto sheet = rt::make<Tilesheet>(rt::make<BitmapData>(20, 10));
  sheet->addTileRect({0, 0, 20, 10}, Point{10, 5});
  // A 2-pixel line adds 1 on each side and a hairline 0.5. The curve's control point is at y = 20,
  // but the curve itself peaks halfway there, at y = 10, and the bounds must follow the curve.
  const BoundsCase cases[] = {
      {"rectangle", [](Graphics& g) { g.beginFill(0); g.drawRect(1, 2, 3, 4); }, {1, 2, 3, 4}, {1, 2, 3, 4}},
      {"circle with a 2-pixel line", [](Graphics& g) { g.lineStyle(2, 0); g.beginFill(0); g.drawCircle(10, 10, 10); },
       {0, 0, 20, 20}, {-1, -1, 22, 22}},
      {"hairline counts one pixel", [](Graphics& g) { g.lineStyle(0, 0); g.moveTo(0, 0); g.lineTo(10, 0); },
       {0, 0, 10, 0}, {-0.5, -0.5, 11, 1}},
      {"rounded rectangle", [](Graphics& g) { g.beginFill(0); g.drawRoundRect(0, 0, 80, 30, 8); }, {0, 0, 80, 30},
       {0, 0, 80, 30}},
      {"curve", [](Graphics& g) { g.lineStyle(2, 0); g.moveTo(0, 0); g.curveTo(10, 20, 20, 0); },
       {0, 0, 20, 10}, {-1, -1, 22, 12}},
      {"mirrored tile turns about its centre",
       [&](Graphics& g) {
         // Position, tile index, then the 2 × 2 matrix. Measured from the centre (10, 5), x runs
         // from -10 to 10 and is mirrored, y from -5 to 5 and is doubled: 90 to 110 across and 40
         // to 60 down.
         const double data[] = {100, 50, 0, -1, 0, 0, 2};
         g.drawTiles(*sheet, data, false, Graphics::TILE_TRANS_2x2);
       },
       {90, 40, 20, 20}, {90, 40, 20, 20}},
  };
  for (const auto& c : cases) {
    Graphics g;
    c.draw(g);
    EXPECT_EQ(g.bounds(false), c.fill) << c.name;
    EXPECT_EQ(g.bounds(true), c.stroked) << c.name;
  }
  Graphics g;
  g.beginFill(0);
  g.drawRect(0, 0, 5, 5);
  uint64_t v = g.version();
  g.clear();
  // Clearing counts as a change too, so the version must differ even though nothing is left to
  // draw.
  EXPECT_NE(g.version(), v);
  EXPECT_TRUE(g.empty());
  // With nothing drawn, the result tests as false instead of being a rectangle at the origin.
  EXPECT_FALSE(g.bounds(true));
}

struct HitCase {
  const char* name;
  std::function<void(Graphics&)> draw;
  Point at;
  bool hit;
};

TEST(Graphics, HitTestingFollowsFillsStrokesAndTiles) {
  auto sheet = rt::make<Tilesheet>(rt::make<BitmapData>(20, 10));
  sheet->addTileRect({0, 0, 20, 10}, Point{0, 0});
  auto circle = [](Graphics& g) { g.beginFill(0); g.drawCircle(50, 50, 10); };
  // The 40s are the corners' full width and height, so the radius is 20. The point (2, 2) is about
  // 25.5 from the corner's centre (20, 20) and misses, while (25, 1) lies past the curve on the
  // straight edge and hits.
  auto rounded = [](Graphics& g) { g.beginFill(0); g.drawRoundRect(0, 0, 100, 50, 40, 40); };
  auto overlapping = [](Graphics& g) {
    g.beginFill(0);
    g.drawRect(0, 0, 40, 40);
    g.drawRect(10, 10, 20, 20);  // the even-odd rule makes a hole here
  };
  // Thickness 4 reaches 2 to either side of the line, so a point 1.5 away hits and one 3 away
  // misses.
  auto line = [](Graphics& g) { g.lineStyle(4, 0); g.moveTo(0, 0); g.lineTo(100, 0); };
  auto turnedTile = [&](Graphics& g) {
    // The matrix sends a tile point (x, y) to (100 - y, 100 + x). The 20 × 10 tile thus covers 90
    // to 100 across and 100 to 120 down, which takes in (95, 110) but not (105, 105).
    const double data[] = {100, 100, 0, 0, 1, -1, 0};  // a quarter turn
    g.drawTiles(*sheet, data, false, Graphics::TILE_TRANS_2x2);
  };
  const HitCase cases[] = {
      {"circle centre", circle, {50, 50}, true},
      {"circle rim", circle, {59.9, 50}, true},
      {"circle bounding box corner", circle, {41, 41}, false},
      {"rounded middle", rounded, {50, 25}, true},
      {"rounded cut corner", rounded, {2, 2}, false},
      {"rounded edge beside the corner", rounded, {25, 1}, true},
      {"even-odd ring", overlapping, {5, 5}, true},
      {"even-odd hole", overlapping, {20, 20}, false},
      {"on the line", line, {50, 1.5}, true},
      {"beside the line", line, {50, 3}, false},
      {"line without fill has no inside", [](Graphics& g) { g.lineStyle(1, 0); g.moveTo(0, 0); g.lineTo(10, 0);
                                                            g.lineTo(10, 10); }, {8, 2}, false},
      {"turned tile", turnedTile, {95, 110}, true},
      {"where the tile was before turning", turnedTile, {105, 105}, false},
      {"no line style draws no line", [](Graphics& g) { g.lineStyle(); g.moveTo(0, 0); g.lineTo(10, 0); }, {5, 0},
       false},
  };
  for (const auto& c : cases) {
    Graphics g;
    c.draw(g);
    EXPECT_EQ(g.hitTest(c.at), c.hit) << c.name;
  }
}

TEST(Graphics, TilesDrawTheSameOnScreenAndOnTheCpu) {
  // Columns red, green, blue, white: every flag changes where or how they land.
  auto pic = rt::make<BitmapData>(4, 1, true, 0);
  const uint32_t colours[] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
  for (int x = 0; x < 4; ++x) pic->setPixel32(x, 0, colours[x]);
  auto sheet = rt::make<Tilesheet>(pic);
  sheet->addTileRect({0, 0, 4, 1}, Point{2, 0.5});
  auto shape = rt::make<Shape>();
  // Nine numbers a tile: x, y, tile index, scale, rotation, red, green, blue, alpha. The optional
  // ones must match the flags passed below, or the values of one tile would be read as another's.
  // Each tile is 16 × 4 once scaled and centred on its point, so the first covers columns 2 to 17,
  // four for each colour.
  const double data[] = {
      10, 10, 0, 4, 0, 1, 1, 1, 1,           // scaled by 4
      10, 20, 0, 4, 3.14159265358979, 1, 1, 1, 1,  // scaled by 4 and half turned: colours reversed
      10, 30, 0, 4, 0, 1, 0, 0, 0.5,         // red only, half transparent
  };
  shape->graphics().drawTiles(*sheet, data, false, Graphics::TILE_SCALE | Graphics::TILE_ROTATION |
                                                       Graphics::TILE_RGB | Graphics::TILE_ALPHA);
  offscreen::OffscreenBackend backend(40, 40);
  backend.stage().addChild(shape);
  backend.render();
  auto screen = backend.capture();
  // Starts opaque black to match the stage's background, so that the half transparent tile blends
  // to the same colour on both paths.
  auto cpu = rt::make<BitmapData>(40, 40, false, 0xFF000000);
  cpu->draw(backend.stage());
  struct Probe {
    int x, y;
    uint32_t rgb;
  };
  // In the third row red at half alpha over black gives 0x80, and the blue column at x = 11 turns
  // black because its blue is multiplied by 0. The last probe lies between two rows, where nothing
  // is drawn.
  const Probe probes[] = {{3, 10, 0xFF0000}, {15, 10, 0xFFFFFF}, {3, 20, 0xFFFFFF}, {15, 20, 0xFF0000},
                          {3, 30, 0x800000}, {11, 30, 0x000000}, {10, 15, 0x000000}};
  for (const auto& p : probes) {
    // A difference of 2 allows for the two paths rounding a blend differently, such as half of 255
    // to 127 or 128.
    EXPECT_LE(testing::channelDistance(screen->getPixel32(p.x, p.y), p.rgb), 2)
        << "screen (" << p.x << ", " << p.y << ") " << testing::hex(screen->getPixel32(p.x, p.y));
    EXPECT_LE(testing::channelDistance(cpu->getPixel32(p.x, p.y), p.rgb), 2)
        << "cpu (" << p.x << ", " << p.y << ") " << testing::hex(cpu->getPixel32(p.x, p.y));
  }
}

TEST(Graphics, BitmapFillsFollowTheirMatrixAndRepeat) {
  auto pic = rt::make<BitmapData>(2, 2, true, 0);
  pic->setPixel32(0, 0, 0xFFFF0000);
  pic->setPixel32(1, 0, 0xFF00FF00);
  pic->setPixel32(0, 1, 0xFF0000FF);
  pic->setPixel32(1, 1, 0xFFFFFFFF);
  for (bool repeat : {true, false}) {
    auto shape = rt::make<Shape>();
    // Each picture pixel becomes a 4 × 4 block, so the picture covers 8 × 8 and the 16 × 8
    // rectangle has room for two copies side by side.
    Matrix fourTimes = Matrix::scaling(4, 4);
    shape->graphics().beginBitmapFill(pic, &fourTimes, repeat);
    shape->graphics().drawRect(0, 0, 16, 8);
    shape->graphics().endFill();
    offscreen::OffscreenBackend backend(20, 10);
    backend.stage().addChild(shape);
    backend.render();
    auto screen = backend.capture();
    auto cpu = rt::make<BitmapData>(20, 10, false, 0xFF000000);
    cpu->draw(*shape);
    struct Probe {
      int x, y;
      uint32_t rgb;
    };
    // At x = 10 the fill is past the picture: 10 / 4 = 2.5 wraps to column 0, red, when repeating,
    // and otherwise holds the last column, green. At x = 18 the rectangle itself has ended.
    const Probe probes[] = {{2, 2, 0xFF0000}, {6, 2, 0x00FF00}, {2, 6, 0x0000FF}, {6, 6, 0xFFFFFF},
                            {10, 2, repeat ? 0xFF0000u : 0x00FF00u}, {18, 2, 0x000000}};
    for (const auto& p : probes) {
      EXPECT_LE(testing::channelDistance(screen->getPixel32(p.x, p.y), p.rgb), 2)
          << "screen, repeat " << repeat << " (" << p.x << ", " << p.y << ") " << testing::hex(screen->getPixel32(p.x, p.y));
      EXPECT_LE(testing::channelDistance(cpu->getPixel32(p.x, p.y), p.rgb), 2)
          << "cpu, repeat " << repeat << " (" << p.x << ", " << p.y << ") " << testing::hex(cpu->getPixel32(p.x, p.y));
    }
  }
}

TEST(Graphics, VectorShapesAreRedrawnForTheirScale) {
  offscreen::OffscreenBackend backend(100, 100);
  auto shape = rt::make<Shape>();
  shape->graphics().beginFill(0x00FF00);
  shape->graphics().drawCircle(10, 10, 10);
  shape->setScaleX(4);
  shape->setScaleY(4);
  backend.stage().addChild(shape);
  backend.render();
  auto shot = backend.capture();
  // At four times the size the circle's edge is still sharp: a pixel inside the rim is full green.
  EXPECT_EQ(shot->getPixel32(40, 2) & 0xFFFFFF, 0x00FF00u);
  // The scaled circle has its centre at (40, 40) and a radius of 40. This pixel is about 51 from
  // the centre, inside the bounding box but outside the circle.
  EXPECT_EQ(shot->getPixel32(4, 4) & 0xFFFFFF, 0u);
  const auto& raster = shape->graphics().raster(0, 4, Rectangle{0, 0, 100, 100});
  // The circle is 20 wide, so a raster made for scale 4 needs at least 80 pixels. One made at
  // scale 1 and stretched would fail here.
  EXPECT_GE(raster.image->width(), 80);
}

// A shape far larger than the screen is rasterised only around the part that shows: the visible part
// is drawn wherever it lies in the shape, and the raster stays near the screen's size.
TEST(Graphics, AHugeShapeIsRasterisedOnlyWhereItShows) {
  struct Case {
    const char* name;
    double x, scale;
    int greenUpTo;  // the column where the rectangle's right edge lands, or past the screen
  };
  // The right edge lands at 10000 × scale + x: 10000 - 9950 = 50, and 40000 - 39960 = 40. In the
  // first two cases it is far past the screen, so 100 stands for no edge in view.
  const Case cases[] = {
      {"its middle", 0, 1, 100},
      {"far along it", 9000, 1, 100},
      {"its right edge", -9950, 1, 50},
      {"scaled up, right edge", -39960, 4, 40},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offscreen::OffscreenBackend backend(100, 100);
    auto shape = rt::make<Shape>();
    shape->graphics().beginFill(0x00FF00);
    shape->graphics().drawRect(-10000, -10000, 20000, 20000);
    shape->setX(c.x);
    shape->setScaleX(c.scale);
    shape->setScaleY(c.scale);
    backend.stage().addChild(shape);
    backend.render();
    auto shot = backend.capture();
    EXPECT_EQ(shot->getPixel32(5, 50) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(shot->getPixel32(c.greenUpTo - 5, 50) & 0xFFFFFF, 0x00FF00u);
    if (c.greenUpTo < 100) {
      EXPECT_EQ(shot->getPixel32(c.greenUpTo + 5, 50) & 0xFFFFFF, 0u);
    }
    // The screen in raster pixels: the shape's drawing scaled by the raster's scale, moved by x.
    auto screenAt = [](double x) { return Rectangle{-x, 0, 100, 100}; };
    // Asks with the same scale and view as the frame just rendered, so this should be the raster
    // that frame used. At x = -9950 the view starts at 9950 in the drawing.
    const auto& raster = shape->graphics().raster(0, c.scale, screenAt(c.x));
    ASSERT_TRUE(raster.image);
    // Drawn whole, the shape would need 20000 pixels a side, or 80000 at scale 4.
    EXPECT_LE(raster.image->width(), 1000);
    EXPECT_LE(raster.image->height(), 1000);
    // Moving a little reuses the raster; nothing is drawn again.
    uint64_t version = raster.image->version();
    shape->setX(c.x + 30);
    backend.render();
    // The move brings up to 30 new columns into view, so the raster has to reach beyond the screen
    // for this to hold. An unchanged version shows that its pixels were not written again.
    EXPECT_EQ(shape->graphics().raster(0, c.scale, screenAt(c.x + 30)).image->version(), version);
  }
}

}  // namespace
}  // namespace orv::platform
