#include "game/mapItems/YOrdered.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "support/Headless.h"

namespace orv::game::mapItems {
namespace {

using containers::CUpdate;
using display::Element;
using rt::Point;

class YOrderedTest : public ::testing::Test {
 protected:
  static Ref<Element> child(const char* name, Point at) {
    return Entity::create<Element>(rt::record({{"name", name}, {"pos", Value(at)}}));
  }
  static void append(Element& layer, const Ref<Element>& c) {
    layer.call(ORV_SYM("children"), CUpdate::Append(rt::array({Value(c)})));
  }
  // The children's names from the bottom of the stack, as the layer keeps them and as they are drawn.
  static std::vector<std::string> stacked(const Element& layer) {
    std::vector<std::string> names;
    for (const Value& v : layer.stackingOrder()) names.push_back(toString(v.as<Element>()->name()));
    return names;
  }
  static std::vector<platform::DisplayObject*> drawn(Element& layer) {
    std::vector<platform::DisplayObject*> out;
    auto* c = layer.display()->asContainer();
    for (int i = 0; i < c->numChildren(); ++i) out.push_back(c->getChildAt(i));
    return out;
  }

  orv::test::Headless program{Program::Headless{.packages = {&game::registerPackage}}};
};

TEST_F(YOrderedTest, ZIndexFollowsTheHeightWhileAChildMoves) {
  auto layer = YOrdered::create();
  auto a = child("a", {10, 300});
  auto b = child("b", {50, 280});
  append(*layer, a);
  append(*layer, b);
  EXPECT_EQ(a->zIndex().floatValue(), 300);
  EXPECT_EQ(stacked(*layer), (std::vector<std::string>{"b", "a"}));

  a->call(ORV_SYM("pos"), Value(Point{10, 250}));
  EXPECT_EQ(a->zIndex().floatValue(), 250);
  EXPECT_EQ(stacked(*layer), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(drawn(*layer), (std::vector<platform::DisplayObject*>{a->display(), b->display()}));

  // Step by step past the sibling, as a walk does.
  for (double y = 250; y <= 320; y += 7) a->call(ORV_SYM("pos"), Value(Point{10, y}));
  EXPECT_EQ(a->zIndex().floatValue(), 320);
  EXPECT_EQ(stacked(*layer), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(drawn(*layer), (std::vector<platform::DisplayObject*>{b->display(), a->display()}));
}

TEST_F(YOrderedTest, WatchesEndWhenTheChildLeaves) {
  auto first = YOrdered::create();
  auto second = YOrdered::create();
  auto plain = Entity::create<Element>();
  auto c = child("c", {0, 100});
  append(*first, c);
  append(*second, c);
  c->call(ORV_SYM("pos"), Value(Point{0, 140}));
  EXPECT_EQ(c->zIndex().floatValue(), 140) << "the second layer follows it";

  // A plain parent does not follow positions: whatever still writes zIndex is a watch left behind.
  append(*plain, c);
  c->call(ORV_SYM("zIndex"), Value(7));
  c->call(ORV_SYM("pos"), Value(Point{0, 180}));
  EXPECT_EQ(c->zIndex().intValue(), 7);

  // Nor does the first layer, when the child comes back and leaves again.
  append(*first, c);
  EXPECT_EQ(c->zIndex().floatValue(), 180);
  c->call(ORV_SYM("parent"), Value());
  c->call(ORV_SYM("zIndex"), Value(7));
  c->call(ORV_SYM("pos"), Value(Point{0, 20}));
  EXPECT_EQ(c->zIndex().intValue(), 7);
}

TEST_F(YOrderedTest, ADroppedLayerLeavesNoListenerOnItsChildren) {
  auto c = child("c", {0, 100});
  {
    auto layer = YOrdered::create();
    append(*layer, c);
    c->call(ORV_SYM("parent"), Value());
    layer->drop();
  }
  EXPECT_EQ(Entity::liveCount("tests.orvathil.mapItems.YOrdered"), 0);
  c->call(ORV_SYM("zIndex"), Value(3));
  c->call(ORV_SYM("pos"), Value(Point{0, 50}));
  EXPECT_EQ(c->zIndex().intValue(), 3);
}

// Many children moving at once, some on the same height, stay drawn in the order of their height
// (ties in order of arrival), however far each one moves.
TEST_F(YOrderedTest, ManyMovingChildrenStayInHeightOrder) {
  auto layer = YOrdered::create();
  std::vector<Ref<Element>> children;
  std::mt19937 random(7);
  std::uniform_int_distribution<int> height(0, 40);
  for (int i = 0; i < 60; ++i) {
    children.push_back(child(("c" + std::to_string(i)).c_str(), {double(i), double(height(random) * 10)}));
    append(*layer, children.back());
  }
  for (int round = 0; round < 200; ++round) {
    auto& moving = children[static_cast<size_t>(random() % children.size())];
    moving->call(ORV_SYM("pos"), Value(Point{0, double(height(random) * 10)}));
  }
  std::vector<Ref<Element>> expected = children;
  std::stable_sort(expected.begin(), expected.end(), [](const Ref<Element>& a, const Ref<Element>& b) {
    return a->pos().y < b->pos().y;
  });
  std::vector<platform::DisplayObject*> expectedDrawn;
  std::vector<std::string> expectedNames;
  for (const auto& e : expected) {
    expectedDrawn.push_back(e->display());
    expectedNames.push_back(toString(e->name()));
  }
  EXPECT_EQ(stacked(*layer), expectedNames);
  EXPECT_EQ(drawn(*layer), expectedDrawn);
}

// Moves, departures, drops and returns in any mix, some of them made by a listener from inside the
// layer's own notice of another change: the layer draws exactly the children it stacks, in height
// order with ties in order of (latest) arrival.
TEST_F(YOrderedTest, ArrivalsDeparturesAndReturnsKeepTheDrawingInHeightOrder) {
  auto layer = YOrdered::create();
  auto elsewhere = YOrdered::create();
  std::mt19937 random(11);
  std::uniform_int_distribution<int> height(0, 30);
  std::vector<Ref<Element>> all;
  std::vector<std::pair<Element*, int>> present;  // child and its latest arrival
  int arrivals = 0;
  auto arrive = [&](const Ref<Element>& c) {
    append(*layer, c);
    present.emplace_back(c.get(), arrivals++);
  };
  auto leave = [&](Element* c) { std::erase_if(present, [c](const auto& p) { return p.first == c; }); };
  Ref<Element> returning;  // appended again by the listener, inside the notice of the next change
  layer->on(ORV_SYM("children"), Value(rt::fn([&](Value) {
    if (!returning) return;
    Ref<Element> c = std::move(returning);
    arrive(c);
  })));
  for (int i = 0; i < 80; ++i) {
    all.push_back(child(("c" + std::to_string(i)).c_str(), {double(i), double(height(random) * 10)}));
    arrive(all.back());
  }
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    if (present.empty()) break;
    Ref<Element> c(present[random() % present.size()].first);
    switch (random() % 6) {
      case 0:
      case 1:
        c->call(ORV_SYM("pos"), Value(Point{0, double(height(random) * 10)}));
        break;
      case 2:
        leave(c.get());
        layer->call(ORV_SYM("children"), CUpdate::Remove(rt::array({Value(c)})));
        break;
      case 3:
        leave(c.get());
        append(*elsewhere, c);
        returning = c;  // back on the next notice
        break;
      case 4:
        leave(c.get());
        c->drop();
        break;
      default:
        all.push_back(child(("n" + std::to_string(round)).c_str(), {0, double(height(random) * 10)}));
        arrive(all.back());
        break;
    }
    if (round % 40 != 39) continue;
    auto expected = present;
    std::stable_sort(expected.begin(), expected.end(), [](const auto& a, const auto& b) {
      return a.first->pos().y != b.first->pos().y ? a.first->pos().y < b.first->pos().y : a.second < b.second;
    });
    std::vector<std::string> names;
    std::vector<platform::DisplayObject*> displays;
    for (const auto& e : expected) {
      names.push_back(toString(e.first->name()));
      displays.push_back(e.first->display());
    }
    ASSERT_EQ(stacked(*layer), names);
    ASSERT_EQ(drawn(*layer), displays);
  }
  layer->drop();
  elsewhere->drop();
}

TEST_F(YOrderedTest, MadeByPathWithoutParameters) {
  Value made = Value(rt::Registry::instance().create("tests.orvathil.mapItems.YOrdered", {}));
  ASSERT_NE(made.as<YOrdered>(), nullptr);
  auto c = child("c", {3, 33});
  append(*made.as<YOrdered>(), c);
  EXPECT_EQ(c->zIndex().floatValue(), 33);
}

}  // namespace
}  // namespace orv::game::mapItems
