/*
 * Checks how a row places its children one after another along its axis and takes its own size
 * from them. Visible children advance a cursor by their size, with the gap between neighbours, and
 * hidden ones are skipped and stay where they were. The layout must be redone when the gap, a
 * child's size or visibility, or the child list changes, also through nested rows. `box` makes a
 * child of a given size, and `kids` packs children into the array that the `children` key takes.
 */
#include "framework/display/Row.h"

#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Column.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"

namespace orv::display {
namespace {

using containers::CUpdate;
using rt::array;
using rt::record;

class RowTest : public test::DisplayTest {
 protected:
  static Ref<Element> box(double w, double h, Value extra = Value()) {
    return element(Dynamo::m(record({{"dimensions", Value(Point{w, h})}}), extra));
  }
  static Value kids(const std::vector<Ref<Element>>& items) {
    auto a = rt::Array::make();
    for (const auto& e : items) a->push(Value(e));
    return Value(a);
  }
};

TEST_F(RowTest, LayoutTable) {
  struct Case {
    const char* name;
    Value params;
    std::vector<Point> sizes;
    std::vector<bool> shown;
    // With gap 10, widths of 50, 30 and 20 land at 0, 60 and 100. A hidden child takes no gap
    // either, so without the middle one the third lands at 60.
    std::vector<double> along;  // expected coordinate of each child's pos on the axis
    // No gap follows the last child: 100 + 20 = 120. The cross size stays 0 unless `secondary` is
    // set; then heights of 10 and 30 give 30.
    Point size;                 // expected row dimensions
  } cases[] = {
      {"gap 10", record({{"gap", 10}}), {{50, 8}, {30, 9}, {20, 7}}, {true, true, true}, {0, 60, 100}, {120, 0}},
      {"hidden middle keeps its place", record({{"gap", 10}}), {{50, 8}, {30, 9}, {20, 7}}, {true, false, true},
       {0, -1, 60}, {80, 0}},
      {"no gap", Value(), {{5, 1}, {6, 1}}, {true, true}, {0, 5}, {11, 0}},
      {"secondary takes the largest height", record({{"gap", 2}, {"secondary", true}}), {{5, 10}, {6, 30}},
       {true, true}, {0, 7}, {13, 30}},
      {"vertical", record({{"vertical", true}, {"gap", 4}}), {{40, 10}, {70, 20}}, {true, true}, {0, 14}, {0, 34}},
      {"vertical with secondary", record({{"vertical", true}, {"secondary", true}}), {{40, 10}, {70, 20}},
       {true, true}, {0, 10}, {70, 30}},
      {"empty row has no size", record({{"gap", 5}}), {}, {}, {}, {0, 0}},
      {"all hidden has no size", record({{"gap", 5}}), {{9, 9}}, {false}, {-1}, {0, 0}},
  };
  for (const auto& c : cases) {
    auto row = Entity::create<Row>(c.params);
    std::vector<Ref<Element>> items;
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      // The layouts in the table never put a visible child at -1 on the axis, so a coordinate
      // still at -1 was not written: the cross axis, and both axes of a hidden child.
      items.push_back(box(c.sizes[i].x, c.sizes[i].y, record({{"pos", Value(Point{-1, -1})}})));
      items.back()->call("visible", c.shown[i]);
    }
    row->call("children", kids(items));
    bool vertical = row->vertical();
    for (size_t i = 0; i < items.size(); ++i) {
      Point p = items[i]->pos();
      EXPECT_EQ(vertical ? p.y : p.x, c.along[i]) << c.name << " child " << i;
      EXPECT_EQ(vertical ? p.x : p.y, -1) << c.name << " child " << i << " keeps its other coordinate";
    }
    EXPECT_EQ(row->dimensions(), c.size) << c.name;
  }
}

TEST_F(RowTest, APivotShiftPutsTheLeftEdgeOnTheCursor) {
  auto row = Entity::create<Row>(record({{"gap", 10}}));
  auto first = box(50, 10, record({{"pivot", Alignment::Center()}}));
  auto second = box(30, 10);
  row->call("children", kids({first, second}));
  // The pivot is the middle of a width of 50, so a left edge at 0 means a position of 25; the next
  // box starts at 50 + 10.
  EXPECT_EQ(first->pos().x, 25);
  EXPECT_EQ(first->display()->x(), 0);
  EXPECT_EQ(second->pos().x, 60);
  EXPECT_EQ(toString(row->pivot()), "B(Left,Top)");
  EXPECT_EQ(toString(row->lookup("traitName")), "Layout");
}

TEST_F(RowTest, ItLaysOutAgainWhenChildrenGapOrSizesChange) {
  auto row = Entity::create<Row>(record({{"gap", 10}}));
  auto a = box(50, 10), b = box(30, 10), c = box(20, 10);
  row->call("children", kids({a, b, c}));
  // Each step starts from the state the last one left. Hiding `b`, for example, moves `c` to 10
  // but leaves `b` itself where it was.
  struct Step {
    std::function<void()> change;
    double bx, cx, width;
  } steps[] = {
      {[&] { row->call("gap", 0); }, 50, 80, 100},
      {[&] { a->call("dimensions", Value(Point{10, 10})); }, 10, 40, 60},
      {[&] { b->call("visible", false); }, 10, 10, 30},
      {[&] { b->call("visible", true); }, 10, 40, 60},
      {[&] { row->call("children", CUpdate::Remove(array({Value(a)}))); }, 0, 30, 50},
      {[&] { row->call("updateLayout", Value()); }, 0, 30, 50},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i].change();
    EXPECT_EQ(b->pos().x, steps[i].bx) << "step " << i;
    EXPECT_EQ(c->pos().x, steps[i].cx) << "step " << i;
    EXPECT_EQ(row->dimensions().x, steps[i].width) << "step " << i;
  }
  // A child that left no longer moves the row.
  a->call("dimensions", Value(Point{500, 10}));
  EXPECT_EQ(row->dimensions().x, 50);
}

TEST_F(RowTest, AChildThatMovesAwayDuringItsOwnParentEventIsNotFollowed) {
  auto row = Entity::create<Row>(record({{"gap", 10}}));
  auto other = element();
  auto a = box(50, 10);
  bool moved = false;
  // Raw pointers, because a `Ref` to the child held by the child's own listener would form a cycle
  // that keeps it alive.
  Row* first = row.get();
  Element *child = a.get(), *second = other.get();
  a->on("parent", Value(rt::fn([&moved, first, child, second](Value p) {
    // Appending to the second element changes the parent again and can re-enter this listener,
    // where the flag stops it.
    if (moved || p.as<Row>() != first) return;
    moved = true;
    second->call("children", CUpdate::Append(array({Value(child)})));
  })));
  row->call("children", CUpdate::Append(array({Value(a)})));
  ASSERT_EQ(a->parent(), other.get());
  EXPECT_EQ(row->dimensions().x, 0);
  int layouts = 0;
  // Attached after the move, so earlier layouts are not counted. Size and visibility, changed
  // below, are both things a row reacts to in a child it follows.
  row->on("dimensions", Value(rt::fn([&layouts](Value) { ++layouts; })));
  a->call("dimensions", Value(Point{80, 10}));
  a->call("visible", false);
  EXPECT_EQ(layouts, 0) << "the row does not listen to a child it never kept";
}

TEST_F(RowTest, NestedRowsFollowChangesBelowThem) {
  auto column = Entity::create<Column>(record({{"gap", 5}}));
  auto top = Entity::create<Row>(record({{"gap", 1}})), bottom = Entity::create<Row>();
  top->call("children", kids({box(10, 20), box(10, 20)}));
  bottom->call("children", kids({box(10, 8)}));
  column->call("children", kids({top, bottom}));
  EXPECT_EQ(top->dimensions().y, 0) << "a row's cross size is kept without secondary";
  EXPECT_EQ(bottom->pos().y, 5);
  top->call("secondary", true);
  // With `secondary` the top row gets a height of 20, and 20 + 5 puts the bottom row at 25.
  EXPECT_EQ(bottom->pos().y, 25);
  // A child added deep below makes every row above lay out again.
  auto tall = box(10, 40);
  top->call("children", CUpdate::Append(array({Value(tall)})));
  // Three widths of 10 and two gaps of 1 make 32. The height grows to 40, which moves the bottom
  // row to 40 + 5.
  EXPECT_EQ(top->dimensions(), (Point{32, 40}));
  EXPECT_EQ(bottom->pos().y, 45);
  EXPECT_EQ(column->dimensions().y, 45) << "the bottom row keeps its height of 0";
}

TEST_F(RowTest, AColumnIsAlwaysVertical) {
  auto column = Entity::create<Column>(record({{"vertical", false}, {"gap", 2}}));
  // The description asks for `false` and is overruled.
  EXPECT_TRUE(column->vertical());
  auto a = box(5, 10), b = box(5, 10);
  column->call("children", kids({a, b}));
  EXPECT_EQ(b->pos(), (Point{0, 12}));
}

TEST_F(RowTest, PlainDisplayObjectsArePlacedByTheirBounds) {
  auto row = Entity::create<Row>(record({{"gap", 3}}));
  auto raw = rt::make<platform::Sprite>();
  raw->graphics().beginFill(0xFFFFFF);
  raw->graphics().drawRect(0, 0, 12, 4);
  auto after = box(5, 5);
  row->call("children", array({Value(raw), Value(after)}));
  EXPECT_EQ(raw->x(), 0);
  // The sprite's drawn width of 12 plus the gap of 3 gives 15, and the box's 5 brings the row to
  // 20.
  EXPECT_EQ(after->pos().x, 15);
  EXPECT_EQ(row->dimensions().x, 20);
}

}  // namespace
}  // namespace orv::display
