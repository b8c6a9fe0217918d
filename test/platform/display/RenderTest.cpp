/*
 * Draws small scenes offscreen and reads pixels back, to pin what filters, clipping, colour
 * transforms and extreme sizes leave on the screen. A test puts objects on a backend's stage,
 * calls render, then captures the frame and probes it; some also draw the same stage into a
 * BitmapData on the CPU and expect the same colours. SceneRender does the building and capturing
 * for the tests that share one scene, while the others set up their own stage. Blended colours are
 * compared within a small channel distance, flat ones exactly.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <limits>

#include "platform/TestScene.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/FilterCache.h"
#include "platform/display/GlowFilter.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/TextField.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "runtime/Error.h"

namespace orv::platform {
namespace {

using testing::channelDistance;
using testing::hex;

// The test framework constructs this anew for each test, so a test may change the stage without
// affecting the next. The picture is captured between render and present.
class SceneRender : public ::testing::Test {
 protected:
  SceneRender() : backend(testing::kSceneWidth, testing::kSceneHeight) {
    testing::buildScene(backend.stage());
    backend.render();
    shot = backend.capture();
    backend.present();
  }
  // Alpha is masked off, so results compare directly with 0xRRGGBB values.
  [[nodiscard]] uint32_t rgb(int x, int y) const { return shot->getPixel32(x, y) & 0xFFFFFF; }

  offscreen::OffscreenBackend backend;
  rt::Ref<BitmapData> shot;
};

TEST_F(SceneRender, ProbesShowWhatTheGeometryDecides) {
  for (const auto& p : testing::sceneProbes()) {
    EXPECT_LE(channelDistance(rgb(p.x, p.y), p.rgb), 3)
        << p.what << " at (" << p.x << ", " << p.y << "): " << hex(rgb(p.x, p.y)) << ", expected " << hex(p.rgb);
  }
}

TEST_F(SceneRender, GlowSurroundsTheSquareAndFadesOut) {
  // Just outside the square's left edge the yellow glow shows; further out it is weaker.
  uint32_t near = rgb(248, 195), far = rgb(244, 195);
  // Red plus green minus twice blue: pure yellow 0xFFFF00 scores 510 and any grey scores 0, so
  // brightness alone cannot pass for glow.
  auto yellowness = [](uint32_t c) { return int((c >> 16) & 0xFF) + int((c >> 8) & 0xFF) - 2 * int(c & 0xFF); };
  EXPECT_GT(yellowness(near), 150) << hex(near);
  EXPECT_GT(yellowness(near), yellowness(far)) << hex(near) << " vs " << hex(far);
}

TEST_F(SceneRender, TextIsWhiteInsideItsBoxOnly) {
  int lit = 0;
  for (int y = 0; y < testing::kSceneHeight; ++y) {
    // Only the left 150 columns are scanned; white further right is neither an error nor counted.
    for (int x = 0; x < 150; ++x) {
      uint32_t c = rgb(x, y);
      bool whiteish = ((c >> 16) & 0xFF) > 0xC0 && ((c >> 8) & 0xFF) > 0xC0 && (c & 0xFF) > 0xC0;
      if (!whiteish) continue;
      bool inBox = x >= testing::kTextLeft && x < testing::kTextRight && y >= testing::kTextTop && y < testing::kTextBottom;
      EXPECT_TRUE(inBox) << "white pixel outside the text box at (" << x << ", " << y << ")";
      lit += inBox;
    }
  }
  // Without this a scene with no text at all would pass, because the loop complains only about
  // white pixels outside the box.
  EXPECT_GT(lit, 80);
}

TEST_F(SceneRender, MatchesTheReferenceImage) {
  std::string reference = testing::sourcePath("test/platform/data/scene.png");
  // Setting the variable, even to an empty value, overwrites the reference and skips the
  // comparison, so such a run proves nothing about the picture.
  if (std::getenv("ORV_UPDATE_REFERENCES")) {
    shot->savePng(reference);
    GTEST_SKIP() << "reference rewritten: " << reference;
  }
  auto expected = BitmapData::load(reference);
  // Both pictures are read with the same coordinates below, so a difference in size has to end the
  // test here.
  ASSERT_EQ(expected->width(), shot->width());
  ASSERT_EQ(expected->height(), shot->height());
  // Small differences are allowed where font rendering may differ between library versions.
  int off = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) off += channelDistance(shot->getPixel32(x, y), expected->getPixel32(x, y)) > 8;
  }
  // Up to half a percent of the pixels may be off: a 200 × 100 picture has 20000 pixels and may
  // have 100 that differ by more than 8.
  if (off > shot->width() * shot->height() / 200) {
    std::string actual = testing::buildPath("scene-actual.png");
    shot->savePng(actual);
    FAIL() << off << " pixels differ from " << reference << "; this render is in " << actual;
  }
}

TEST_F(SceneRender, CpuRenderOfTheStageAgreesWithTheScreenRender) {
  // BitmapData::draw walks the same display list with cairo; the two must show the same picture.
  auto cpu = rt::make<BitmapData>(testing::kSceneWidth, testing::kSceneHeight, false, 0xFF000000 | testing::kBackground);
  cpu->draw(backend.stage());
  for (const auto& p : testing::sceneProbes()) {
    uint32_t c = cpu->getPixel32(p.x, p.y) & 0xFFFFFF;
    EXPECT_LE(channelDistance(c, p.rgb), 4) << p.what << ": " << hex(c) << ", expected " << hex(p.rgb);
  }
}

TEST(RenderFrames, ASteadyFrameReusesTexturesAndFilterOutput) {
  offscreen::OffscreenBackend backend(testing::kSceneWidth, testing::kSceneHeight);
  testing::buildScene(backend.stage());
  backend.render();
  // Relies on buildScene adding the glowing object second to last; adding another object at the
  // end of the scene would make this pick the wrong one.
  auto* glowing = backend.stage().getChildAt(backend.stage().numChildren() - 2);
  const BitmapData* filtered = glowing->filterCache().image.get();
  // An image could be filtered again in place and keep its address, so the version is compared
  // along with the pointer.
  uint64_t version = filtered->version();
  backend.render();
  EXPECT_EQ(glowing->filterCache().image.get(), filtered);
  EXPECT_EQ(filtered->version(), version) << "an unchanged glowing object must not be filtered again";
  // A whole-pixel move keeps the filtered picture; a change of look does not.
  glowing->setX(glowing->x() + 3);
  backend.render();
  EXPECT_EQ(filtered->version(), version);
  glowing->setScaleX(1.5);
  backend.render();
  const auto& redrawn = glowing->filterCache().image;
  // The new image may be another object or the old one redrawn. The address is compared first, and
  // the version is read through the cache's current image, not through the old pointer, which may
  // no longer be valid.
  EXPECT_TRUE(redrawn.get() != filtered || redrawn->version() != version);
}

struct FilterCase {
  const char* name;
  rt::Ref<BitmapFilter> filter;
  // Counted from the square's left edge at x = 20: the square covers columns 20 to 49, so 33
  // probes column 53 and 31 probes column 51.
  int probeX;  // a point 3 pixels right of the square's right edge
  bool lit;    // whether the filter puts colour there
  bool squareShown;
};

TEST(RenderFilters, ShadowBlurAndKnockoutReachWhereTheyShould) {
  // A shadow moved 6 pixels right covers columns 26 to 55 and reaches the probe at 53; moved left
  // it covers 14 to 43 and does not.
  const FilterCase cases[] = {
      {"drop shadow to the right", rt::make<DropShadowFilter>(6, 0, 0xFFFFFF, 1, 2, 2, 1, 1), 33, true, true},
      {"drop shadow to the left", rt::make<DropShadowFilter>(6, 180, 0xFFFFFF, 1, 2, 2, 1, 1), 33, false, true},
      {"hidden object", rt::make<DropShadowFilter>(6, 0, 0xFFFFFF, 1, 2, 2, 1, 1, false, false, true), 33, true, false},
      {"blur", rt::make<BlurFilter>(8, 8, 1), 31, true, true},
      {"knockout glow", rt::make<GlowFilter>(0xFFFFFF, 1, 8, 8, 2, 1, false, true), 31, true, false},
      {"inner glow", rt::make<GlowFilter>(0xFFFFFF, 1, 8, 8, 2, 1, true), 33, false, true},
  };
  for (const auto& c : cases) {
    offscreen::OffscreenBackend backend(100, 60);
    auto square = rt::make<Shape>();
    square->setX(20);
    square->setY(20);
    square->graphics().beginFill(0xFF0000);
    square->graphics().drawRect(0, 0, 30, 20);
    square->setFilters({c.filter});
    backend.stage().addChild(square);
    backend.render();
    auto shot = backend.capture();
    uint32_t outside = shot->getPixel32(20 + c.probeX, 30) & 0xFFFFFF;
    uint32_t centre = shot->getPixel32(35, 30) & 0xFFFFFF;
    // The stage is black where nothing is drawn, so any nonzero colour means the filter reached
    // this pixel.
    EXPECT_EQ(outside != 0, c.lit) << c.name << ": " << hex(outside);
    // Much red with little blue means the square itself. The white shadow of the hidden object
    // fails on blue, and the empty centre left by the knockout fails on red.
    EXPECT_EQ(((centre >> 16) & 0xFF) > 0x80 && (centre & 0xFF) < 0x80, c.squareShown) << c.name << ": " << hex(centre);
  }
}

TEST(RenderClipping, ScrollRectShowsOnlyItsWindowAtTheOrigin) {
  offscreen::OffscreenBackend backend(100, 100);
  auto strip = rt::make<Sprite>();
  strip->graphics().beginFill(0x00FF00);
  strip->graphics().drawRect(0, 0, 80, 10);
  strip->graphics().beginFill(0xFF0000);
  strip->graphics().drawRect(80, 0, 20, 10);
  strip->setX(10);
  strip->setY(10);
  // At x = 10 the window covers columns 10 to 59. Column 65 is the strip's own column 55, which
  // would be green if the window did not cut it off.
  strip->setScrollRect(Rectangle{0, 0, 50, 10});
  backend.stage().addChild(strip);
  backend.render();
  auto shot = backend.capture();
  EXPECT_EQ(shot->getPixel32(30, 15) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(shot->getPixel32(65, 15) & 0xFFFFFF, 0u) << "past the window's width nothing shows";
  // The width reported is the window's 50, not the 100 pixels drawn.
  EXPECT_EQ(strip->width(), 50);
}

TEST(RenderColour, BrightnessOffsetsAndAlphaStayApart) {
  offscreen::OffscreenBackend backend(40, 40);
  auto s = rt::make<Shape>();
  s->graphics().beginFill(0x204080);
  s->graphics().drawRect(0, 0, 40, 40);
  ColorTransform bright;
  bright.redOffset = bright.greenOffset = bright.blueOffset = 127.5;
  s->setAlpha(0.5);
  s->setColorTransform(bright);
  EXPECT_EQ(s->alpha(), 0.5) << "replacing the colour transform keeps the alpha";
  backend.stage().addChild(s);
  backend.render();
  uint32_t c = backend.capture()->getPixel32(20, 20) & 0xFFFFFF;
  // (0x20 + 127.5) / 2 = 0x50 over black, (0x40 + 127.5) / 2 = 0x60, (0x80 + 127.5) / 2 = 0x80.
  EXPECT_LE(channelDistance(c, 0x506080), 2) << hex(c);
}

// A flattened object (scale 0, as a pop-in starts) has no inverse; on the CPU path it once left cairo
// in an error state, so everything drawn after it was blank. Each case puts one before a green square.
struct FlatCase {
  const char* name;
  std::function<void(Sprite& holder)> addFlat;
  bool filtered;  // the holder has a filter, so the screen draws it on the CPU too
};

TEST(RenderErrors, AFlattenedObjectDoesNotBlankWhatIsDrawnAfterIt) {
  // Scales only horizontally: 0 gives the flattened object and 1 the intact square that must still
  // show.
  auto square = [](double scale) {
    auto s = rt::make<Sprite>();
    s->graphics().beginFill(0x00FF00);
    s->graphics().drawRect(0, 0, 20, 20);
    s->setScaleX(scale);
    return s;
  };
  const FlatCase cases[] = {
      {"a child scaled to 0", [&](Sprite& h) { h.addChild(square(0)); }, false},
      {"a child scaled to 0, filtered", [&](Sprite& h) { h.addChild(square(0)); }, true},
      {"a flattened picture",
       [](Sprite& h) {
         auto b = rt::make<Bitmap>(rt::make<BitmapData>(4, 4, true, 0xFFFF0000));
         b->setScaleY(0);
         h.addChild(b);
       },
       false},
      {"a flattened scroll window",
       [&](Sprite& h) {
         auto s = square(0);
         s->setScrollRect(Rectangle{0, 0, 10, 10});
         h.addChild(s);
       },
       false},
      {"a picture fill placed by a flattened matrix",
       [](Sprite& h) {
         auto s = rt::make<Shape>();
         // An all-zero matrix has determinant 0, so there is no way back from stage to picture
         // coordinates.
         Matrix flat{0, 0, 0, 0, 0, 0};
         s->graphics().beginBitmapFill(rt::make<BitmapData>(4, 4, true, 0xFFFF0000), &flat);
         s->graphics().drawRect(0, 0, 10, 10);
         h.addChild(s);
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    offscreen::OffscreenBackend backend(40, 40);
    auto holder = rt::make<Sprite>();
    c.addFlat(*holder);
    auto after = square(1);
    after->setX(10);
    after->setY(10);
    // Added last, so it is drawn after the flattened object in the same holder. It covers 10 to 29
    // both ways, with the probe at (20, 20) inside.
    holder->addChild(after);
    // The glow has alpha 0: it sends the holder through the filter path without colouring the
    // pixel checked below.
    if (c.filtered) holder->setFilters({rt::make<GlowFilter>(0xFFFFFF, 0, 2, 2)});
    backend.stage().addChild(holder);
    auto cpu = rt::make<BitmapData>(40, 40, false, 0);
    cpu->draw(backend.stage());
    EXPECT_EQ(cpu->getPixel32(20, 20) & 0xFFFFFF, 0x00FF00u) << "drawn on the CPU";
    backend.render();
    EXPECT_EQ(backend.capture()->getPixel32(20, 20) & 0xFFFFFF, 0x00FF00u) << "on the screen";
  }
}

// Sizes and places no int holds, or NaN, as a game's data or arithmetic can make them: converting
// one to an int is undefined, so each must be taken as a size or place before it is converted. Each
// case draws a 40 × 30 stage holding a green square at (2, 2) and what the case adds.
TEST(RenderErrors, SizesAndPlacesBeyondAnIntDrawSafely) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    std::function<void(Stage&)> build;
    /// Checks the frame drawn; the square must show in every case.
    std::function<void(const BitmapData& shot)> check;
  };
  // Paints the red 10 × 6 picture before it goes on stage at (20, 20), so its pixel (x, y) shows
  // at (20 + x, 20 + y).
  auto picture = [](Stage& stage, const std::function<void(BitmapData&)>& paint) {
    auto data = rt::make<BitmapData>(10, 6, true, 0xFFFF0000);
    paint(*data);
    auto bmp = rt::make<Bitmap>(data);
    bmp->setX(20);
    bmp->setY(20);
    stage.addChild(bmp);
  };
  // The format is set before the text so that the text is laid out with it. Two lines bring the
  // leading into play, and the selection runs across the line break.
  auto text = [](Stage& stage, const std::function<void(TextFormat&)>& format) {
    auto field = rt::make<TextField>();
    TextFormat f(std::nullopt, 12.0, 0xFFFFFF);
    format(f);
    field->setDefaultTextFormat(f);
    field->setAutoSize(TextFieldAutoSize::Left);
    field->setText("Wa\nb");
    field->setX(15);
    stage.addChild(field);
    stage.setFocus(field.get());
    field->setSelection(0, 3);
  };
  // The holder stands at (30, 20), so the first dot covers 30 to 33 by 20 to 23. The second sets
  // how far the holder's content reaches; with childX 0 it lies exactly on the first.
  auto filtered = [](Stage& stage, rt::Ref<BitmapFilter> filter, double childX) {
    auto holder = rt::make<Sprite>();
    auto dot = rt::make<Shape>();
    dot->graphics().beginFill(0x0000FF);
    dot->graphics().drawRect(0, 0, 4, 4);
    dot->graphics().endFill();
    auto far = rt::make<Shape>();
    far->graphics().beginFill(0x0000FF);
    far->graphics().drawRect(0, 0, 4, 4);
    far->graphics().endFill();
    far->setX(childX);
    holder->addChild(dot);
    holder->addChild(far);
    holder->setX(30);
    holder->setY(20);
    holder->setFilters({std::move(filter)});
    stage.addChild(holder);
  };
  auto blueAt = [](int x, int y) {
    // The coordinates are captured by value because the check runs long after blueAt has returned.
    return [x, y](const BitmapData& shot) { EXPECT_EQ(shot.getPixel32(x, y) & 0xFFFFFF, 0x0000FFu) << "the dot"; };
  };
  const Case cases[] = {
      {"a fill with a NaN edge fills nothing",
       [&](Stage& stage) {
         picture(stage, [](BitmapData& d) {
           d.fillRect({kNaN, 0, 5, 5}, 0xFF0000FF);
           d.fillRect({0, kNaN, 5, 5}, 0xFF0000FF);
           d.fillRect({0, 0, kNaN, 5}, 0xFF0000FF);
           // The colour multipliers are 0 and the blue offset is 255, so any pixel this touched
           // would turn blue, as with the fills above.
           d.colorTransform({0, 0, 10, kNaN}, ColorTransform{0, 0, 0, 1, 0, 0, 255, 0});
         });
       },
       [](const BitmapData& shot) { EXPECT_EQ(shot.getPixel32(21, 21) & 0xFFFFFF, 0xFF0000u) << "untouched"; }},
      {"a fill far past the picture stops at its edges",
       [&](Stage& stage) {
         picture(stage, [](BitmapData& d) {
           // Spans x from -1e300 to 1e300 and y from 2 down past the end, which leaves the ten
           // columns of rows 2 to 5.
           d.fillRect({-1e300, 2, 2e300, 3e9}, 0xFF0000FF);
           // The top is -3e9 and the height 3e9 + 1, so the bottom edge is at 1 and only row 0
           // turns green. Adding position and size after clamping each one would lose that.
           d.colorTransform({-3e9, -3e9, 6e9, 3e9 + 1}, ColorTransform{0, 0, 0, 1, 0, 255, 0, 0});
         });
       },
       [](const BitmapData& shot) {
         EXPECT_EQ(shot.getPixel32(20, 20) & 0xFFFFFF, 0x00FF00u) << "the first row, recoloured";
         EXPECT_EQ(shot.getPixel32(29, 25) & 0xFFFFFF, 0x0000FFu) << "filled to the last row and column";
       }},
      {"a text sized by a NaN leading",
       [&](Stage& stage) { text(stage, [&](TextFormat& f) { f.setLeading(kNaN); }); },
       [](const BitmapData&) {}},
      {"a text sized by an endless letter spacing",
       [&](Stage& stage) { text(stage, [](TextFormat& f) { f.setLetterSpacing(1e300); }); },
       [](const BitmapData&) {}},
      {"a glow around a child 3e9 pixels away is left out",
       [&](Stage& stage) { filtered(stage, rt::make<GlowFilter>(), 3e9); }, blueAt(31, 21)},
      {"a glow 3e9 pixels wide is left out",
       [&](Stage& stage) { filtered(stage, rt::make<GlowFilter>(0xFFFF00, 1.0, 3e9, 3e9, 2, 3), 0); }, blueAt(31, 21)},
      // 2^32 + 3 pixels away: as an int it would be 3.
      {"a shadow beyond an int's reach is left out",
       [&](Stage& stage) { filtered(stage, rt::make<DropShadowFilter>(4294967299.0, 0.0, 0xFF0000, 1.0, 0, 0), 0); },
       [](const BitmapData& shot) {
         EXPECT_EQ(shot.getPixel32(31, 21) & 0xFFFFFF, 0x0000FFu) << "the dot";
         // The dot ends at column 33. A distance wrapped to 3 would put the shadow on columns 33
         // to 36 and colour this pixel.
         EXPECT_EQ(shot.getPixel32(35, 21) & 0xFFFFFF, 0u) << "a shadow next to the dot";
       }},
      {"a window placed at NaN",
       [&](Stage& stage) {
         filtered(stage, rt::make<BlurFilter>(0, 0, 1), 0);
         // The helper adds its holder last, so this finds it; its filter is then removed to leave
         // only the scroll window to be drawn.
         DisplayObject& holder = *stage.getChildAt(stage.numChildren() - 1);
         holder.setFilters({});
         holder.setScrollRect(Rectangle{0, 0, 10, 10});
         holder.setX(kNaN);
       },
       [](const BitmapData&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    offscreen::OffscreenBackend backend(40, 30);
    auto square = rt::make<Bitmap>(rt::make<BitmapData>(4, 4, false, 0xFF00FF00));
    square->setX(2);
    square->setY(2);
    // Goes on stage before the case's own objects and clear of where they are placed, so losing it
    // means the frame as a whole went wrong.
    backend.stage().addChild(square);
    c.build(backend.stage());
    backend.render();
    auto shot = backend.capture();
    EXPECT_EQ(shot->getPixel32(3, 3) & 0xFFFFFF, 0x00FF00u) << "the square";
    c.check(*shot);
  }
}

TEST(RenderErrors, DisposedAndDumpedPicturesDrawSafely) {
  offscreen::OffscreenBackend backend(20, 20);
  auto data = rt::make<BitmapData>(10, 10, true, 0xFFFFFFFF);
  auto bmp = rt::make<Bitmap>(data);
  backend.stage().addChild(bmp);
  // Dumped before any frame is drawn, so the picture cannot depend on a texture made by an earlier
  // render.
  data->dumpBits();
  backend.render();
  EXPECT_EQ(backend.capture()->getPixel32(5, 5), 0xFFFFFFFFu) << "the texture keeps a dumped picture visible";
  EXPECT_TRUE(data->pixels().empty());
  // Scaled, it is read from the texture.
  bmp->setScaleX(1.5);
  bmp->setScaleY(1.7);
  backend.render();
  // Scaled, the picture is 15 × 17. This pixel lies outside the unscaled 10 × 10, so a render that
  // ignored the scale would fail.
  EXPECT_EQ(backend.capture()->getPixel32(13, 15), 0xFFFFFFFFu) << "a dumped picture drawn scaled";
  bmp->setScaleX(1);
  bmp->setScaleY(1);
  data->dispose();
  backend.render();
  // A disposed picture draws nothing and has no width, which leaves the stage's opaque black.
  EXPECT_EQ(backend.capture()->getPixel32(5, 5), 0xFF000000u);
  EXPECT_EQ(bmp->width(), 0);
}

}  // namespace
}  // namespace orv::platform
