/*
 * Makes the level picker by its class path, checks how its entries are laid out as buttons, and
 * follows a click from the press to the value written to the context. The helpers read the
 * picker's children directly, with the backdrop first and one cell for each button after it. The
 * delays are tested by advancing the program to just before and just after each one is due.
 */
#include "game/interfaces/menus/DebugLevelPicker.h"

#include <span>

#include "support/game/InterfaceTiers.h"
#include "runtime/Registry.h"

namespace orv::game::interfaces::test {
namespace {

using Tier = orv::game::test::WithPointer<orv::game::test::ContentTest>;

class DebugLevelPickerTest : public Tier {
 protected:
  /// A picker made by its class path, as anything that wants one makes it.
  static Ref<display::Element> picker(const Value& levels) {
    const Value params = rt::record({{"levels", levels}});
    // The span covers one local Value, which stays alive until `create` returns.
    const Value made = Value(rt::Registry::instance().create("tests.orvathil.interfaces.DebugLevelPicker",
                                                             std::span<const Value>(&params, 1)));
    return Ref<display::Element>(made.as<display::Element>());
  }
  /// The button cells, above the backdrop.
  static std::vector<display::Element*> cells(display::Element& p) {
    std::vector<display::Element*> out;
    p.children()->forEachItem([&](const Value& c) { out.push_back(c.as<display::Element>()); });
    // The picker must have at least its backdrop, since erasing from an empty vector is undefined.
    // With no levels the result is an empty list.
    out.erase(out.begin());
    return out;
  }
  static std::string textOf(display::Element& cell) {
    std::string out;
    cell.children()->forEachItem([&](const Value& c) {
      // If several children have a text, the last one counts; a cell without any gives an empty
      // string.
      const Value t = c.as<Entity>()->lookup(ORV_SYM("text"));
      if (!t.isNull()) out = toString(t);
    });
    return out;
  }
  static Value numbers(int n) {
    auto a = rt::Array::make();
    for (int i = 1; i <= n; ++i) a->push(Value(i));
    return Value(a);
  }
};

// Cells are 100 pixels apart, eight to a row. Entry 48 has index 47 = 5 × 8 + 7, which puts it at
// (700, 500), and the grid then fills the 800 by 600 screen.
TEST_F(DebugLevelPickerTest, TheGridTakesTheFirst48EntriesRowByRow) {
  struct Case {
    const char* name;
    Value levels;
    size_t buttons;
    Lines first;  // "text@x,y" of the first buttons and of the last one
  } cases[] = {
      {"three entries", rt::array({"a", "b", "c"}), 3, {"a@0,0", "b@100,0", "c@200,0", "c@200,0"}},
      {"fifty entries", numbers(50), 48, {"1@0,0", "2@100,0", "3@200,0", "48@700,500"}},
      {"none", Value(), 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = picker(c.levels);
    EXPECT_EQ(p->dimensions(), (Point{800, 600}));
    EXPECT_TRUE(p->visible());
    std::vector<display::Element*> grid = cells(*p);
    ASSERT_EQ(grid.size(), c.buttons);
    // Without this an empty grid would be indexed below, and size() - 1 would wrap round to a huge
    // number.
    if (grid.empty()) continue;
    Lines seen;
    // The indices are held to the last cell, so a short grid repeats it: three entries give "c"
    // both as the third cell and as the last.
    for (display::Element* cell :
         {grid[0], grid[std::min<size_t>(1, grid.size() - 1)], grid[std::min<size_t>(2, grid.size() - 1)], grid.back()})
      seen.push_back(textOf(*cell) + "@" + toString(Value(cell->pos().x)) + "," + toString(Value(cell->pos().y)));
    EXPECT_EQ(seen, c.first);
  }
}

TEST_F(DebugLevelPickerTest, AClickHidesTheScreenAndWritesTheTextATenthOfASecondLater) {
  auto p = shown(picker(rt::array({Value(5), Value("x")})));
  display::Element& five = *cells(*p)[0];
  const Point middle = middleOf(five);
  moveTo(middle);
  program->advance(0.2);
  EXPECT_NEAR(numericValue(five.lookup(ORV_SYM("brightness"))), 0.25, 1e-9) << "brightened under the pointer";

  // Null until the handler runs, which tells "not yet written" from any picked text. The handler
  // holds a reference to this local.
  Value picked;
  Context::on(ORV_SYM("levelPicked"), Value(rt::fn([&picked](Value v) { picked = v; })));
  press(middle);
  release(middle);
  EXPECT_FALSE(p->visible());
  program->advance(0.05);
  EXPECT_TRUE(picked.isNull()) << "not yet";
  // 0.15 s after the click in all, so the write falls between the two checks. The entry was the
  // number 5, but its text arrives.
  program->advance(0.1);
  ASSERT_TRUE(picked.isString());
  EXPECT_EQ(picked.str(), "5");

  // The argument is a delay in seconds: the picker is still hidden at 1.9 s and visible by 2.1 s.
  p->call(ORV_SYM("show"), Value(2));
  program->advance(1.9);
  EXPECT_FALSE(p->visible());
  program->advance(0.2);
  EXPECT_TRUE(p->visible());
  // Hidden again first, otherwise the check after the undelayed `show` would pass without it doing
  // anything.
  p->call(ORV_SYM("visible"), Value(false));
  p->call(ORV_SYM("show"), Value());
  EXPECT_TRUE(p->visible()) << "no delay: at once";
}

}  // namespace
}  // namespace orv::game::interfaces::test
