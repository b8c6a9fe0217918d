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
  Context::call("x", 6);
  Context::emit("x", 7);
  EXPECT_EQ(heard, (std::vector<std::string>{"6", "7"}));
  EXPECT_EQ(Context::lookup("x").intValue(), 6);  // emit stores nothing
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

TEST_F(ContextTest, PAnswersAPoolOrNull) {
  auto pool = containers::Pool::make(Value(fn([] { return Value(rt::record()); })));
  Context::define("items", Value(pool));
  Context::define("hero", Value(Entity::create()));
  Value ctx = Context::staticClass().value();
  struct Case {
    const char* path;
    bool isPool;
  } cases[] = {{"items", true}, {"hero", false}, {"k", false}, {"missing", false}};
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
