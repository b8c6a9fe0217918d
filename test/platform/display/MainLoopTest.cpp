#include "platform/display/MainLoop.h"

#include <SDL_render.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "platform/TestScene.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/DisplayRenderer.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "platform/display/TextField.h"
#include "platform/display/TextFormat.h"
#include "platform/display/Tilesheet.h"
#include "platform/offscreen/OffscreenBackend.h"
#include "platform/sdl/SdlCanvas.h"
#include "platform/time/Clock.h"

namespace orv::platform {
namespace {

// A small stage of a square, a text and a picture, driven frame by frame through the main loop on
// the offscreen back end, whose surface keeps the last frame drawn: what it holds is what a player sees.
class LoopFrames : public ::testing::Test {
 public:
  LoopFrames() : backend(80, 60), loop(backend) {
    setClock(&clock);
    Stage& stage = backend.stage();
    stage.setColor(0x000000);
    square->graphics().beginFill(0xFF0000);
    square->graphics().drawRect(0, 0, 20, 20);
    square->graphics().endFill();
    stage.addChild(square);
    text->setDefaultTextFormat(TextFormat(std::nullopt, 16.0, 0xFFFFFF));
    text->setText("a");
    text->setX(25);
    text->setWidth(45);
    text->setHeight(22);
    stage.addChild(text);
    bitmap->setY(40);
    stage.addChild(bitmap);
  }
  ~LoopFrames() override { setClock(nullptr); }

  /// The surface's pixels: the last frame shown. Read straight from the renderer, as `capture` makes
  /// a picture, which counts as a change.
  std::vector<uint32_t> shown() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(backend.device().renderer(), &w, &h);
    std::vector<uint32_t> px(size_t(w) * size_t(h));
    SDL_RenderReadPixels(backend.device().renderer(), nullptr, SDL_PIXELFORMAT_ARGB8888, px.data(), w * 4);
    return px;
  }
  /// What a frame drawn now would show: the display list walked onto a canvas of the surface's own,
  /// none of the back end's notes or covers. Draws into the surface, so read `shown` first.
  std::vector<uint32_t> current() {
    SDL_Renderer* r = backend.device().renderer();
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(r, &w, &h);
    SdlCanvas canvas(backend.device(), w, h);
    canvas.begin(w, h);
    const uint32_t c = backend.stage().color();
    SDL_SetRenderDrawColor(r, Uint8(c >> 16), Uint8(c >> 8), Uint8(c), 255);
    SDL_RenderClear(r);
    DisplayRenderer(canvas).renderContent(backend.stage(), Matrix{}, ColorTransform{});
    auto px = shown();
    backend.present();
    return px;
  }

  ManualClock clock;
  offscreen::OffscreenBackend backend;
  MainLoop loop;
  rt::Ref<Shape> square = rt::make<Shape>();
  rt::Ref<TextField> text = rt::make<TextField>();
  rt::Ref<BitmapData> picture = rt::make<BitmapData>(10, 10, false, 0xFF00FF00);
  rt::Ref<Bitmap> bitmap = rt::make<Bitmap>(picture);
  rt::Ref<Shape> extra = rt::make<Shape>();  // not on the stage until a case adds it
  rt::Ref<Bitmap> cover = rt::make<Bitmap>();  // likewise
};

TEST_F(LoopFrames, AFrameThatWouldShowNothingNewIsNotDrawn) {
  loop.advanceFrames(1);
  uint64_t drawn = backend.framesDrawn();
  EXPECT_EQ(drawn, 1u);
  loop.advanceFrames(5);
  EXPECT_EQ(backend.framesDrawn(), drawn) << "nothing changed";
  // Setting what is already set changes nothing either.
  square->setX(square->x());
  square->setVisible(true);
  square->setAlpha(1);
  square->setRotation(360);
  backend.stage().setColor(0x000000);
  loop.advanceFrames(2);
  EXPECT_EQ(backend.framesDrawn(), drawn);
  loop.setDrawing(false);
  square->setX(5);
  loop.advanceFrames(1);
  EXPECT_EQ(backend.framesDrawn(), drawn) << "drawing is off";
  loop.setDrawing(true);
  loop.advanceFrames(1);
  EXPECT_EQ(backend.framesDrawn(), drawn + 1) << "a change made while drawing was off is still drawn";
}

TEST_F(LoopFrames, TheWindowLosingItsContentForcesAFrame) {
  loop.advanceFrames(2);
  uint64_t drawn = backend.framesDrawn();
  backend.injectExpose();
  loop.advanceFrames(2);
  EXPECT_EQ(backend.framesDrawn(), drawn + 1) << "an uncovered window is drawn once";
  backend.injectResize(80, 60);
  loop.advanceFrames(2);
  EXPECT_EQ(backend.framesDrawn(), drawn + 2) << "a resize to the same size is drawn once";
}

// The screen draws an upright picture at the whole pixel its corner truncates to: a move that keeps
// that pixel shows nothing new, and the move into the next one must be drawn.
TEST_F(LoopFrames, AMoveWithinAPixelIsNotDrawnAndOneIntoTheNextIs) {
  struct Step {
    double x;
    bool drawn;
  };
  const Step steps[] = {{10.3, false}, {10.6, false}, {10.95, false}, {11.2, true}, {11.5, false},
                        {10.99, true}, {-0.4, true},  {-0.9, false},  {-1.1, true}};
  bitmap->setX(10);
  loop.advanceFrames(1);
  for (const Step& step : steps) {
    uint64_t before = backend.framesDrawn();
    bitmap->setX(step.x);
    loop.advanceFrames(1);
    EXPECT_EQ(backend.framesDrawn() > before, step.drawn) << "moved to " << step.x;
    auto seen = shown();
    ASSERT_TRUE(seen == current()) << "moved to " << step.x << ": the frame shows an old picture";
  }
}

// Small changes far apart are drawn each in its own area, not in one rectangle around them all.
TEST_F(LoopFrames, SeparateChangesAreDrawnApart) {
  const Point places[] = {{2, 2}, {30, 5}, {60, 2}, {5, 30}, {40, 28}, {70, 35}, {15, 52}, {55, 50}};
  auto dot = rt::make<BitmapData>(2, 2, false, 0xFFFFFF00);
  std::vector<rt::Ref<Bitmap>> dots;
  for (const Point& p : places) {
    dots.push_back(rt::make<Bitmap>(dot));
    dots.back()->setX(p.x);
    dots.back()->setY(p.y);
    backend.stage().addChild(dots.back());
  }
  loop.advanceFrames(1);
  for (int n = 1; n <= 4; ++n) {
    for (auto& d : dots) d->setVisible(n % 2 == 0);
    loop.advanceFrames(1);
    double drawn = 0;
    for (const Rectangle& a : backend.drawnAreas()) drawn += a.width * a.height;
    // Each dot's area reaches a few pixels past it for smoothing and rounding: 6 × 6.
    EXPECT_GT(drawn, 0) << "frame " << n << " was drawn whole";
    EXPECT_LE(drawn, 2 * 36 * std::size(places)) << "frame " << n;
    auto seen = shown();
    ASSERT_TRUE(seen == current()) << "frame " << n << " shows an old picture";
  }
}

struct Change {
  const char* name;
  /// What changes before frame `n` (frames 1 to 5); frame 0 is the first frame shown.
  std::function<void(LoopFrames&, int n)> step;
  /// Whether some of the frames are drawn only where they changed (not when the background changes).
  bool drawnInPart = true;
};

void PrintTo(const Change& c, std::ostream* os) { *os << c.name; }

class LoopChanges : public LoopFrames, public ::testing::WithParamInterface<Change> {};

TEST_P(LoopChanges, EveryFrameShowsTheStageAsItIsNow) {
  loop.advanceFrames(1);
  int partial = 0;
  for (int n = 1; n <= 5; ++n) {
    uint64_t before = backend.framesDrawn();
    GetParam().step(*this, n);
    loop.advanceFrames(1);
    auto seen = shown();
    partial += backend.framesDrawn() > before && !backend.drawnAreas().empty();
    ASSERT_TRUE(seen == current()) << "frame " << n << " shows an old picture (" << before << " drawn before it)";
  }
  // Frames drawn in part are the ones that can miss a changed area.
  if (GetParam().drawnInPart) EXPECT_GT(partial, 0) << "only whole frames were drawn";
}

const Change kChanges[] = {
    {"OneFrameBlink",
     [](LoopFrames& f, int n) {
       if (n == 2) f.square->setVisible(false);
       if (n == 3) f.square->setVisible(true);
     }},
    {"Fade", [](LoopFrames& f, int n) { f.square->setAlpha(1.0 - 0.2 * n); }},
    {"Move", [](LoopFrames& f, int n) { f.square->setX(n * 3); }},
    {"TextChange", [](LoopFrames& f, int n) { f.text->setText(std::string(size_t(n), 'W')); }},
    {"TextColour",
     [](LoopFrames& f, int n) {
       if (n == 3) f.text->setTextColor(0x00FFFF);
     }},
    {"PicturePixels",
     [](LoopFrames& f, int n) {
       if (n == 2) f.picture->fillRect({0, 0, 5, 5}, 0xFF0000FF);
       if (n == 4) f.picture->setPixel32(8, 8, 0xFFFFFFFF);
     }},
    {"DrawingRedrawn",
     [](LoopFrames& f, int n) {
       if (n != 2) return;
       f.square->graphics().clear();
       f.square->graphics().beginFill(0x0000FF);
       f.square->graphics().drawCircle(10, 10, 8);
       f.square->graphics().endFill();
     }},
    {"ChildAddedThenRemoved",
     [](LoopFrames& f, int n) {
       if (n == 1) {
         f.extra->graphics().beginFill(0xFFFF00);
         f.extra->graphics().drawRect(50, 40, 10, 10);
         f.extra->graphics().endFill();
       }
       if (n == 2) f.backend.stage().addChild(f.extra);
       if (n == 3) f.backend.stage().removeChild(f.extra.get());
     }},
    {"ChildrenReordered",
     [](LoopFrames& f, int n) {
       if (n == 1) f.text->setX(0);
       if (n == 3) f.backend.stage().setChildIndex(f.square.get(), f.backend.stage().numChildren() - 1);
     }},
    {"StageColour",
     [](LoopFrames& f, int n) {
       if (n == 2) f.backend.stage().setColor(0x404040);
     },
     false},
    {"CoveredThenUncovered",
     [](LoopFrames& f, int n) {
       if (n == 1) {
         f.cover->setBitmapData(rt::make<BitmapData>(80, 60, false, 0xFF3050A0));
         f.backend.stage().addChild(f.cover);
       }
       if (n == 2) f.square->setX(30);  // hidden: nothing new shows, but the frame must still be right
       if (n == 3) f.cover->setAlpha(0.5);
       if (n == 4) f.backend.stage().removeChild(f.cover.get());
     },
     false},
    {"ASecondCoverOverTheFirst",
     [](LoopFrames& f, int n) {
       static rt::Ref<Bitmap> second;
       if (n == 1) {
         f.cover->setBitmapData(rt::make<BitmapData>(80, 60, false, 0xFF3050A0));
         f.backend.stage().addChild(f.cover);
         second = rt::make<Bitmap>(rt::make<BitmapData>(80, 60, false, 0xFF70A030));
       }
       if (n == 2) f.backend.stage().addChild(second);
       if (n == 3) f.backend.stage().removeChild(f.cover.get());
       if (n == 4) f.backend.stage().removeChild(second.get());
       if (n == 5) second = nullptr;
     },
     false},
    {"Resize",
     [](LoopFrames& f, int n) {
       if (n == 2) f.backend.injectResize(60, 50);
       if (n == 4) f.backend.injectResize(90, 70);
     },
     false},
    // Changes where two things overlap: the frame is drawn again only where it changed, so an area
    // left out shows as the old picture there.
    {"MovesAcrossEachOther",
     [](LoopFrames& f, int n) {
       f.square->setX(n * 6);
       f.bitmap->setX(40 - n * 7);
       f.bitmap->setY(5 + n);
     }},
    {"RemovedFromUnderAnother",
     [](LoopFrames& f, int n) {
       if (n == 1) f.text->setX(5);
       if (n == 3) f.backend.stage().removeChild(f.square.get());
     }},
    {"AddedUnderAnother",
     [](LoopFrames& f, int n) {
       if (n == 1) f.bitmap->setY(5);
       if (n == 3) f.backend.stage().addChildAt(f.cover, 0);
       if (n == 2) f.cover->setBitmapData(rt::make<BitmapData>(30, 30, true, 0x80FFFF00));
     }},
    {"SentToTheBack",
     [](LoopFrames& f, int n) {
       if (n == 1) f.bitmap->setY(5);
       if (n == 3) f.backend.stage().setChildIndex(f.bitmap.get(), 0);
       if (n == 4) f.backend.stage().setChildIndex(f.square.get(), 2);
     }},
    {"Scaled",
     [](LoopFrames& f, int n) {
       f.square->setScaleX(1 + 0.35 * n);
       f.bitmap->setScaleY(n % 2 ? 2.5 : 0.5);
     }},
    {"Turned", [](LoopFrames& f, int n) { f.bitmap->setRotation(n * 17.0); }},
    {"Mirrored",
     [](LoopFrames& f, int n) {
       if (n == 1) f.bitmap->setScaleX(-1);
       f.bitmap->setX(20 + 3 * n);
       if (n == 3) f.picture->fillRect({0, 0, 4, 10}, 0xFF0000FF);
       if (n == 4) f.bitmap->setScaleY(-1);
     }},
    {"FadedOverAnother",
     [](LoopFrames& f, int n) {
       f.bitmap->setY(8);
       f.bitmap->setAlpha(1.0 - 0.15 * n);
     }},
    {"RecolouredPicture",
     [](LoopFrames& f, int n) {
       ColorTransform ct;
       ct.redOffset = 40.0 * n;
       f.bitmap->setColorTransform(ct);
     }},
    {"TextReplacedByALongerOne",
     [](LoopFrames& f, int n) {
       f.text->setX(2);
       f.text->setText(n % 2 ? "WWWW" : "i");
     }},
    {"ParentMoved",
     [](LoopFrames& f, int n) {
       if (n == 1) {
         auto holder = rt::make<Sprite>();
         f.backend.stage().addChild(holder);
         holder->addChild(f.bitmap);
       }
       f.bitmap->parent()->setX(n * 9);
     }},
    {"ScrolledContent",
     [](LoopFrames& f, int n) {
       if (n == 1) f.square->setScrollRect(Rectangle{0, 0, 12, 12});
       if (n > 1) f.square->setScrollRect(Rectangle{double(n * 2), 0, 12 + double(n), 12});
     }},
    {"ClipEndsWithItsObject",
     [](LoopFrames& f, int n) {
       if (n == 1) {
         f.square->setScrollRect(Rectangle{0, 0, 15, 15});
         f.text->setX(5);
       }
       if (n == 2) f.backend.injectResize(80, 60);  // a whole frame
       if (n == 3) f.square->setScrollRect(Rectangle{0, 0, 10, 10});
     }},
    // Only a middle block of the picture shows; the rest is fully transparent and changes nothing,
    // unless scaled and smoothed into it, or given alpha by a colour change.
    {"ClearMargins",
     [](LoopFrames& f, int n) {
       if (n == 1) {
         auto pic = rt::make<BitmapData>(20, 20, true, 0x00000000);
         pic->fillRect({7, 8, 6, 5}, 0xFFFF8000);
         f.bitmap->setBitmapData(pic);
         f.bitmap->setSmoothing(true);
       }
       f.bitmap->setX(5 + 4 * n);
       if (n == 2) f.bitmap->setScaleX(3.3);
       if (n == 3) f.bitmap->setScaleY(2.6);
       if (n == 4) {
         ColorTransform ct;
         ct.alphaOffset = 60;
         f.bitmap->setColorTransform(ct);
       }
     }},
    {"FilterChanged",
     [](LoopFrames& f, int n) {
       if (n == 1) f.text->setFilters({rt::make<BlurFilter>(2, 2, 1)});
       if (n == 3) f.text->setFilters({rt::make<BlurFilter>(6, 6, 1)});
       if (n == 4) f.text->setText("b");
     }},
    {"DriftsByLessThanAPixel",
     [](LoopFrames& f, int n) {
       f.bitmap->setX(20 + 0.3 * n);
       f.bitmap->setY(30 - 0.45 * n);
     }},
    {"DriftsOverTheLeftEdge", [](LoopFrames& f, int n) { f.bitmap->setX(0.5 - 0.35 * n); }},
    {"OffTheEdgeAndBack",
     [](LoopFrames& f, int n) {
       f.square->setX(n % 2 ? 75 : -15);
       f.square->setY(n % 2 ? 50 : -10);
     }},
};

INSTANTIATE_TEST_SUITE_P(Changes, LoopChanges, ::testing::ValuesIn(kChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A picture drawn later hides a change under its opaque pixels: nothing new shows there, so nothing is
// drawn; through its hole, past its edge, or under a cover that fades, moves, went or went under, the
// change shows. Each frame must show what a full render shows.
struct HiddenCase {
  const char* name;
  /// Places the changing picture and the cover (both on the stage, the cover over it) before frame 1.
  std::function<void(Bitmap& changing, Bitmap& cover)> place;
  /// Besides the changing picture, what changes before frame `n` (1 to 5).
  std::function<void(LoopFrames&, Bitmap& changing, int n)> step;
  /// Whether the change shows, so frames are drawn.
  bool shows;
};

void PrintTo(const HiddenCase& c, std::ostream* os) { *os << c.name; }

class HiddenChanges : public LoopFrames, public ::testing::WithParamInterface<HiddenCase> {};

TEST_P(HiddenChanges, AreDrawnOnlyWhereTheyShow) {
  // A wall of 56 × 40 at (12, 10), opaque but for a hole at (36, 16) to (48, 28) on the stage, drawn
  // with blending as it has see-through pixels.
  auto wall = rt::make<BitmapData>(56, 40, true, 0xFF2060A0);
  for (int x = 0; x < 56; x += 3) wall->setPixel32(x, 20, 0xFFF0F0F0);
  wall->fillRect({24, 6, 12, 12}, 0x00000000);
  cover->setBitmapData(wall);
  cover->setX(12);
  cover->setY(10);
  auto flicker = rt::make<BitmapData>(8, 8, true, 0xFFFFFF00);
  auto changing = rt::make<Bitmap>(flicker);
  Stage& stage = backend.stage();
  stage.addChild(changing);
  stage.addChild(cover);
  GetParam().place(*changing, *cover);
  loop.advanceFrames(1);
  const uint64_t first = backend.framesDrawn();
  for (int n = 1; n <= 5; ++n) {
    flicker->fillRect({0, 0, 8, 8}, n % 2 ? 0xFF00FFFF : 0xFFFF00FF);
    GetParam().step(*this, *changing, n);
    loop.advanceFrames(1);
    auto seen = shown();
    ASSERT_TRUE(seen == current()) << "frame " << n << " shows an old picture";
  }
  EXPECT_EQ(backend.framesDrawn() > first, GetParam().shows);
}

const HiddenCase kHidden[] = {
    {"UnderTheCover", [](Bitmap& changing, Bitmap&) { changing.setX(16); changing.setY(14); },
     [](LoopFrames&, Bitmap&, int) {}, false},
    {"MovingUnderTheCover", [](Bitmap& changing, Bitmap&) { changing.setX(15); changing.setY(34); },
     [](LoopFrames&, Bitmap& changing, int n) { changing.setX(14 + 3 * n); }, false},
    // The renderer's scaling is not exact enough to trust a scaled cover: the change is drawn.
    {"UnderAScaledCover",
     [](Bitmap& changing, Bitmap& cover) {
       changing.setX(20); changing.setY(34);
       cover.setScaleX(1.2); cover.setScaleY(1.1);
     },
     [](LoopFrames&, Bitmap&, int) {}, true},
    {"ThroughTheHole", [](Bitmap& changing, Bitmap&) { changing.setX(38); changing.setY(18); },
     [](LoopFrames&, Bitmap&, int) {}, true},
    {"HalfInTheHole", [](Bitmap& changing, Bitmap&) { changing.setX(44); changing.setY(24); },
     [](LoopFrames&, Bitmap&, int) {}, true},
    {"AtTheCoverEdge", [](Bitmap& changing, Bitmap&) { changing.setX(62); changing.setY(45); },
     [](LoopFrames&, Bitmap&, int) {}, true},
    {"UnderAHalfTransparentCover", [](Bitmap& changing, Bitmap& cover) { changing.setX(16); changing.setY(14); cover.setAlpha(0.5); },
     [](LoopFrames&, Bitmap&, int) {}, true},
    {"UnderAMirroredOpaqueCover",
     [](Bitmap& changing, Bitmap& cover) {
       changing.setX(16);
       changing.setY(14);
       cover.setBitmapData(rt::make<BitmapData>(56, 40, false, 0xFF806040));
       cover.setScaleX(-1);
       cover.setX(68);
     },
     [](LoopFrames&, Bitmap&, int) {}, false},
    {"UnderAMovingCover", [](Bitmap& changing, Bitmap&) { changing.setX(16); changing.setY(14); },
     [](LoopFrames& f, Bitmap&, int n) { f.cover->setX(12 + 2 * n); }, true},
    {"UnderACoverJustRemoved", [](Bitmap& changing, Bitmap&) { changing.setX(16); changing.setY(14); },
     [](LoopFrames& f, Bitmap&, int n) {
       if (n == 3) f.backend.stage().removeChild(f.cover.get());
     },
     true},
    {"UnderACoverSentBelowIt", [](Bitmap& changing, Bitmap&) { changing.setX(16); changing.setY(14); },
     [](LoopFrames& f, Bitmap& changing, int n) {
       if (n == 3) f.backend.stage().setChildIndex(&changing, f.backend.stage().numChildren() - 1);
     },
     true},
    {"UnderACoverTurned", [](Bitmap& changing, Bitmap&) { changing.setX(16); changing.setY(14); },
     [](LoopFrames& f, Bitmap&, int n) {
       if (n == 2) f.cover->setRotation(30);
     },
     true},
};

INSTANTIATE_TEST_SUITE_P(Hidden, HiddenChanges, ::testing::ValuesIn(kHidden),
                         [](const auto& info) { return std::string(info.param.name); });

// A tree under the stage, so that most of it stays unchanged while one object deep inside changes:
// the walk that notes a frame copies what an unchanged subtree drew the frame before, so a change it
// fails to see shows as the old picture.
//
//   outer (2, 1)
//     left
//       leaf          a blue square
//       tile          the shared picture
//       inner (4, 20)
//         label       a text
//         dot         a yellow circle
//         blank       a shape with no drawing yet
//     right (40, 0)
//       tileAgain     the shared picture again
//       block         a magenta square
class DeepFrames : public LoopFrames {
 public:
  DeepFrames() {
    auto fill = [](Shape& s, uint32_t colour, double x, double y, double size) {
      s.graphics().beginFill(colour);
      s.graphics().drawRect(0, 0, size, size);
      s.graphics().endFill();
      s.setX(x);
      s.setY(y);
    };
    fill(*leaf, 0x2040FF, 4, 4, 10);
    fill(*block, 0xFF00FF, 10, 10, 14);
    dot->graphics().beginFill(0xFFFF00);
    dot->graphics().drawCircle(20, 5, 5);
    dot->graphics().endFill();
    tile->setX(12);
    tile->setY(4);
    tileAgain->setX(2);
    tileAgain->setY(30);
    label->setDefaultTextFormat(TextFormat(std::nullopt, 12.0, 0x00FF80));
    label->setText("x");
    label->setWidth(30);
    label->setHeight(18);
    inner->setX(4);
    inner->setY(20);
    right->setX(40);
    outer->setX(2);
    outer->setY(1);
    left->addChild(leaf);
    left->addChild(tile);
    left->addChild(inner);
    inner->addChild(label);
    inner->addChild(dot);
    inner->addChild(blank);
    right->addChild(tileAgain);
    right->addChild(block);
    outer->addChild(left);
    outer->addChild(right);
    backend.stage().addChild(outer);
  }

  rt::Ref<Sprite> outer = rt::make<Sprite>();
  rt::Ref<Sprite> left = rt::make<Sprite>();
  rt::Ref<Sprite> inner = rt::make<Sprite>();
  rt::Ref<Sprite> right = rt::make<Sprite>();
  rt::Ref<Shape> leaf = rt::make<Shape>();
  rt::Ref<Shape> dot = rt::make<Shape>();
  rt::Ref<Shape> blank = rt::make<Shape>();
  rt::Ref<Shape> block = rt::make<Shape>();
  rt::Ref<TextField> label = rt::make<TextField>();
  rt::Ref<BitmapData> sharedPicture = rt::make<BitmapData>(6, 6, false, 0xFF00C0C0);
  rt::Ref<Bitmap> tile = rt::make<Bitmap>(sharedPicture);
  rt::Ref<Bitmap> tileAgain = rt::make<Bitmap>(sharedPicture);
};

struct DeepChange {
  const char* name;
  /// What changes before frame `n` (1 to 6); the frames between changes are steady ones.
  std::function<void(DeepFrames&, int n)> step;
};

void PrintTo(const DeepChange& c, std::ostream* os) { *os << c.name; }

class DeepChanges : public DeepFrames, public ::testing::WithParamInterface<DeepChange> {};

TEST_P(DeepChanges, AreDrawnAndEveryFrameShowsTheStageAsItIsNow) {
  loop.advanceFrames(2);
  int drawn = 0;
  for (int n = 1; n <= 6; ++n) {
    const uint64_t before = backend.framesDrawn();
    GetParam().step(*this, n);
    loop.advanceFrames(1);
    drawn += backend.framesDrawn() > before;
    auto seen = shown();
    ASSERT_TRUE(seen == current()) << "frame " << n << " shows an old picture";
  }
  EXPECT_GT(drawn, 0) << "no change was drawn";
}

const DeepChange kDeepChanges[] = {
    {"Move", [](DeepFrames& f, int n) { if (n % 2) f.dot->setX(3.0 * n); }},
    {"Fade", [](DeepFrames& f, int n) { if (n % 2) f.leaf->setAlpha(1.0 - 0.3 * n / 2); }},
    {"Scale", [](DeepFrames& f, int n) { if (n == 2) f.block->setScaleX(1.5); }},
    {"Turn", [](DeepFrames& f, int n) { if (n == 3) f.block->setRotation(20); }},
    {"Recolour",
     [](DeepFrames& f, int n) {
       ColorTransform ct;
       ct.greenOffset = -200;
       if (n == 2) f.dot->setColorTransform(ct);
     }},
    {"Hide",
     [](DeepFrames& f, int n) {
       if (n == 2) f.label->setVisible(false);
       if (n == 4) f.label->setVisible(true);
     }},
    {"ChangedWhileHiddenThenShown",
     [](DeepFrames& f, int n) {
       if (n == 1) f.dot->setVisible(false);
       if (n == 3) f.dot->setX(30);
       if (n == 5) f.dot->setVisible(true);
     }},
    {"Added",
     [](DeepFrames& f, int n) {
       if (n == 1) {
         f.extra->graphics().beginFill(0xFFFFFF);
         f.extra->graphics().drawRect(0, 0, 6, 6);
         f.extra->graphics().endFill();
       }
       if (n == 3) f.inner->addChildAt(f.extra, 1);
     }},
    {"Removed", [](DeepFrames& f, int n) { if (n == 3) f.inner->removeChild(f.dot.get()); }},
    {"Restacked",
     [](DeepFrames& f, int n) {
       if (n == 1) f.block->setX(0);
       if (n == 3) f.right->setChildIndex(f.block.get(), 0);
     }},
    {"TextChanged", [](DeepFrames& f, int n) { if (n == 3) f.label->setText("WW"); }},
    {"SharedPictureRedrawn",
     [](DeepFrames& f, int n) {
       if (n == 2) f.sharedPicture->fillRect({0, 0, 3, 3}, 0xFFFF0000);
       if (n == 4) f.sharedPicture->setPixel32(5, 5, 0xFFFFFFFF);
     }},
    {"DrawingFromNothing",
     [](DeepFrames& f, int n) {
       if (n != 3) return;
       f.blank->graphics().beginFill(0xFF8000);
       f.blank->graphics().drawRect(8, 8, 8, 8);
       f.blank->graphics().endFill();
     }},
    {"DrawingCleared", [](DeepFrames& f, int n) { if (n == 2) f.dot->graphics().clear(); }},
    {"Filtered",
     [](DeepFrames& f, int n) {
       if (n == 1) f.inner->setFilters({rt::make<BlurFilter>(2, 2, 1)});
       if (n == 3) f.dot->setX(12);
       if (n == 5) f.inner->setFilters({});
     }},
    {"Clipped",
     [](DeepFrames& f, int n) {
       if (n == 1) f.inner->setScrollRect(Rectangle{0, 0, 20, 12});
       if (n == 3) f.inner->setScrollRect(Rectangle{2, 0, 14, 12});
       if (n == 5) f.dot->setX(-10);
     }},
    {"ParentMovedWithUnchangedChildren", [](DeepFrames& f, int n) { if (n % 2) f.left->setX(2.0 * n); }},
    {"ParentFadedWithUnchangedChildren", [](DeepFrames& f, int n) { if (n == 2) f.outer->setAlpha(0.5); }},
    {"MovedToAnotherParent",
     [](DeepFrames& f, int n) {
       if (n == 2) f.right->addChild(f.dot);
       if (n == 4) f.inner->addChildAt(f.dot, 0);
     }},
    {"RemovedAndAddedAgainInOneFrame",
     [](DeepFrames& f, int n) {
       if (n == 2) {
         f.left->removeChild(f.leaf.get());
         f.left->addChildAt(f.leaf, 0);
       }
       if (n == 4) {
         f.inner->removeChild(f.label.get());
         f.inner->addChild(f.label);
         f.label->setY(4);
       }
     }},
    {"ChangedOffTheStage",
     [](DeepFrames& f, int n) {
       if (n == 2) f.backend.stage().removeChild(f.outer.get());
       if (n == 3) f.dot->setY(10);
       if (n == 4) f.backend.stage().addChild(f.outer);
     }},
    {"ChangedByAListenerDuringTheFrame",
     [](DeepFrames& f, int n) {
       if (n != 1) return;
       rt::Ref<Shape> dot = f.dot;
       auto frames = std::make_shared<int>(0);
       f.block->on(events::enterFrame, [dot, frames](Event&) {
         if (++*frames % 2 == 0) dot->setY(dot->y() + 3);
       });
     }},
    {"ChangedByAnAddedListener",
     [](DeepFrames& f, int n) {
       if (n == 1) {
         rt::Ref<Shape> leaf = f.leaf;
         f.extra->on(events::added, [leaf](Event&) { leaf->setX(leaf->x() + 9); });
       }
       if (n == 3) f.right->addChild(f.extra);
     }},
    {"CoverDeepInside",
     [](DeepFrames& f, int n) {
       if (n == 1) {
         f.cover->setBitmapData(rt::make<BitmapData>(80, 60, false, 0xFF3050A0));
         f.cover->setX(-6);
         f.cover->setY(-21);
         f.inner->addChildAt(f.cover, 0);
       }
       if (n == 2) f.leaf->setX(20);  // under the cover
       if (n == 3) f.dot->setX(25);   // over it
       if (n == 5) f.cover->setVisible(false);
     }},
};

INSTANTIATE_TEST_SUITE_P(Deep, DeepChanges, ::testing::ValuesIn(kDeepChanges),
                         [](const auto& info) { return std::string(info.param.name); });

// A shape that counts how often a walk draws it.
class CountedShape : public Shape {
 public:
  void renderSelf(Canvas& canvas, const Matrix& world, const ColorTransform& ct) const override {
    ++walks;
    Shape::renderSelf(canvas, world, ct);
  }
  mutable int walks = 0;
};

TEST_F(DeepFrames, ASubtreeWithNothingChangedIsNotWalkedAgain) {
  auto counted = rt::make<CountedShape>();
  counted->graphics().beginFill(0x808080);
  counted->graphics().drawRect(0, 0, 5, 5);
  counted->graphics().endFill();
  inner->addChild(counted);
  loop.advanceFrames(2);
  const int walks = counted->walks;
  const uint64_t drawn = backend.framesDrawn();
  for (int n = 1; n <= 3; ++n) {
    block->setX(10 + n);  // the other branch
    dot->setY(n);         // a sibling
    loop.advanceFrames(1);
  }
  EXPECT_EQ(counted->walks, walks) << "walked while nothing about it changed";
  EXPECT_EQ(backend.framesDrawn(), drawn + 3);
  inner->setX(5);
  loop.advanceFrames(1);
  EXPECT_EQ(counted->walks, walks + 1) << "its parent moved";
  counted->graphics().drawRect(6, 0, 2, 2);
  loop.advanceFrames(1);
  EXPECT_EQ(counted->walks, walks + 2) << "its drawing changed";
  auto seen = shown();
  EXPECT_TRUE(seen == current());
}

/// Where a frame drawn in `areas` (none: whole) differs from a full render: how many pixels, and the
/// first with both colours; empty when none does.
std::string differences(const std::vector<uint32_t>& seen, const std::vector<uint32_t>& full, int width,
                        const std::vector<Rectangle>& areas) {
  size_t wrong = 0, first = 0;
  for (size_t i = 0; i < seen.size(); ++i) {
    if (seen[i] == full[i]) continue;
    if (wrong++ == 0) first = i;
  }
  if (wrong == 0) return "";
  auto argb = [](uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08X", v);
    return std::string(buf);
  };
  std::string out = std::to_string(wrong) + " pixels differ, first at (" + std::to_string(first % size_t(width)) +
                    ", " + std::to_string(first / size_t(width)) + "): " + argb(seen[first]) + " drawn, " +
                    argb(full[first]) + " in a full frame; drawn in";
  for (const Rectangle& a : areas) {
    out += " (" + std::to_string(int(a.x)) + ", " + std::to_string(int(a.y)) + ", " + std::to_string(int(a.width)) +
           ", " + std::to_string(int(a.height)) + ")";
  }
  return areas.empty() ? out + " one piece" : out;
}

// A frame drawn in part is drawn through clips: whatever such a frame draws, scaled, recoloured or
// turned, must come out as the full frame has it, pixel for pixel, also where an area's edge cuts it.
struct CutCase {
  const char* name;
  /// Builds what the areas cut, on the stage, before the first frame.
  std::function<void(LoopFrames&)> build;
  /// Moves a small square, whose old and new places are the areas drawn, before frame `n` (1 to 12).
  std::function<void(Shape& square, int n)> step;
};

void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class CutFrames : public LoopFrames, public ::testing::WithParamInterface<CutCase> {};

TEST_P(CutFrames, ShowWhatAFullFrameShows) {
  square->graphics().clear();
  square->graphics().beginFill(0xFFFFFF);
  square->graphics().drawRect(0, 0, 4, 4);
  square->graphics().endFill();
  text->setVisible(false);
  bitmap->setVisible(false);
  GetParam().build(*this);
  backend.stage().setChildIndex(square.get(), backend.stage().numChildren() - 1);
  loop.advanceFrames(1);
  int partial = 0;
  for (int n = 1; n <= 12; ++n) {
    GetParam().step(*square, n);
    loop.advanceFrames(1);
    partial += !backend.drawnAreas().empty();
    auto seen = shown();
    ASSERT_EQ(differences(seen, current(), 80, backend.drawnAreas()), "") << "frame " << n;
  }
  EXPECT_GT(partial, 0) << "only whole frames were drawn";
}

/// A 9 × 7 picture of strong colour steps with see-through pixels, so that a pixel sampled one
/// picture pixel off shows.
rt::Ref<BitmapData> stepPattern() {
  auto pic = rt::make<BitmapData>(9, 7, true, 0);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      const uint32_t alpha = (x + y) % 4 == 0 ? 0x60 : 0xFF;
      const uint32_t rgb = uint32_t(x * 29) << 16 | uint32_t(y * 37) << 8 | uint32_t((x * y * 53) & 0xFF);
      pic->setPixel32(x, y, alpha << 24 | rgb);
    }
  }
  return pic;
}

/// Walks the square across the rim of what `build` made, around (cx, cy).
void across(Shape& square, int n, double cx, double cy) {
  square.setX(cx - 9 + 1.55 * n);
  square.setY(cy - 7 + 1.17 * n);
}

const CutCase kCuts[] = {
    {"RecolouredPicture",
     [](LoopFrames& f) {
       auto pic = rt::make<Bitmap>(stepPattern());
       pic->setX(30.37);
       pic->setY(20.81);
       ColorTransform ct;
       ct.redOffset = -40;
       ct.blueMultiplier = 0.5;
       pic->setColorTransform(ct);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 34, 24); }},
    {"ScaledPicture",
     [](LoopFrames& f) {
       auto pic = rt::make<Bitmap>(stepPattern());
       pic->setX(12.3);
       pic->setY(8.6);
       pic->setScaleX(3.7);
       pic->setScaleY(3.7);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 40, 30); }},
    {"ScaledSmoothedPicture",
     [](LoopFrames& f) {
       auto pic = rt::make<Bitmap>(stepPattern());
       pic->setSmoothing(true);
       pic->setX(3.3);
       pic->setY(2.6);
       pic->setScaleX(7.3);
       pic->setScaleY(5.1);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 40, 30); }},
    // Its memory copy gone once drawn, the picture is scaled from the texture.
    {"ScaledPictureKeptOnlyAsATexture",
     [](LoopFrames& f) {
       auto data = stepPattern();
       data->dumpBits();
       auto pic = rt::make<Bitmap>(data);
       pic->setX(8.3);
       pic->setY(6.6);
       pic->setScaleX(5.3);
       pic->setScaleY(4.1);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 30, 20); }},
    {"ShrunkPicture",
     [](LoopFrames& f) {
       auto big = rt::make<BitmapData>(60, 50, true, 0);
       for (int y = 0; y < 50; ++y) {
         for (int x = 0; x < 60; ++x) big->setPixel32(x, y, 0xFF000000 | uint32_t(x * 4) << 16 | uint32_t((x ^ y) * 5));
       }
       auto pic = rt::make<Bitmap>(big);
       pic->setX(10);
       pic->setY(5);
       pic->setScaleX(0.77);
       pic->setScaleY(0.61);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 30, 20); }},
    {"ScaledTileDrawing",
     [](LoopFrames& f) {
       auto sheet = rt::make<Tilesheet>(stepPattern());
       sheet->addTileRect({1, 1, 7, 5});
       auto tiles = rt::make<Shape>();
       const double data[] = {6.2, 4.9, 0, 3.7};
       tiles->graphics().drawTiles(*sheet, data, true, Graphics::TILE_SCALE);
       f.backend.stage().addChild(tiles);
     },
     [](Shape& square, int n) { across(square, n, 32, 23); }},
    {"TileBetweenPicturePixels",
     [](LoopFrames& f) {
       auto sheet = rt::make<Tilesheet>(stepPattern());
       sheet->addTileRect({0.5, 1.25, 7.5, 4.5});
       auto tiles = rt::make<Shape>();
       const double data[] = {6.2, 4.9, 0, 3.7, 10.6, 40.3, 0, 1};
       tiles->graphics().drawTiles(*sheet, data, false, Graphics::TILE_SCALE);
       f.backend.stage().addChild(tiles);
     },
     [](Shape& square, int n) { across(square, n, 32, 23); }},
    {"TextInAScaledHolder",
     [](LoopFrames& f) {
       auto holder = rt::make<Sprite>();
       holder->setScaleX(0.5);
       holder->setScaleY(3.7);
       holder->setX(4.4);
       holder->setY(1.3);
       auto label = rt::make<TextField>();
       label->setDefaultTextFormat(TextFormat(std::nullopt, 12.0, 0xFFE040));
       label->setText("WMWMWMWMWM");
       label->setWidth(120);
       label->setHeight(15);
       holder->addChild(label);
       f.backend.stage().addChild(holder);
     },
     [](Shape& square, int n) { across(square, n, 30, 25); }},
    {"ScaledDrawing",
     [](LoopFrames& f) {
       auto ring = rt::make<Shape>();
       ring->graphics().lineStyle(2, 0x40FF40);
       ring->graphics().beginFill(0xC04080, 0.7);
       ring->graphics().drawEllipse(0, 0, 23, 17);
       ring->graphics().endFill();
       ring->setX(20.7);
       ring->setY(10.2);
       ring->setScaleX(1.93);
       ring->setScaleY(1.61);
       f.backend.stage().addChild(ring);
     },
     [](Shape& square, int n) { across(square, n, 42, 24); }},
    {"TurnedRecolouredPicture",
     [](LoopFrames& f) {
       auto pic = rt::make<Bitmap>(stepPattern());
       pic->setX(30.2);
       pic->setY(12.7);
       pic->setScaleX(3.1);
       pic->setScaleY(2.3);
       pic->setRotation(33);
       ColorTransform ct;
       ct.greenOffset = 30;
       pic->setColorTransform(ct);
       f.backend.stage().addChild(pic);
     },
     [](Shape& square, int n) { across(square, n, 30, 28); }},
};

INSTANTIATE_TEST_SUITE_P(Cuts, CutFrames, ::testing::ValuesIn(kCuts),
                         [](const auto& info) { return std::string(info.param.name); });

// Random scenes: pictures (see-through, opaque, smoothed), drawings, tile drawings and texts, some in
// holders that move, scale, fade and recolour them, edited at random 200 times each; every frame the
// loop draws, mostly in part, must show what a full render shows, pixel for pixel. Fixed seeds, so a
// failure names the seed and the edit that shows it.
class RandomScenes : public LoopFrames {
 public:
  static constexpr int kEdits = 200;

  /// Builds a scene from the next numbers of `rng`, replacing what the stage held.
  void build() {
    Stage& stage = backend.stage();
    stage.removeChildren();
    objects.clear();
    holders.clear();
    for (int i = 0; i < 2; ++i) {
      auto holder = rt::make<Sprite>();
      holder->setX(pick(-5.0, 30.0));
      holder->setY(pick(-5.0, 25.0));
      holders.push_back(holder);
    }
    const int count = 6 + int(rng() % 5);
    for (int i = 0; i < count; ++i) {
      rt::Ref<DisplayObject> o = make(int(rng() % 5));
      place(*o);
      objects.push_back(o);
      containerFor(int(rng() % 4)).addChild(o);
    }
    for (auto& holder : holders) stage.addChildAt(holder, int(rng() % uint32_t(stage.numChildren() + 1)));
  }

  /// One random edit; answers what it did.
  std::string edit() {
    const size_t which = rng() % (objects.size() + holders.size());
    DisplayObject& o = which < objects.size() ? *objects[which] : *holders[which - objects.size()];
    const std::string who = (which < objects.size() ? "object " : "holder ") +
                            std::to_string(which < objects.size() ? which : which - objects.size());
    switch (rng() % 11) {
      case 0:
        place(o);
        return "placed " + who;
      case 1:
        o.setX(o.x() + pick(-3.0, 3.0));
        o.setY(o.y() + pick(-3.0, 3.0));
        return "nudged " + who;
      case 2: {
        static const double scales[] = {1, 1, 0.5, 0.77, 1.5, 2, 3.7, -1, -2.3};
        o.setScaleX(scales[rng() % std::size(scales)]);
        o.setScaleY(scales[rng() % std::size(scales)]);
        return "scaled " + who;
      }
      case 3:
        o.setRotation(rng() % 3 == 0 ? pick(-180.0, 180.0) : 0);
        return "turned " + who;
      case 4: {
        static const double alphas[] = {1, 1, 0.6, 0.3};
        o.setAlpha(alphas[rng() % std::size(alphas)]);
        return "faded " + who;
      }
      case 5:
        o.setColorTransform(colours()[rng() % colours().size()]);
        return "recoloured " + who;
      case 6:
        o.setVisible(!o.visible());
        return "showed or hid " + who;
      case 7: {
        DisplayObjectContainer* parent = o.parent();
        if (!parent) return "nothing";
        parent->setChildIndex(&o, int(rng() % uint32_t(parent->numChildren())));
        return "restacked " + who;
      }
      case 8: {
        if (which >= objects.size()) return "nothing";
        containerFor(int(rng() % 3)).addChild(objects[which]);
        return "moved " + who + " to another parent";
      }
      case 9:
        if (rng() % 8 == 0) {
          o.setFilters(o.filters().empty() ? std::vector<rt::Ref<BitmapFilter>>{rt::make<BlurFilter>(3, 3, 1)}
                                           : std::vector<rt::Ref<BitmapFilter>>{});
          return "filtered or unfiltered " + who;
        }
        [[fallthrough]];
      default:
        redraw(o);
        return "redrew " + who;
    }
  }

  double pick(double low, double high) { return low + (high - low) * double(rng() % 100000) / 100000.0; }

  std::mt19937 rng;
  std::vector<rt::Ref<DisplayObject>> objects;
  std::vector<rt::Ref<Sprite>> holders;

 private:
  static const std::vector<ColorTransform>& colours() {
    static const std::vector<ColorTransform> list = [] {
      std::vector<ColorTransform> out(6);
      out[1].greenOffset = 1;
      out[2].redMultiplier = 0.5;
      out[2].redOffset = -60;
      out[3].alphaOffset = -40;
      out[4].blueMultiplier = 0.5;
      out[4].alphaMultiplier = 0.8;
      out[5].greenMultiplier = 1.5;
      return out;
    }();
    return list;
  }

  DisplayObjectContainer& containerFor(int n) {
    return n < int(holders.size()) ? static_cast<DisplayObjectContainer&>(*holders[size_t(n)]) : backend.stage();
  }

  void place(DisplayObject& o) {
    o.setX(pick(-15.0, 85.0));
    o.setY(pick(-15.0, 65.0));
  }

  rt::Ref<DisplayObject> make(int kind) {
    switch (kind) {
      case 0: {
        auto pic = rt::make<Bitmap>(rng() % 2 ? stepPattern() : rt::make<BitmapData>(7, 5, false, 0xFF30A050));
        pic->setSmoothing(rng() % 2 == 0);
        return pic;
      }
      case 1:
      case 2: {
        auto shape = rt::make<Shape>();
        drawShape(*shape, kind == 1);
        return shape;
      }
      case 3: {
        auto tiles = rt::make<Shape>();
        drawTiles(*tiles);
        return tiles;
      }
      default: {
        auto label = rt::make<TextField>();
        label->setDefaultTextFormat(TextFormat(std::nullopt, 8.0 + double(rng() % 10), 0xFF000000 | uint32_t(rng())));
        label->setText(rng() % 2 ? "Wq" : "iMy");
        label->setWidth(pick(8.0, 40.0));
        label->setHeight(pick(8.0, 20.0));
        return label;
      }
    }
  }

  void drawShape(Shape& shape, bool circle) {
    Graphics& g = shape.graphics();
    g.clear();
    if (rng() % 3 == 0) g.lineStyle(pick(0.0, 3.0), uint32_t(rng()) & 0xFFFFFF);
    g.beginFill(uint32_t(rng()) & 0xFFFFFF, rng() % 3 ? 1.0 : 0.6);
    if (circle) {
      g.drawCircle(pick(-5.0, 5.0), pick(-5.0, 5.0), pick(2.0, 16.0));
    } else {
      g.drawRect(pick(-5.0, 5.0), pick(-5.0, 5.0), pick(2.0, 25.0), pick(2.0, 25.0));
    }
    g.endFill();
  }

  void drawTiles(Shape& shape) {
    auto sheet = rt::make<Tilesheet>(stepPattern());
    sheet->addTileRect({1, 1, 7, 5});
    sheet->addTileRect({0, 0, 9, 7}, Point{4, 3});
    const int flags = Graphics::TILE_SCALE | Graphics::TILE_ALPHA | (rng() % 2 ? Graphics::TILE_RGB : 0);
    std::vector<double> data;
    const int tiles = 1 + int(rng() % 3);
    for (int i = 0; i < tiles; ++i) {
      data.insert(data.end(), {pick(-5.0, 40.0), pick(-5.0, 30.0), double(rng() % 2), rng() % 2 ? 1.0 : pick(0.5, 4.0)});
      if (flags & Graphics::TILE_RGB) data.insert(data.end(), {pick(0.3, 1.0), 1.0, pick(0.3, 1.0)});
      data.push_back(rng() % 2 ? 1.0 : 0.7);
    }
    shape.graphics().clear();
    shape.graphics().drawTiles(*sheet, data, rng() % 2 == 0, flags);
  }

  void redraw(DisplayObject& o) {
    if (auto* pic = dynamic_cast<Bitmap*>(&o)) {
      if (pic->bitmapData()) pic->bitmapData()->setPixel32(int(rng() % 7), int(rng() % 5), 0xFF000000 | uint32_t(rng()));
    } else if (auto* label = dynamic_cast<TextField*>(&o)) {
      static const char* texts[] = {"W", "quiet", "Mm", ""};
      label->setText(texts[rng() % std::size(texts)]);
    } else if (auto* shape = dynamic_cast<Shape*>(&o)) {
      if (rng() % 2) {
        drawTiles(*shape);
      } else {
        drawShape(*shape, rng() % 2 == 0);
      }
    } else {
      place(o);
    }
  }
};

TEST_F(RandomScenes, EveryFrameDrawnInPartShowsWhatAFullFrameShows) {
  constexpr uint32_t kSeeds = 24;
  int partial = 0;
  for (uint32_t seed = 1; seed <= kSeeds; ++seed) {
    rng.seed(seed);
    build();
    backend.injectExpose();  // a whole frame to start from
    loop.advanceFrames(1);
    for (int step = 1; step <= kEdits; ++step) {
      const std::string what = edit();
      loop.advanceFrames(1);
      partial += !backend.drawnAreas().empty();
      auto seen = shown();
      const std::string wrong = differences(seen, current(), 80, backend.drawnAreas());
      if (!wrong.empty()) {
        // The next seed may show more.
        ADD_FAILURE() << "seed " << seed << ", edit " << step << " (" << what << "): " << wrong;
        break;
      }
    }
  }
  EXPECT_GT(partial, int(kSeeds) * kEdits / 5) << "too few frames drawn in part";
}

TEST_F(LoopFrames, AFullWindowPictureWithASeeThroughPixelShowsWhatIsBehindIt) {
  auto pic = rt::make<BitmapData>(80, 60, true, 0xFF3050A0);
  pic->setPixel32(5, 5, 0x00000000);
  cover->setBitmapData(pic);
  backend.stage().addChild(cover);
  loop.advanceFrames(1);
  auto seen = shown();
  EXPECT_EQ(seen[5 * 80 + 5] & 0xFFFFFF, 0xFF0000u) << "the square behind the picture";
  EXPECT_EQ(seen[6 * 80 + 6] & 0xFFFFFF, 0x3050A0u);
}

// A full-window opaque picture hides what is drawn before it: that is left out, and so is the stage
// colour under it. The picture is a bitmap's, or the one tile of a drawing (as a clip shows its
// frame). Each case must show what a full render shows: the same stage with the picture one shade
// short of opaque, which the renderer cannot take for a cover.
struct CoverCase {
  const char* name;
  std::function<void(Sprite& holder, DisplayObject& cover)> place;
};

enum class CoverKind { Bitmap, TileDrawing };

using CoverParam = std::tuple<CoverCase, CoverKind>;

/// An opaque 80 × 60 picture whose bottom-right pixel is grey.
rt::Ref<BitmapData> coverPattern() {
  auto pic = rt::make<BitmapData>(80, 60, true, 0);
  for (int y = 0; y < 60; ++y) {
    for (int x = 0; x < 80; ++x) pic->setPixel32(x, y, 0xFF000000 | uint32_t(x * 3) << 16 | uint32_t(y * 4) << 8 | 0x40);
  }
  pic->setPixel32(79, 59, 0xFF808080);
  return pic;
}

/// A shape drawing tiles of all of `pic` with `data` and `flags` (one tile at the origin unless told).
rt::Ref<Shape> tileDrawing(const rt::Ref<BitmapData>& pic, std::vector<double> data = {0, 0, 0}, int flags = 0) {
  auto sheet = rt::make<Tilesheet>(pic);
  sheet->addTileRect(pic->rect());
  auto shape = rt::make<Shape>();
  shape->graphics().drawTiles(*sheet, data, false, flags);
  return shape;
}

class CoveredFrames : public LoopFrames, public ::testing::WithParamInterface<CoverParam> {};

TEST_P(CoveredFrames, ShowWhatAFullRenderShows) {
  const auto& [c, kind] = GetParam();
  auto pic = coverPattern();
  rt::Ref<DisplayObject> shown = cover;
  if (kind == CoverKind::Bitmap) {
    cover->setBitmapData(pic);
  } else {
    shown = tileDrawing(pic);
  }
  auto holder = rt::make<Sprite>();
  backend.stage().addChildAt(holder, 1);  // over the square, under the text and the picture
  holder->addChild(shown);
  c.place(*holder, *shown);
  loop.advanceFrames(1);
  auto seen = this->shown();
  pic->setPixel32(79, 59, 0xFE808080);
  auto full = current();
  ASSERT_EQ(seen.size(), full.size());
  int wrong = 0;
  for (size_t i = 0; i < seen.size(); ++i) wrong += testing::channelDistance(seen[i], full[i]) > 2;
  EXPECT_EQ(wrong, 0) << "pixels unlike a full render";
}

const CoverCase kCovers[] = {
    {"WholeWindow", [](Sprite&, DisplayObject&) {}},
    {"LargerAndOffset",
     [](Sprite& holder, DisplayObject&) {
       holder.setX(-10.5);
       holder.setY(-5);
       holder.setScaleX(1.5);
       holder.setScaleY(1.25);
     }},
    {"HalfAPixelIn", [](Sprite&, DisplayObject& cover) { cover.setX(0.5); }},
    {"SmallerThanTheWindow", [](Sprite& holder, DisplayObject&) { holder.setScaleY(0.9); }},
    {"FadedHolder", [](Sprite& holder, DisplayObject&) { holder.setAlpha(0.5); }},
    {"FadedCover", [](Sprite&, DisplayObject& cover) { cover.setAlpha(0.99); }},
    {"ScrolledHolder", [](Sprite& holder, DisplayObject&) { holder.setScrollRect(Rectangle{0, 0, 40, 60}); }},
    {"FilteredHolder", [](Sprite& holder, DisplayObject&) { holder.setFilters({rt::make<BlurFilter>(2, 2, 1)}); }},
    {"HiddenCover", [](Sprite&, DisplayObject& cover) { cover.setVisible(false); }},
};

INSTANTIATE_TEST_SUITE_P(Covers, CoveredFrames,
                         ::testing::Combine(::testing::ValuesIn(kCovers),
                                            ::testing::Values(CoverKind::Bitmap, CoverKind::TileDrawing)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) == CoverKind::Bitmap ? "Bitmap" : "TileDrawing");
                         });

// A drawing hides what is below it only as one opaque tile drawn upright at full strength over the
// whole window: what it hides is not even drawn, and every frame still shows what a full render shows.
TEST_F(LoopFrames, ATileDrawingHidesTheWindowOnlyAsOneOpaqueUprightPictureAtFullStrength) {
  struct Case {
    const char* name;
    std::vector<double> data;
    int flags;
    bool hides;
  };
  const Case cases[] = {
      {"one tile", {0, 0, 0}, 0, true},
      {"one tile, larger than the window", {-4, -3, 0, 1.2}, Graphics::TILE_SCALE, true},
      {"faded tile", {0, 0, 0, 0.99}, Graphics::TILE_ALPHA, false},
      {"mirrored tile", {80, 0, 0, -1, 0, 0, 1}, Graphics::TILE_TRANS_2x2, false},
      {"turned tile", {0, 0, 0, 0.3}, Graphics::TILE_ROTATION, false},
      {"tile short of the window", {1, 0, 0}, 0, false},
      {"two tiles", {0, 0, 0, 0, 0, 0}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto under = rt::make<CountedShape>();
    under->graphics().beginFill(0x00FF00);
    under->graphics().drawRect(0, 0, 6, 6);
    under->graphics().endFill();
    auto drawing = tileDrawing(coverPattern(), c.data, c.flags);
    backend.stage().addChildAt(under, 0);
    backend.stage().addChildAt(drawing, 1);
    loop.advanceFrames(1);
    // The full render below walks everything: only the loop's walks count.
    int walks = 0;
    for (int n = 1; n <= 3; ++n) {
      under->setX(n * 5);
      const int before = under->walks;
      loop.advanceFrames(1);
      walks += under->walks - before;
      auto seen = shown();
      ASSERT_TRUE(seen == current()) << "frame " << n << " shows an old picture";
    }
    EXPECT_EQ(walks == 0, c.hides) << "walks of what lies under it: " << walks;
    backend.stage().removeChild(under.get());
    backend.stage().removeChild(drawing.get());
  }
}

}  // namespace
}  // namespace orv::platform
