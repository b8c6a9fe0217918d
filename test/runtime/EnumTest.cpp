/*
 * Checks how enumeration cases are made by name or index, what is refused, and which results are
 * one shared object, all on one small enumeration that both tests obtain from shapes().
 */
#include "runtime/Enum.h"

#include <gtest/gtest.h>

#include <vector>

#include "runtime/Registry.h"
#include "support/Errors.h"

namespace orv::rt {
namespace {

const EnumInfo& shapes() {
  // Being a static local, it is defined on the first call only; defining the same path again would
  // be an error.
  static const EnumInfo& info = defineEnum("test.enum.Shape", {{"Dot", 0}, {"Circle", 1}, {"Rect", 2}});
  return info;
}

TEST(Enum, CasesAreMadeByIndexOrByNameWithTheirArgumentCount) {
  const EnumInfo& e = shapes();
  struct Case {
    const char* name;
    std::vector<Value> args;
    const char* error;  // "" when the case is made
    const char* text;
  };
  const Case cases[] = {
      {"Dot", {}, "", "Dot"},
      {"Circle", {Value(2)}, "", "Circle(2)"},
      {"Rect", {Value(1), Value(2)}, "", "Rect(1,2)"},
      {"Circle", {}, "Invalid Arg Count", ""},
      {"Dot", {Value(1)}, "Invalid Arg Count", ""},
      {"Rect", {Value(1)}, "Invalid Arg Count", ""},
      {"Square", {}, "Invalid constructor", ""},
      {"dot", {}, "Invalid constructor", ""},
  };
  for (const Case& c : cases) {
    Value made;
    EXPECT_EQ(test::errorOf([&] { made = e.create(Sym(c.name), Args(c.args.data(), c.args.size())); }), c.error)
        << c.name;
    // A refused case leaves `made` null, so only successful ones are compared as text.
    if (*c.error == 0) EXPECT_EQ(toString(made), c.text);
  }
  // Valid indexes are 0 to 2, so -1 and 3 lie just outside each end.
  for (int bad : {-1, 3, 100}) EXPECT_EQ(test::errorOf([&] { (void)e.make(bad); }), "Invalid constructor") << bad;
}

TEST(Enum, CasesWithoutArgumentsAreSharedAndOthersAreNot) {
  const EnumInfo& e = shapes();
  EXPECT_EQ(e.make(0).object(), e.make(0).object());
  EXPECT_NE(e.make(1, {Value(2)}).object(), e.make(1, {Value(2)}).object());
  EXPECT_EQ(e.caseIndex(Sym("Rect")), 2);
  EXPECT_EQ(e.caseIndex(Sym("Square")), -1);
}

}  // namespace
}  // namespace orv::rt
