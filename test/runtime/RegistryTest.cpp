/*
 * Checks that the registry keeps one owner per path, for classes and enumerations alike, and that
 * a class with statics only can be reached by path but not instantiated.
 */
#include "runtime/Registry.h"

#include <gtest/gtest.h>

#include "runtime/Reflect.h"
#include "support/Errors.h"

namespace orv::rt {
namespace {

struct Twice : Object {
  ORV_CLASS(Twice, Object)
};
ORV_DEFINE_CLASS(Twice, "test.registry.Twice") {}

TEST(Registry, RegisteringAPathTwiceIsAnError) {
  const ClassInfo& first = Twice::staticClass();
  // Built by hand on a path already taken. The add must throw and leave the first registration in
  // place, which the lookup below confirms.
  ClassInfo second("test.registry.Twice", nullptr);
  EXPECT_EQ(test::errorOf([&] { Registry::instance().add(second); }), "Class test.registry.Twice is registered twice");
  EXPECT_EQ(Registry::instance().findClass("test.registry.Twice"), &first);

  const EnumInfo& colour = defineEnum("test.registry.Colour", {{"Red", 0}, {"Green", 0}});
  EXPECT_EQ(test::errorOf([] { (void)defineEnum("test.registry.Colour", {{"Blue", 0}}); }),
            "Enum test.registry.Colour is registered twice");
  EXPECT_EQ(Registry::instance().findEnum("test.registry.Colour"), &colour);

  // A statics-only class shares its paths with ordinary classes, so it cannot take one of theirs.
  EXPECT_EQ(test::errorOf([] { (void)defineStaticClass("test.registry.Twice", [](StaticsBuilder&) {}); }),
            "Class test.registry.Twice is registered twice");
}

TEST(Registry, AStaticsOnlyClassIsReachedByPathWithItsStatics) {
  // Static because the registered class keeps the variable's address and outlives this test.
  static int counter = 3;
  const ClassInfo& info = defineStaticClass("test.registry.Counter", [](StaticsBuilder& c) {
    c.staticField("counter", &counter).staticMethod("twice", [](int x) { return 2 * x; });
  });
  EXPECT_EQ(Registry::instance().findClass("test.registry.Counter"), &info);
  EXPECT_FALSE(info.creatable());
  EXPECT_EQ(info.base(), nullptr);
  EXPECT_TRUE(info.members().empty());
  Value cls = info.value();
  EXPECT_EQ(getField(cls, Sym("counter")).intValue(), 3);
  // The method is read as a value and then called: twice(4) gives 8.
  EXPECT_EQ(getField(cls, Sym("twice"))(Value(4)).intValue(), 8);
  EXPECT_EQ(test::errorOf([] { (void)Registry::instance().create("test.registry.Counter"); }),
            "Class test.registry.Counter cannot be created by name");
}

}  // namespace
}  // namespace orv::rt
