/*
 * Builds a column holding two rows of shapes from parameter records, lays it out through the
 * stage, renders it offscreen and checks the captured pixels. Sizes and positions are compared
 * first, so a layout error shows up before the colours that depend on it. The probes are in stage
 * pixels and follow from the column's position (20, 20), the shape sizes and the gaps. Colours are
 * compared with a tolerance, and the glow by how yellow a pixel is.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/Column.h"
#include "framework/display/FilterMode.h"
#include "framework/display/Filters.h"
#include "framework/display/Row.h"
#include "framework/display/Shape.h"
#include "runtime/Array.h"

namespace orv::display {
namespace {

using rt::array;
using rt::record;

class ScreenTest : public test::DisplayTest {};

// The mask drops the alpha byte, so a captured pixel 0xFFFF0000 prints as FF0000 and reads like
// the expected colour beside it.
std::string hex(uint32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%06X", c & 0xFFFFFF);
  return buf;
}

// The result is the largest difference in one colour channel, not a sum: 0xFF0000 against 0xF80302
// gives 7. Alpha is ignored.
int distance(uint32_t a, uint32_t b) {
  int d = 0;
  for (int shift : {0, 8, 16}) d = std::max(d, std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)));
  return d;
}

// A column of two rows of shapes, one of them glowing, built from descriptions and drawn offscreen.
TEST_F(ScreenTest, AColumnOfRowsOfShapesWithAGlow) {
  auto box = [](uint32_t color, double w, double h, Value extra = Value()) {
    // Centred shapes placed with their centre half a height down, so each row's top is its shapes' top.
    Value params = record({{"fillColor", int(color)}, {"rect", Value(Point{w, h})}, {"pos", Value(Point{0, h / 2})}});
    return Value(Entity::create<Shape>(Dynamo::m(params, extra)));
  };
  Value circle = Value(Entity::create<Shape>(record({{"fillColor", 0x0000FF}, {"radius", 10}, {"pos", Value(Point{0, 10})}})));
  Value glow = record({{"traits", array({Value(Entity::create<Filters>())})},
                       {"filterMode", FilterMode::Glow()},
                       {"filterColor", 0xFFFF00},
                       {"blur", Value(Point{8, 8})}});
  auto top = Entity::create<Row>(record(
      {{"gap", 5}, {"secondary", true}, {"children", array({box(0xFF0000, 30, 20), box(0x00FF00, 30, 20), circle})}}));
  auto bottom = Entity::create<Row>(record(
      {{"gap", 8}, {"secondary", true}, {"children", array({box(0xFFFFFF, 40, 20, glow), box(0x808080, 20, 20)})}}));
  auto screen = Entity::create<Column>(
      record({{"gap", 10}, {"pos", Value(Point{20, 20})}, {"children", array({Value(top), Value(bottom)})}}));
  program->stage().addChild(screen->displayRef());
  program->frames(1);

  // Across: 30 + 5 + 30 + 5 + 20 = 90. The second row starts below the first and the column's gap,
  // at 20 + 10 = 30, and ends at 30 + 20 = 50.
  EXPECT_EQ(top->dimensions(), (Point{90, 20}));
  EXPECT_EQ(bottom->pos(), (Point{0, 30}));
  EXPECT_EQ(screen->dimensions(), (Point{0, 50}));

  auto& backend = *program->backend;
  backend.render();
  auto shot = backend.capture();
  // The picture is written only when the variable is set; the checks below read the capture in
  // memory either way.
  if (const char* dir = std::getenv("ORV_BUILD_DIR")) shot->savePng(std::string(dir) + "/display_screen.png");
  // On the stage the first row covers y 20 to 40, with red at x 20 to 50, green at 55 to 85 and
  // the circle at 90 to 110. The second covers y 50 to 70, with white at x 20 to 60 and grey at 68
  // to 88.
  struct Probe {
    const char* what;
    int x, y;
    uint32_t rgb;
  } probes[] = {
      {"red box", 35, 30, 0xFF0000},
      {"gap between the first two boxes", 52, 30, 0x000000},
      {"green box", 70, 30, 0x00FF00},
      {"blue circle", 100, 30, 0x0000FF},
      {"outside the circle's round edge", 91, 21, 0x000000},
      {"white box in the second row", 40, 60, 0xFFFFFF},
      {"grey box after the gap of 8", 78, 60, 0x808080},
      {"gap of 8 between them, beyond the glow's reach", 64, 75, 0x000000},
      {"far away", 300, 300, 0x000000},
  };
  for (const auto& p : probes) {
    uint32_t c = shot->getPixel32(p.x, p.y);
    EXPECT_LE(distance(c, p.rgb), 8) << p.what << " at (" << p.x << ", " << p.y << "): " << hex(c) << ", expected "
                                     << hex(p.rgb);
  }
  // The glow: yellow just outside the white box, on every side, fading with distance; none round the grey box.
  auto yellowness = [&](int x, int y) {
    // Red plus green minus twice blue is 510 for pure yellow and 0 for black, white or grey, so
    // the boxes and the background do not count.
    uint32_t c = shot->getPixel32(x, y);
    return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) - 2 * int(c & 0xFF);
  };
  // These points lie two pixels outside the white box's left, right, top and bottom edges.
  for (auto [x, y] : {std::pair{18, 60}, {62, 60}, {40, 48}, {40, 72}}) {
    EXPECT_GT(yellowness(x, y), 100) << "glow at (" << x << ", " << y << "): " << hex(shot->getPixel32(x, y));
  }
  EXPECT_GT(yellowness(18, 60), yellowness(14, 60));
  EXPECT_EQ(yellowness(78, 48), 0) << "above the grey box: " << hex(shot->getPixel32(78, 48));
}

}  // namespace
}  // namespace orv::display
