/*
 * Checks the dark overlay that leaves a hole around a hinted spot, by reading the alpha of single
 * pixels in its bitmap. The overlay asks the frames library for a mask when it is created, and the
 * fixture holds back the answer until a test calls maskArrives, so painting can be observed both
 * before and after. Showing the overlay repaints it for the given position, size and density and
 * makes the interface layer modal; hiding it reverses the visibility and the modality.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/Context.h"
#include "framework/resources/Frame.h"
#include "framework/resources/FrameSequence.h"
#include "game/Package.h"
#include "game/mapItems/HintBlockScreen.h"
#include "platform/display/BitmapData.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/Headless.h"

namespace orv::game::test {
namespace {

using mapItems::HintBlockScreen;
using rt::Point;

/// The overlay with a frames library that hands out the mask only when the test says so. The mask
/// is clear on its left half and full on its right half, so a hole shows as a square whose left
/// half is open and whose right half is the mask's red times the density.
class HintBlockScreenTest : public ::testing::Test {
 protected:
  // The frames library and the interface layer must be in the Context before the overlay is
  // created, because creation already sends the mask request that the first test reads from asked.
  void SetUp() override {
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Context::define(ORV_SYM("frames"), rt::record({{"lookup", Value(rt::fn([this](Value name, Value callback) {
                                                       asked = toString(name);
                                                       deliver = callback;
                                                       return Value();
                                                     }))}}));
    layer = Entity::create<Entity>(rt::record({{"strict", false}, {"modal", false}}));
    Context::define(ORV_SYM("interfaceLayer"), Value(layer));
    overlay = HintBlockScreen::create(rt::record({{"name", "hintBlockScreen"}}));
  }
  // The overlay, the stored callback and the layer are released before the program is reset, so
  // none of these runtime objects outlives the runtime it belongs to.
  void TearDown() override {
    overlay->drop();
    overlay = nullptr;
    deliver = Value();
    layer = nullptr;
    program.reset();
  }

  // Both halves are fully opaque and differ only in red, 0 on the left and 255 on the right. An
  // overlay that used the mask's alpha instead of its red would therefore fail the check on the
  // clear half.
  void maskArrives() {
    auto mask = rt::make<platform::BitmapData>(40, 40, true, 0xFF000000);
    mask->fillRect({20, 0, 20, 40}, 0xFFFF0000);
    auto frames = rt::Array::make();
    frames->push(Value(resources::Frame::noCrop(mask)));
    deliver(Value(resources::FrameSequence::make(frames)));
  }
  // Pixels are packed with alpha in the top byte, so the shift leaves 0 for open and 255 for fully
  // dark.
  [[nodiscard]] int alphaAt(int x, int y) const { return static_cast<int>(overlay->overlay()->getPixel32(x, y) >> 24); }
  void show(const Value& p) { overlay->call(ORV_SYM("show"), p); }

  std::unique_ptr<orv::test::Headless> program;
  Ref<HintBlockScreen> overlay;
  Ref<Entity> layer;
  std::string asked;
  Value deliver;
};

TEST_F(HintBlockScreenTest, ItStartsHiddenAndAsksForItsMask) {
  EXPECT_FALSE(overlay->visible());
  EXPECT_EQ(asked, "interface/tutorMask");
  EXPECT_EQ(overlay->dimensions(), (Point{1024, 768}));
  EXPECT_EQ(alphaAt(500, 500), 0);
}

TEST_F(HintBlockScreenTest, TheHoleHasTheSizesRadiusAndTheDarknessTheDensity) {
  maskArrives();
  // A missing size gives a radius of 90, "big" 140 and "small" 50, while an unknown word such as
  // "huge" falls to 40. A number is the radius itself, rounded up: 33.2 becomes 34. Density scales
  // 255, so 0.8 gives 204, and a missing one gives 128, about half.
  struct Case {
    Value size;
    Value density;
    int radius;
    int alpha;
  } cases[] = {
      {Value(), Value(), 90, 128},      {Value("big"), Value(0.8), 140, 204}, {Value("small"), Value(), 50, 128},
      {Value("huge"), Value(), 40, 128}, {Value(33.2), Value(), 34, 128},     {Value(12), Value(1), 12, 255},
  };
  const Point c{512, 384};
  for (const auto& k : cases) {
    SCOPED_TRACE(toString(k.size) + " " + toString(k.density));
    auto p = rt::Dict::makeRecord();
    p->set(ORV_SYM("pos"), Value(c));
    // Null fields are left out of the record altogether, so these rows test an absent key and not
    // a key holding null.
    if (!k.size.isNull()) p->set(ORV_SYM("size"), k.size);
    if (!k.density.isNull()) p->set(ORV_SYM("density"), k.density);
    show(Value(p));
    const int r = k.radius;
    EXPECT_EQ(alphaAt(0, 0), k.alpha);
    // With radius 90 the square covers x from 422 to 601. The probes are then 421 (dark), 423
    // (open), 600 in row 295 (full half), 602 (dark) and, below the square, row 474 (dark).
    EXPECT_EQ(alphaAt(512 - r - 1, 384), k.alpha) << "just left of the square";
    EXPECT_EQ(alphaAt(512 - r + 1, 384), 0) << "inside, on the mask's clear half";
    EXPECT_EQ(alphaAt(512 + r - 2, 384 - r + 1), k.alpha) << "inside, on the full half: red times density";
    EXPECT_EQ(alphaAt(512 + r, 384), k.alpha) << "just right of the square";
    EXPECT_EQ(alphaAt(512, 384 + r), k.alpha) << "just below the square";
  }
}

TEST_F(HintBlockScreenTest, ShowingAgainMovesTheHoleAndAHoleAtTheEdgeIsCut) {
  maskArrives();
  show(rt::record({{"pos", Value(Point{512, 384})}}));
  overlay->call(ORV_SYM("hide"), Value());
  // Radius 50 around (10, 10) reaches from -40 to 59, so the part beyond the corner is cut off.
  // Pixel (0, 0) lies left of the centre, on the clear half, and x = 61 is just outside.
  show(rt::record({{"pos", Value(Point{10, 10})}, {"size", "small"}}));
  // x = 432 was open in the first hole, which began at 422, so darkness here proves that the whole
  // bitmap is repainted.
  EXPECT_EQ(alphaAt(512 - 80, 384), 128) << "the old hole is gone";
  EXPECT_EQ(alphaAt(0, 0), 0);
  EXPECT_EQ(alphaAt(61, 10), 128);
}

TEST_F(HintBlockScreenTest, ShowAndHideSwitchVisibilityAndTheInterfaceLayersModality) {
  show(rt::record({{"pos", Value(Point{512, 384})}}));
  EXPECT_TRUE(overlay->visible());
  EXPECT_TRUE(toBool(layer->lookup(ORV_SYM("modal"))));
  overlay->call(ORV_SYM("hide"), Value());
  EXPECT_FALSE(overlay->visible());
  EXPECT_FALSE(toBool(layer->lookup(ORV_SYM("modal"))));
}

TEST_F(HintBlockScreenTest, BeforeItsMaskTheOverlayDarkensWithoutAHoleAndGetsItWhenTheMaskArrives) {
  show(rt::record({{"pos", Value(Point{512, 384})}}));
  EXPECT_EQ(alphaAt(512 - 80, 384), 128);
  EXPECT_EQ(alphaAt(0, 0), 128);
  // No second show follows: the overlay has to remember the position it was shown with and cut the
  // hole by itself.
  maskArrives();
  EXPECT_EQ(alphaAt(512 - 80, 384), 0) << "repainted while shown";
  EXPECT_EQ(alphaAt(0, 0), 128);
}

TEST_F(HintBlockScreenTest, AClickOnTheOverlayReachesTheContextsListeners) {
  int clicks = 0;
  // The listener is registered by the path "hintBlockScreen.click", so the overlay must be defined
  // under that name first. Hints wait for their click by this route.
  Context::define(ORV_SYM("hintBlockScreen"), Value(overlay));
  Context::on(ORV_SYM("hintBlockScreen.click"), Value(rt::fn([&clicks](Value) { ++clicks; })));
  overlay->call(ORV_SYM("click"), Value());
  EXPECT_EQ(clicks, 1);
}

TEST_F(HintBlockScreenTest, AHoleSizeOfAnotherKindIsRefusedWithItsValue) {
  // An array is neither a size word nor a number, and it throws instead of falling back to a
  // default radius as an unknown word does.
  EXPECT_THROW(show(rt::record({{"pos", Value(Point{1, 1})}, {"size", rt::array({1})}})), rt::Error);
}

}  // namespace
}  // namespace orv::game::test
