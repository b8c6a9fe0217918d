#include "platform/display/DamageCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/display/BitmapData.h"

namespace orv::platform {
namespace {

bool covered(const std::vector<Rectangle>& areas, const Rectangle& r) {
  for (const Rectangle& a : areas) {
    if (a.containsRect(r)) return true;
  }
  return false;
}

// Two frames of calls on a 200 × 100 device, the second compared with the first.
class DamageFrames : public ::testing::Test {
 public:
  std::vector<DamageCanvas::Draw> frame(const std::function<void(DamageCanvas&)>& draw) {
    canvas.begin(200, 100);
    draw(canvas);
    return canvas.draws();
  }
  std::vector<Rectangle> changes(const std::vector<DamageCanvas::Draw>& before,
                                 const std::function<void(DamageCanvas&)>& draw, size_t maxAreas = 4) {
    frame(draw);
    std::vector<Rectangle> out;
    canvas.changedAreas(before, maxAreas, out);
    return out;
  }
  void tile(DamageCanvas& c, double x, double y) { c.drawImage(*pic, pic->rect(), Matrix::translation(x, y), {}, false); }

  DamageCanvas canvas;
  rt::Ref<BitmapData> pic = rt::make<BitmapData>(10, 10, true, 0xFF00FF00);
};

TEST_F(DamageFrames, TheSameCallsChangeNothingAndAMoveChangesBothPlaces) {
  auto before = frame([&](DamageCanvas& c) {
    tile(c, 0, 0);
    tile(c, 0, 0);  // the same call twice: each must find its own match
    tile(c, 50, 50);
  });
  EXPECT_TRUE(changes(before, [&](DamageCanvas& c) {
                tile(c, 0, 0);
                tile(c, 0, 0);
                tile(c, 50, 50);
              }).empty());
  auto moved = changes(before, [&](DamageCanvas& c) {
    tile(c, 0, 0);
    tile(c, 0, 0);
    tile(c, 150, 20);
  });
  EXPECT_TRUE(covered(moved, {50, 50, 10, 10})) << "the old place";
  EXPECT_TRUE(covered(moved, {150, 20, 10, 10})) << "the new place";
  EXPECT_FALSE(covered(moved, {0, 0, 10, 10})) << "what did not move";
  auto dropped = changes(before, [&](DamageCanvas& c) {
    tile(c, 0, 0);
    tile(c, 50, 50);
  });
  EXPECT_TRUE(covered(dropped, {0, 0, 10, 10})) << "one of two identical calls left out";
}

TEST_F(DamageFrames, PixelsRedrawnInPlaceAndARestackChangeTheirArea) {
  auto before = frame([&](DamageCanvas& c) {
    tile(c, 0, 0);
    tile(c, 5, 5);
  });
  auto restacked = changes(before, [&](DamageCanvas& c) {
    tile(c, 5, 5);
    tile(c, 0, 0);
  });
  EXPECT_TRUE(covered(restacked, {5, 5, 5, 5})) << "where the two overlap";
  pic->setPixel32(1, 1, 0xFFFF0000);
  auto redrawn = changes(before, [&](DamageCanvas& c) {
    tile(c, 0, 0);
    tile(c, 5, 5);
  });
  EXPECT_TRUE(covered(redrawn, {0, 0, 15, 15}));
}

TEST_F(DamageFrames, AChangedClipIsAChangeAndWhatItHidesIsNot) {
  auto clipped = [&](double width) {
    return [&, width](DamageCanvas& c) {
      c.pushClip({0, 0, width, 100}, Matrix{});
      tile(c, 20, 20);
      tile(c, 120, 20);  // outside either clip
      c.popClip();
    };
  };
  auto before = frame(clipped(25));
  ASSERT_EQ(before.size(), 1u) << "a call wholly outside its clip draws nothing";
  EXPECT_TRUE(covered(changes(before, clipped(30)), {20, 20, 10, 10}));
}

TEST_F(DamageFrames, AnUnboundedPlacementIsReported) {
  frame([&](DamageCanvas& c) { c.drawImage(*pic, pic->rect(), Matrix::scaling(INFINITY, 1), {}, false); });
  EXPECT_TRUE(canvas.unbounded());
  frame([&](DamageCanvas& c) { tile(c, 0, 0); });
  EXPECT_FALSE(canvas.unbounded()) << "each frame starts afresh";
}

TEST(DamageAreas, MergingKeepsEveryAreaCoveredAndOverlapsApart) {
  std::vector<Rectangle> input;
  for (int i = 0; i < 9; ++i) input.push_back({double(i * 20), double((i * 37) % 80), 8, 8});
  input.push_back({3, 3, 30, 30});  // overlaps the first
  for (size_t maxAreas : {size_t(1), size_t(3), size_t(4)}) {
    std::vector<Rectangle> areas = input;
    DamageCanvas::mergeAreas(maxAreas, areas);
    EXPECT_LE(areas.size(), maxAreas);
    for (const Rectangle& r : input) EXPECT_TRUE(covered(areas, r)) << maxAreas << " areas";
    for (size_t i = 0; i < areas.size(); ++i) {
      for (size_t j = i + 1; j < areas.size(); ++j) {
        EXPECT_FALSE(areas[i].intersects(areas[j])) << "overlapping areas draw their overlap twice";
      }
    }
  }
}

}  // namespace
}  // namespace orv::platform
