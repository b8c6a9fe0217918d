/*
 * Checks a global store of named values: storing under a name or dotted path, reading back, and
 * sending events to listeners by name. Most tests go both through direct calls and through the
 * class value, where members are found by name, and expect the same answer from each. All of this
 * acts on one root entity held in a static field, so a value defined early in a test is what later
 * lines read, and the test that swaps the root must put it back.
 */
#include "framework/Context.h"

#include <gtest/gtest.h>

#include "framework/Dynamo.h"
#include "framework/containers/Pool.h"
#include "framework/Wire.h"
#include "runtime/Reflect.h"
#include "runtime/Function.h"
#include "support/FrameworkTest.h"

namespace orv {
namespace {

using rt::fn;

class ContextTest : public test::FrameworkTest {};

TEST_F(ContextTest, DefineLookupEmitAndWires) {
  EXPECT_EQ(Context::define("x", 5).intValue(), 5);
  EXPECT_EQ(Context::lookup("x").intValue(), 5);
  Context::emit("before", 1);  // nobody listens yet: nothing happens
  std::vector<std::string> heard;
  Context::on("x", Value(fn([&](Value v) { heard.push_back(toString(v)); })));
  // A call stores its value and tells the listeners, while the emit after it only tells them. So
  // the list gets both 6 and 7, but the lookup further down still reads 6.
  Context::call("x", 6);
  Context::emit("x", 7);
  EXPECT_EQ(heard, (std::vector<std::string>{"6", "7"}));
  EXPECT_EQ(Context::lookup("x").intValue(), 6);  // emit stores nothing
  // The wire names x as its input and hands it to the function as field p0 of one record. With x
  // at 6 from the call above, the lookup gives 2 * 6 = 12.
  Context::define("double", Value(Wire::make(Value("x"), Value(fn([](Value a) {
                                    return 2 * numericValue(Dynamo::get(a, "p0"));
                                  })))));
  EXPECT_EQ(Context::lookup("double").floatValue(), 12);
  EXPECT_EQ(Context::e("x"), nullptr);
}

TEST_F(ContextTest, StaticsAreReachableByName) {
  Value ctx = Context::staticClass().value();
  rt::callField(ctx, "define", std::vector<Value>{Value("k"), Value(1)});
  EXPECT_EQ(rt::callField(ctx, "l", std::vector<Value>{Value("k")}).intValue(), 1);
}

TEST_F(ContextTest, TheRootIsTheLiveStaticField) {
  Value ctx = Context::staticClass().value();
  Context::define("k", 1);
  const Ref<Entity> root = Context::get_bindings();
  EXPECT_EQ(rt::getField(ctx, "_bindings").object(), root.get());
  EXPECT_EQ(rt::getField(ctx, "bindings").object(), root.get());

  // Written by name, it is the root every operation uses.
  auto other = Entity::create(rt::record({{"context", Value()}, {"strict", false}}));
  // The write must reach the field that define uses, not a copy. The next define then lands in the
  // new root, while the old one keeps k at 1.
  rt::setField(ctx, "_bindings", Value(other));
  Context::define("k", 2);
  EXPECT_EQ(other->lookup("k").intValue(), 2);
  EXPECT_EQ(root->lookup("k").intValue(), 1);

  // Emptied, it reads null until the next use makes a new root.
  rt::setField(ctx, "_bindings", Value());
  // This read has to come before the next lookup, because that lookup makes the new root. Reading
  // the field by name makes none.
  EXPECT_TRUE(rt::getField(ctx, "_bindings").isNull());
  EXPECT_TRUE(Context::lookup("k").isNull());
  EXPECT_EQ(rt::getField(ctx, "_bindings").object(), Context::get_bindings().get());
  rt::setField(ctx, "_bindings", Value(root));
}

TEST_F(ContextTest, EAnswersAnEntityOrNull) {
  auto hero = Entity::create(rt::record({{"strict", false}}));
  Context::define("hero", Value(hero));
  Context::define("level", Value(Entity::create(rt::record({{"strict", false}, {"boss", Value(hero)}}))));
  Context::define("n", 5);
  Context::define("rec", rt::record({{"a", 1}}));
  Value ctx = Context::staticClass().value();
  const struct {
    const char* path;
    bool isHero;
  } cases[] = {{"hero", true}, {"level.boss", true}, {"n", false}, {"rec", false}, {"missing", false}};
  for (const auto& c : cases) {
    // The comparison is by identity: the dotted path has to lead to the very entity stored under
    // hero, not to an equal one.
    EXPECT_EQ(Context::e(c.path).get() == hero.get(), c.isHero) << c.path;
    Value byName = rt::callField(ctx, "e", std::vector<Value>{Value(c.path)});
    EXPECT_EQ(byName.object() == hero.get(), c.isHero) << c.path;
    // Being different from hero is not enough for these rows, since some other entity would pass
    // that check too. Both ways of calling must give null.
    if (!c.isHero) {
      EXPECT_EQ(Context::e(c.path), nullptr) << c.path;
      EXPECT_TRUE(byName.isNull()) << c.path;
    }
  }
}

TEST_F(ContextTest, EmitTakesADottedNameAsItStandsAndOnceListensOnce) {
  auto level = Entity::create(rt::record({{"strict", false}}));
  Context::define("level", Value(level));
  std::vector<std::string> heard;
  auto note = [&heard](const char* who) {
    return Value(fn([&heard, who](Value v) { heard.push_back(std::string(who) + "=" + toString(v)); }));
  };
  level->on("done", note("level"));
  Context::on("level.done", note("path"));
  Context::on("x", note("once"), true);
  Context::on("x", note("always"));
  // The root's own event named "level.done": not routed to the entity under "level".
  Context::get_bindings()->events()->on("level.done", note("literal"));
  // Neither the listener on the entity itself nor the one set through the dotted path hears this.
  // Only the one put on the root's own events under the whole text does.
  Context::emit("level.done", 1);
  EXPECT_EQ(heard, (std::vector<std::string>{"literal=1"}));
  EXPECT_TRUE(level->lookup("done").isNull()) << "emit writes no key";

  heard.clear();
  Context::emit("x", 1);
  Context::call("x", 2);
  // Added after the lasting listener and with the once flag, this one runs second for 3 and is
  // gone before 4.
  rt::callField(Context::staticClass().value(), "on", std::vector<Value>{Value("x"), note("by name"), Value(true)});
  Context::emit("x", 3);
  Context::emit("x", 4);
  EXPECT_EQ(heard, (std::vector<std::string>{"once=1", "always=1", "always=2", "always=3", "by name=3", "always=4"}));
}

TEST_F(ContextTest, PAnswersAPoolOrNull) {
  auto pool = containers::Pool::make(Value(fn([] { return Value(rt::record()); })));
  Context::define("items", Value(pool));
  Context::define("hero", Value(Entity::create()));
  Value ctx = Context::staticClass().value();
  struct Case {
    const char* path;
    bool isPool;
  } cases[] = {{"items", true}, {"hero", false}, {"k", false}, {"missing", false}};
  // The table above holds only path texts, so k may be defined this late, as long as it is before
  // the loop looks it up.
  Context::define("k", 5);
  for (const auto& c : cases) {
    EXPECT_EQ(Context::p(c.path).get() == pool.get(), c.isPool) << c.path;
    Value byName = rt::callField(ctx, "p", std::vector<Value>{Value(c.path)});
    EXPECT_EQ(byName.as<containers::Pool>() == pool.get(), c.isPool) << c.path;
    if (!c.isPool) {
      EXPECT_TRUE(byName.isNull()) << c.path;
    }
  }
}

}  // namespace
}  // namespace orv
