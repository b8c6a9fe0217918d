/*
 * Drives the drawing, stage and sorting helpers of Utils with real bitmaps and sprites and
 * compares the resulting pixels, calls and orders. The cases call the C++ functions directly, and
 * three of them repeat the call by name through callStatic, where arguments and results travel as
 * Values. The stage hook case needs the stage of the fixture's program, while the others build
 * sprites that are never added to it. The sort cases hold a Ref to each sprite, because the sort
 * takes and returns bare pointers.
 */
#include "framework/display/Utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "DisplayFixture.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::display {
namespace {

class UtilsTest : public test::DisplayTest {
 protected:
  static Value callStatic(const char* name, std::vector<Value> args) {
    return rt::callField(Utils::staticClass().value(), Sym(name), args);
  }
};

TEST_F(UtilsTest, RectBitmapTruncatesItsSize) {
  // The fractions are cut off, not rounded: 2.9 gives 2 where rounding would give 3. Pixel (1, 2)
  // is then the last column and row, so reading it also shows that the fill reaches the far
  // corner.
  auto b = Utils::rectBitmap(0x00FF00, 2.9, 3.2);
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(b->height(), 3);
  EXPECT_EQ(b->getPixel32(1, 2), 0xFF00FF00u);
  // By name, only a colour: one pixel of that colour at full alpha.
  Value made = callStatic("rectBitmap", {0x123456});
  auto* one = made.as<platform::BitmapData>();
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(one->width(), 1);
  EXPECT_EQ(one->getPixel32(0, 0), 0xFF123456u);
  auto faint = Utils::rectBitmap(0xFFFFFF, 1, 1, 0.5);
  // Shifting by 24 leaves only the alpha byte. Half of 255 is 127.5, so the tolerance accepts
  // either rounding.
  EXPECT_NEAR(double(faint->getPixel32(0, 0) >> 24), 128, 2);
}

TEST_F(UtilsTest, ABitmapIsCroppedToTheDrawing) {
  auto b = Utils::aBitmap([](platform::Graphics& g) {
    g.beginFill(0xFF0000);
    // The offset of (10, 20) must not show in the result: without cropping, the bitmap would be 16
    // x 24 and its pixel (0, 0) clear.
    g.drawRect(10, 20, 6, 4);
  });
  EXPECT_EQ(b->width(), 6);
  EXPECT_EQ(b->height(), 4);
  EXPECT_EQ(b->getPixel32(0, 0), 0xFFFF0000u);
}

TEST_F(UtilsTest, GetPixel32ReadsTheDrawingInLocalCoordinates) {
  auto s = rt::make<platform::Sprite>();
  s->setX(500);
  // Position and scale are there to be ignored. Scaled by 3 the drawing is 30 wide in its parent,
  // so (15, 5) would be a hit in parent units, yet it is outside in local ones.
  s->setScaleX(3);
  s->graphics().beginFill(0x0000FF);
  s->graphics().drawRect(0, 0, 10, 10);
  EXPECT_EQ(Utils::getPixel32(*s, {5, 5}), 0xFF0000FFu);
  EXPECT_EQ(Utils::getPixel32(*s, {15, 5}), 0u) << "outside the drawing";
  // A point that is no place at all is outside every drawing.
  for (Point p : {Point{NAN, NAN}, Point{NAN, 5}, Point{5, INFINITY}, Point{-INFINITY, 5}})
    EXPECT_EQ(Utils::getPixel32(*s, p), 0u) << p.x << "," << p.y;
  // By name the colour comes back as a signed 32-bit integer, so full alpha makes it negative; the
  // cast gives the expected value the same bit pattern.
  EXPECT_EQ(callStatic("getPixel32", {Value(s), Value(Point{5, 5})}).intValue(), int32_t(0xFF0000FF));
}

TEST_F(UtilsTest, HookStageCallsAtOnceOrOnceLater) {
  auto& stage = program->stage();
  std::vector<std::string> log;
  auto handler = Value(rt::fn([&](Value s) { log.push_back(s.as<platform::Stage>() ? "stage" : "null"); }));
  auto shown = rt::make<platform::Sprite>();
  stage.addChild(shown.get());
  Utils::hookStage(*shown, handler);
  EXPECT_EQ(log, std::vector<std::string>{"stage"}) << "synchronously";

  auto later = rt::make<platform::Sprite>();
  Utils::hookStage(*later, handler);
  EXPECT_EQ(log.size(), 1u);
  // The first add fires the waiting handler. Removing and adding again must not fire it a second
  // time, so the log ends with one entry per hooked sprite.
  stage.addChild(later.get());
  stage.removeChild(later.get());
  stage.addChild(later.get());
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "stage"})) << "exactly once";
}

TEST_F(UtilsTest, DepthSortPutsTheTopmostFirst) {
  auto root = rt::make<platform::Sprite>();
  auto a = rt::make<platform::Sprite>(), b = rt::make<platform::Sprite>(), inner = rt::make<platform::Sprite>();
  root->addChild(a.get());
  root->addChild(b.get());
  a->addChild(inner.get());
  using V = std::vector<DisplayObject*>;
  EXPECT_EQ(Utils::globalDepthSort({a.get(), b.get()}), (V{b.get(), a.get()})) << "siblings: the higher index first";
  EXPECT_EQ(Utils::globalDepthSort({a.get(), inner.get()}), (V{inner.get(), a.get()})) << "a child above its container";
  // b has the higher index under root, so it precedes the whole subtree of a; inner precedes its
  // container a, and root comes last.
  EXPECT_EQ(Utils::globalDepthSort({inner.get(), b.get(), root.get(), a.get()}),
            (V{b.get(), inner.get(), a.get(), root.get()}));
  EXPECT_TRUE(Utils::globalDepthSort({}).empty());
  // By name: a new linked list; one item is returned without looking at it.
  Value single = callStatic("globalDepthSort", {rt::array({"not a display object"})});
  ASSERT_TRUE(single.isList());
  EXPECT_EQ(toString(single), "{not a display object}");
  Value sorted = callStatic("globalDepthSort", {rt::array({Value(a), Value(b)})});
  EXPECT_EQ(sorted.list()->first().object(), static_cast<rt::Object*>(b.get()));
}

TEST_F(UtilsTest, DepthSortOfManyTreesIsAConsistentOrder) {
  // Two unrelated trees: the comparison must stay a strict weak ordering, which std::sort relies on.
  std::mt19937 rng(7);
  std::vector<rt::Ref<platform::Sprite>> nodes;
  for (int t = 0; t < 2; ++t) {
    auto root = rt::make<platform::Sprite>();
    nodes.push_back(root);
    for (int i = 0; i < 60; ++i) {
      auto n = rt::make<platform::Sprite>();
      // Each tree takes 61 places in nodes, its root and 60 more, so the second one starts at
      // index 61. The parent is drawn from the current tree's earlier nodes only, which keeps the
      // trees unrelated and free of cycles.
      nodes[std::uniform_int_distribution<size_t>(t * 61, nodes.size() - 1)(rng)]->addChild(n.get());
      nodes.push_back(n);
    }
  }
  std::vector<DisplayObject*> items;
  for (auto& n : nodes) items.push_back(n.get());
  std::shuffle(items.begin(), items.end(), rng);
  auto once = Utils::globalDepthSort(items);
  std::shuffle(items.begin(), items.end(), rng);
  EXPECT_EQ(Utils::globalDepthSort(items), once) << "the same order whatever the input order";
  // Within a tree every descendant comes before (above) its ancestors.
  auto position = [&](DisplayObject* o) { return std::find(once.begin(), once.end(), o) - once.begin(); };
  for (DisplayObject* o : once)
    for (DisplayObject* p = o->parent(); p; p = p->parent()) EXPECT_LT(position(o), position(p));
}

}  // namespace
}  // namespace orv::display
