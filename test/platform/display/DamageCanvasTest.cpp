#include "platform/display/DamageCanvas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "platform/display/AreaCanvas.h"
#include "platform/display/BitmapData.h"

namespace orv::platform {
namespace {

/// Whether every pixel of `r` lies in one of `areas` (a union comes back cut into bands).
bool covered(const std::vector<Rectangle>& areas, const Rectangle& r) {
  for (double y = r.y; y < r.bottom(); ++y) {
    for (double x = r.x; x < r.right(); ++x) {
      bool in = false;
      for (const Rectangle& a : areas) in = in || a.contains(x, y);
      if (!in) return false;
    }
  }
  return true;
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
  EXPECT_TRUE(covered(redrawn, {0, 0, 10, 10}));
  EXPECT_TRUE(covered(redrawn, {5, 5, 10, 10}));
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

// A screen on which a picture moved by whole pixels, at full opacity, replaces what is below it
// with its opaque pixels.
class CopyScreen : public Canvas {
 public:
  void drawImage(const BitmapData&, const Rectangle&, const Matrix&, const ColorTransform&, bool) override {}
  void drawVector(const Graphics&, size_t, const Matrix&, const ColorTransform&) override {}
  void pushClip(const Rectangle&, const Matrix&) override {}
  void popClip() override {}
  [[nodiscard]] Rectangle deviceBounds() const override { return {0, 0, 200, 100}; }
  [[nodiscard]] std::optional<Rectangle> coverPlacement(const BitmapData&, const Rectangle& source, const Matrix& m,
                                                        const ColorTransform& ct) const override {
    if (ct.alphaMultiplier < 1 || m.a != 1 || m.b != 0 || m.c != 0 || m.d != 1) return std::nullopt;
    return Rectangle{m.tx, m.ty, source.width, source.height};
  }
};

// A change below an opaque call drawn after it in both frames shows nowhere that call hides; the
// same change over it, beside it, through a hole in it or under a call that moved in the order does.
TEST_F(DamageFrames, WhatAnOpaqueCallDrawnLaterHidesIsNoChange) {
  CopyScreen screen;
  canvas.setScreen(&screen);
  // 60 × 40, with a see-through hole at (40, 12) to (52, 24).
  auto wall = rt::make<BitmapData>(60, 40, true, 0xFF804020);
  wall->fillRect({40, 12, 12, 12}, 0x00000000);
  auto cover = [&](DamageCanvas& c, double alpha = 1) {
    ColorTransform ct;
    ct.alphaMultiplier = alpha;
    c.drawImage(*wall, wall->rect(), Matrix::translation(100, 20), ct, false);
  };
  struct Case {
    const char* name;
    std::function<void(DamageCanvas&)> before, now;
    Rectangle shows;  // an area the change must reach; empty when nothing shows
  };
  auto at = [&](double x, double y) { return [&, x, y](DamageCanvas& c) { tile(c, x, y); }; };
  auto then = [](std::function<void(DamageCanvas&)> a, std::function<void(DamageCanvas&)> b) {
    return [a, b](DamageCanvas& c) {
      a(c);
      b(c);
    };
  };
  auto covering = [&](double alpha) { return [&, alpha](DamageCanvas& c) { cover(c, alpha); }; };
  auto clippedCover = [&](DamageCanvas& c) {
    c.pushClip({0, 0, 112, 100}, Matrix{});
    cover(c);
    c.popClip();
  };
  auto movedCover = [&](DamageCanvas& c) { c.drawImage(*wall, wall->rect(), Matrix::translation(101, 20), {}, false); };
  auto nothing = [](DamageCanvas&) {};
  const Case cases[] = {
      {"moved under it", then(at(105, 25), covering(1)), then(at(110, 30), covering(1)), {}},
      {"removed under it", then(at(105, 25), covering(1)), then(nothing, covering(1)), {}},
      {"added under it", then(nothing, covering(1)), then(at(105, 25), covering(1)), {}},
      {"moved over it", then(covering(1), at(105, 25)), then(covering(1), at(110, 30)), {110, 30, 10, 10}},
      {"moved across its edge", then(at(105, 25), covering(1)), then(at(95, 25), covering(1)), {95, 25, 5, 10}},
      {"moved into its hole", then(at(105, 25), covering(1)), then(at(139, 33), covering(1)), {140, 33, 9, 10}},
      {"under it faded", then(at(105, 25), covering(0.5)), then(at(110, 30), covering(0.5)), {110, 30, 10, 10}},
      {"the cover moved", then(at(105, 25), covering(1)), then(at(105, 25), movedCover), {105, 25, 10, 10}},
      {"the cover removed", then(at(105, 25), covering(1)), at(105, 25), {105, 25, 10, 10}},
      {"sent under the change", then(at(105, 25), covering(1)), then(covering(1), at(105, 25)), {105, 25, 10, 10}},
      {"brought over the change", then(covering(1), at(105, 25)), then(at(105, 25), covering(1)), {105, 25, 10, 10}},
      {"its clip", then(at(105, 25), clippedCover), then(at(110, 30), clippedCover), {112, 30, 8, 10}},
  };
  for (const Case& k : cases) {
    auto before = frame(k.before);
    auto changed = changes(before, k.now, 16);
    if (k.shows.isEmpty()) {
      EXPECT_TRUE(changed.empty()) << k.name;
    } else {
      EXPECT_TRUE(covered(changed, k.shows)) << k.name;
    }
  }
}

// A picture with many opaque squares apart from each other, more than its few largest opaque
// rectangles hold (an island map over a sea): a change below any of them, or below all, shows
// only through the clear squares.
TEST_F(DamageFrames, WhatEachOpaqueSquareOfAPictureHidesIsNoChange) {
  CopyScreen screen;
  canvas.setScreen(&screen);
  // 192 × 96 at (4, 2): a checkerboard of 32-pixel squares, nine of them opaque.
  auto board = rt::make<BitmapData>(192, 96, true, 0x00000000);
  std::vector<Rectangle> opaque, clear;
  for (int row = 0; row < 3; ++row) {
    for (int col = 0; col < 6; ++col) {
      const Rectangle square{double(col * 32), double(row * 32), 32, 32};
      if ((row + col) % 2 == 0) {
        board->fillRect(square, 0xFF336699);
        opaque.push_back({square.x + 4, square.y + 2, 32, 32});
      } else {
        clear.push_back({square.x + 4, square.y + 2, 32, 32});
      }
    }
  }
  ASSERT_LT(board->opaqueAreas().size(), opaque.size()) << "the case needs more squares than areas";
  auto drawBoard = [&](DamageCanvas& c) { c.drawImage(*board, board->rect(), Matrix::translation(4, 2), {}, false); };
  for (const Rectangle& square : opaque) {
    auto before = frame([&](DamageCanvas& c) {
      tile(c, square.x + 5, square.y + 5);
      drawBoard(c);
    });
    EXPECT_TRUE(changes(before, [&](DamageCanvas& c) {
                  tile(c, square.x + 15, square.y + 12);
                  drawBoard(c);
                }, 64).empty())
        << "under the square at " << square.x << ", " << square.y;
  }
  // A picture as large as the board changing below it.
  auto wide = rt::make<BitmapData>(192, 96, true, 0xFF00FF00);
  auto before = frame([&](DamageCanvas& c) {
    c.drawImage(*wide, wide->rect(), Matrix::translation(4, 2), {}, false);
    drawBoard(c);
  });
  wide->fillRect({0, 0, 192, 96}, 0xFFFF0000);
  auto changed = changes(before, [&](DamageCanvas& c) {
    c.drawImage(*wide, wide->rect(), Matrix::translation(4, 2), {}, false);
    drawBoard(c);
  }, 64);
  double drawn = 0;
  for (const Rectangle& a : changed) drawn += a.width * a.height;
  for (const Rectangle& square : clear) EXPECT_TRUE(covered(changed, square)) << square.x << ", " << square.y;
  EXPECT_LE(drawn, 200.0 * 100 - 9 * 32 * 32) << "what the opaque squares hide is left out";
}

// Within an area that opaque pixels drawn later hide whole, what is drawn before them is left out
// there: only in that area, and only when every pixel of it is hidden, by one call or by several.
TEST_F(DamageFrames, AnAreaLeavesOutWhatIsDrawnUnderOpaquePixelsHidingItWhole) {
  CopyScreen screen;
  canvas.setScreen(&screen);
  // 60 × 40 at (100, 20), with a see-through hole at (140, 32) to (152, 44); a second wall beside it.
  auto wall = rt::make<BitmapData>(60, 40, true, 0xFF804020);
  wall->fillRect({40, 12, 12, 12}, 0x00000000);
  auto side = rt::make<BitmapData>(30, 40, false, 0xFF208040);
  struct Case {
    const char* name;
    double wallAlpha;
    bool sideWall;  // drawn after the wall, at (160, 20)
    Rectangle area;
    size_t first;  // the first call drawn there
  };
  // Calls: 0 the tile under, 1 the wall, 2 the side wall when there is one, then the tile over.
  const Case cases[] = {
      {"inside the wall", 1, false, {105, 25, 10, 10}, 1},
      {"across the wall's rows of squares", 1, false, {102, 22, 30, 8}, 1},
      {"over its hole", 1, false, {141, 33, 5, 5}, 0},
      {"around its hole", 1, false, {136, 28, 20, 20}, 0},
      {"across its edge", 1, false, {95, 25, 10, 10}, 0},
      {"under it faded", 0.5, false, {105, 25, 10, 10}, 0},
      {"under both walls", 1, true, {150, 53, 20, 5}, 1},
      {"under the side wall alone", 1, true, {165, 25, 10, 10}, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    canvas.begin(200, 100);
    tile(canvas, 105, 25);
    ColorTransform faded;
    faded.alphaMultiplier = k.wallAlpha;
    canvas.drawImage(*wall, wall->rect(), Matrix::translation(100, 20), faded, false);
    if (k.sideWall) canvas.drawImage(*side, side->rect(), Matrix::translation(160, 20), {}, false);
    tile(canvas, 110, 30);
    const std::vector<Rectangle> areas = {k.area, {0, 80, 20, 20}};
    std::vector<size_t> first;
    canvas.firstShown(areas, first);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0], k.first);
    EXPECT_EQ(first[1], 0u) << "an area nothing hides";
  }
}

// Replayed within areas, a call hidden in one area is drawn in the others it reaches.
TEST_F(DamageFrames, AReplayInAreasDrawsAHiddenCallOnlyWhereItShows) {
  CopyScreen screen;
  canvas.setScreen(&screen);
  auto wall = rt::make<BitmapData>(60, 40, false, 0xFF804020);
  canvas.begin(200, 100);
  auto under = rt::make<BitmapData>(100, 10, false, 0xFF0000FF);
  canvas.drawImage(*under, under->rect(), Matrix::translation(50, 25), {}, false);
  canvas.drawImage(*wall, wall->rect(), Matrix::translation(100, 20), {}, false);
  // The areas, ordered by their tops: one under the wall, one beside it.
  const std::vector<Rectangle> areas = {{105, 24, 10, 10}, {60, 26, 10, 5}};
  std::vector<size_t> first;
  canvas.firstShown(areas, first);
  // A screen that notes each picture drawn and the clip it was drawn in.
  class Noting : public CopyScreen {
   public:
    void drawImage(const BitmapData& image, const Rectangle&, const Matrix&, const ColorTransform&, bool) override {
      drawn.push_back({&image, clips.back()});
    }
    void pushClip(const Rectangle& r, const Matrix&) override { clips.push_back(r); }
    void popClip() override { clips.pop_back(); }
    std::vector<Rectangle> clips{{0, 0, 200, 100}};
    std::vector<std::pair<const BitmapData*, Rectangle>> drawn;
  } noting;
  AreaCanvas inAreas(noting, areas, first);
  canvas.replay(inAreas);
  const std::vector<std::pair<const BitmapData*, Rectangle>> expected = {
      {under.get(), areas[1]}, {wall.get(), areas[0]}};
  EXPECT_EQ(noting.drawn, expected);
}

TEST(DamageAreas, MergingKeepsSmallAreasApartAndJoinsOverlapsExactly) {
  // Forty small areas apart: each is drawn alone, as large as it is.
  std::vector<Rectangle> apart;
  for (int i = 0; i < 40; ++i) apart.push_back({double((i % 10) * 20), double((i / 10) * 25), 6, 6});
  std::vector<Rectangle> areas = apart;
  DamageCanvas::mergeAreas(64, areas);
  EXPECT_EQ(areas.size(), apart.size());
  double total = 0;
  for (const Rectangle& a : areas) total += a.width * a.height;
  EXPECT_EQ(total, 40 * 36);
  // Two overlapping squares and one inside them: their union, nothing more, in bands.
  areas = {{0, 0, 100, 100}, {50, 50, 100, 100}, {20, 20, 10, 10}};
  DamageCanvas::mergeAreas(64, areas);
  total = 0;
  for (const Rectangle& a : areas) total += a.width * a.height;
  EXPECT_EQ(total, 2 * 100 * 100 - 50 * 50);
  EXPECT_LE(areas.size(), 3u);
  for (size_t i = 0; i < areas.size(); ++i) {
    for (size_t j = i + 1; j < areas.size(); ++j) EXPECT_FALSE(areas[i].intersects(areas[j]));
  }
}

TEST(DamageAreas, MergingKeepsEveryAreaCoveredAndOverlapsApart) {
  std::vector<Rectangle> input;
  for (int i = 0; i < 9; ++i) input.push_back({double(i * 20), double((i * 37) % 80), 8, 8});
  input.push_back({3, 3, 30, 30});  // overlaps the first
  for (size_t maxAreas : {size_t(1), size_t(3), size_t(4), size_t(64)}) {
    std::vector<Rectangle> areas = input;
    DamageCanvas::mergeAreas(maxAreas, areas);
    EXPECT_LE(areas.size(), maxAreas);
    // Drawing in areas stops at the first that starts below a call.
    for (size_t i = 1; i < areas.size(); ++i) EXPECT_LE(areas[i - 1].y, areas[i].y) << "areas out of order";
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
