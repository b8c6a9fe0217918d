// A generated level shown by the whole game: its ground picture lies under the items, so the road
// the workers walk is on screen where the level's graph has it, and a scene's ships lie on water.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Element.h"
#include "game/level/LevelDocument.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Webp.h"
#include "platform/io/Files.h"
#include "playthrough/PlayFixture.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"

namespace orv::game::playthrough::test {
namespace {

namespace fs = std::filesystem;
using rt::Value;

std::string contentRoot() { return orv::test::buildDir() + "/content"; }

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

TEST(Ground, TheLevelShowsItsGroundUnderItsItems) {
  const std::string level = "levelO0";
  Playthrough game;
  game.enterLevel(level, "normalMode");
  // The level's hints read and clicked away: each darkens the stage.
  while (game.waitUntil(&Playthrough::hintShown, 2 * 60)) ASSERT_TRUE(game.readHint());
  game.seconds(5);
  const auto shot = game.capture();
  if (const char* dir = std::getenv("ORV_BUILD_DIR")) shot->savePng(std::string(dir) + "/level_ground.png");

  const std::string file = contentRoot() + "/webp/maps/" + level + ".webp";
  const auto ground = platform::Webp::decodeARGB(platform::Files::readBytes(file), file);
  const LevelDocument doc = LevelDocument::read(contentRoot(), level);
  const rt::Array* nodes = Dynamo::get(doc.graph, ORV_SYM("nodes")).array();
  const rt::Array* edges = Dynamo::get(doc.graph, ORV_SYM("edges")).array();
  ASSERT_TRUE(nodes && edges);
  auto at = [&](const Value& index, int axis) {
    const Value pos = Dynamo::get(nodes->get(static_cast<size_t>(index.intValue())), ORV_SYM("pos"));
    return pos.array()->get(static_cast<size_t>(axis)).floatValue();
  };
  // The window shows the stage scaled to fit: the ground's own bounds say where a map point lands.
  auto* back = Context::lookup(ORV_SYM("back")).as<display::Element>();
  ASSERT_NE(back, nullptr);
  const std::vector<Value> shown = back->stackingOrder();
  ASSERT_EQ(shown.size(), 1u);
  auto* picture = shown.front().as<display::Element>();
  ASSERT_NE(picture, nullptr);
  const platform::Rectangle bounds = picture->globalBounds();
  ASSERT_GT(bounds.width, 0);
  const double kx = bounds.width / ground->width(), ky = bounds.height / ground->height();
  // Over a grid of the whole map, the window shows the ground picture's own pixels wherever no
  // item, hero, panel or dialog stands in front of it: most of the map.
  int points = 0, same = 0;
  for (int y = 8; y < ground->height(); y += 16) {
    for (int x = 8; x < ground->width(); x += 16) {
      const int sx = static_cast<int>(bounds.x + x * kx), sy = static_cast<int>(bounds.y + y * ky);
      if (sx < 0 || sy < 0 || sx >= shot->width() || sy >= shot->height()) continue;
      ++points;
      if (near(shot->getPixel(sx, sy), ground->getPixel(x, y), 12)) ++same;
    }
  }
  ASSERT_GT(points, 2000);
  EXPECT_GE(same * 5, points * 2) << same << " of " << points << " map points show the ground";
  // The road the workers walk is drawn where the graph has it: a third and two thirds along every
  // edge the picture shows the road's colours, lighter than the grass.
  int samples = 0, onRoad = 0;
  for (const Value& e : edges->items()) {
    const rt::Array* ends = e.array();
    for (double t : {1.0 / 3, 2.0 / 3}) {
      const int x = static_cast<int>(at(ends->get(0), 0) + (at(ends->get(1), 0) - at(ends->get(0), 0)) * t);
      const int y = static_cast<int>(at(ends->get(0), 1) + (at(ends->get(1), 1) - at(ends->get(0), 1)) * t);
      ++samples;
      if (near(ground->getPixel(x, y), 0xC9A872, 40) || near(ground->getPixel(x, y), 0xD1B486, 40)) ++onRoad;
    }
  }
  ASSERT_GT(samples, 10);
  EXPECT_GE(onRoad * 10, samples * 8) << onRoad << " of " << samples << " road points lie on the drawn road";
}

// The fourth level's burning ships lie on the sea: under the picture of every ship, where the game
// puts it, the level's ground shows water, not land.
TEST(Ground, TheBurningShipsLieOnWater) {
  const std::string level = "levelO3";
  Playthrough game;
  game.enterLevel(level, "normalMode");
  const std::string file = contentRoot() + "/webp/maps/" + level + ".webp";
  const auto ground = platform::Webp::decodeARGB(platform::Files::readBytes(file), file);
  auto* back = Context::lookup(ORV_SYM("back")).as<display::Element>();
  ASSERT_NE(back, nullptr);
  const std::vector<Value> shown = back->stackingOrder();
  ASSERT_EQ(shown.size(), 1u);
  const platform::Rectangle map = shown.front().as<display::Element>()->globalBounds();
  ASSERT_GT(map.width, 0);
  auto* item = Context::lookup(ORV_SYM("level.level.burningShips")).as<display::Element>();
  ASSERT_NE(item, nullptr) << "the level has no burning ships";
  const std::vector<Value> scene = item->stackingOrder();
  ASSERT_EQ(scene.size(), 1u);
  // A child element by its name.
  auto child = [](const display::Element* parent, const std::string& name) -> display::Element* {
    for (const Value& c : parent->stackingOrder()) {
      auto* e = c.as<display::Element>();
      if (e && rt::toString(e->name()) == name) return e;
    }
    return nullptr;
  };
  for (const char* ship : {"ship0", "ship1", "ship2"}) {
    const display::Element* whole = child(scene.front().as<display::Element>(), ship);
    ASSERT_NE(whole, nullptr) << ship;
    const display::Element* picture = child(whole, "ship");
    ASSERT_NE(picture, nullptr) << ship;
    // The ship's picture in the ground's pixels.
    const platform::Rectangle at = picture->globalBounds();
    const double k = ground->width() / map.width;
    int points = 0, wet = 0;
    for (int y = static_cast<int>((at.y - map.y) * k); y < static_cast<int>((at.y + at.height - map.y) * k); ++y)
      for (int x = static_cast<int>((at.x - map.x) * k); x < static_cast<int>((at.x + at.width - map.x) * k); ++x) {
        if (x < 0 || y < 0 || x >= ground->width() || y >= ground->height()) continue;
        ++points;
        // Water is blue: more blue than green or red (grass is green, the shore and roads sandy).
        const uint32_t p = ground->getPixel(x, y);
        const int r = static_cast<int>(p >> 16 & 255), g = static_cast<int>(p >> 8 & 255), b = static_cast<int>(p & 255);
        wet += b > g && b > r ? 1 : 0;
      }
    ASSERT_GT(points, 5000) << ship << " shows no picture on the map";
    EXPECT_GE(wet * 100, points * 98) << ship << ": " << points - wet << " of " << points << " pixels under it are land";
  }
}

}  // namespace
}  // namespace orv::game::playthrough::test
