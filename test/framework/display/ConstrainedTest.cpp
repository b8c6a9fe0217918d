/*
 * Puts a Constrained trait on an element and checks what position writes leave behind. Each write
 * goes through the element's pos or x; the trait may replace the point, and the returned verdict
 * carries the reason, which is null when the point was stored as written. Both ways of making the
 * trait are used, by registry path and by type.
 */
#include "framework/display/Constrained.h"

#include <gtest/gtest.h>

#include <cmath>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "runtime/Angles.h"
#include "runtime/Array.h"
#include "runtime/Registry.h"

namespace orv::display {
namespace {

using rt::record;

class ConstrainedTest : public test::DisplayTest {};

Value rect(double x, double y, double w, double h) { return record({{"x", x}, {"y", y}, {"width", w}, {"height", h}}); }

TEST_F(ConstrainedTest, PosIsKeptInsideTheRectangle) {
  // In the quarter turn the flat rectangle, 100 wide, becomes the segment from (0, 0) to (0, 100),
  // so {30, 40} drops to {0, 40}.
  struct Case {
    const char* name;
    Value params;
    Point written;
    Point stored;
    const char* reason;
  } cases[] = {
      {"outside", record({{"constraintRect", rect(0, 0, 100, 50)}}), {150, -10}, {100, 0}, "Constrained"},
      {"inside", record({{"constraintRect", rect(0, 0, 100, 50)}}), {20, 20}, {20, 20}, "null"},
      {"moved frame", record({{"constraintRect", rect(0, 0, 100, 50)}, {"constraintCSPos", Value(Point{10, 10})}}),
       {5, 5}, {10, 10}, "Constrained"},
      {"quarter turn", record({{"constraintRect", rect(0, 0, 100, 0)}, {"constraintCSRot", rt::kPi / 2}}), {30, 40},
       {0, 40}, "Constrained"},
      {"no rectangle", Value(), {-500, 900}, {-500, 900}, "null"},
  };
  for (const auto& c : cases) {
    // Created by path, as descriptions do.
    auto trait = rt::Registry::instance().create("display.Constrained", std::vector<Value>{c.params});
    auto e = element(record({{"traits", rt::array({Value(trait)})}}));
    Value verdict = e->call("pos", Value(c.written));
    // A tolerance is needed because the rotated case goes through floating-point sine and cosine.
    EXPECT_NEAR(e->pos().x, c.stored.x, 1e-9) << c.name;
    EXPECT_NEAR(e->pos().y, c.stored.y, 1e-9) << c.name;
    EXPECT_EQ(toString(GResult::reason(verdict)), c.reason) << c.name;
  }
}

TEST_F(ConstrainedTest, APartialPointIsCompletedFromTheCurrentOne) {
  auto trait = Entity::create<Constrained>(record({{"constraintRect", rect(0, 0, 100, 50)}}));
  auto e = element(record({{"traits", rt::array({Value(trait)})}, {"pos", Value(Point{10, 20})}}));
  e->call("x", 500);
  EXPECT_EQ(e->pos(), (Point{100, 20}));
  e->call("pos", record({{"y", 70}}));
  EXPECT_EQ(e->pos(), (Point{100, 50}));
  // New frame values apply from the next write.
  e->call("constraintCSPos", Value(Point{-100, 0}));
  // The frame now spans x from -100 to 0, so 500 stops at 0 while y keeps its 50.
  e->call("x", 500);
  EXPECT_EQ(e->pos(), (Point{0, 50}));
}

}  // namespace
}  // namespace orv::display
