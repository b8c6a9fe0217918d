#include "framework/containers/Pool.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Entity.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/FrameworkTest.h"

namespace orv::containers {
namespace {

class Mark : public Entity {
  ORV_CLASS(Mark, Entity)

 public:
  double size = 0;
};

ORV_DEFINE_CLASS(Mark, "test.Mark") {
  c.field("size", &Mark::size);
  c.constructor([](rt::Args) { return Ref<Object>(Entity::create<Mark>()); });
}

class PoolTest : public test::FrameworkTest {};

TEST_F(PoolTest, FreedEntitiesComeBackOldestFirstWithNewParameters) {
  auto pool = Pool::make(Mark::staticClass().value());
  Value a = pool->allocate(rt::record({{"size", 1}}));
  Value b = pool->allocate();
  EXPECT_FALSE(a.same(b));
  a.as<Entity>()->call("free", Value());
  b.as<Entity>()->call("free", Value());
  pool->free(a);  // already free: kept once
  EXPECT_EQ(pool->count(), 2);
  Value again = pool->allocate(rt::record({{"size", 5}}));
  EXPECT_TRUE(again.same(a));
  EXPECT_EQ(again.as<Mark>()->size, 5);
}

TEST_F(PoolTest, AnObjectHandedOutAgainGoesBackOncePerFreeAndNeverTwice) {
  auto pool = Pool::make(Mark::staticClass().value());
  Value a = pool->allocate();
  int freeHeard = 0;
  a.as<Entity>()->on("free", Value(rt::fn([&](Value) { ++freeHeard; })));
  for (int round = 0; round < 3; ++round) {
    a.as<Entity>()->call("free", Value());
    EXPECT_EQ(pool->count(), 1) << round;
    a.as<Entity>()->call("free", Value());  // freed again while back: still there once
    EXPECT_EQ(pool->count(), 1) << round;
    ASSERT_TRUE(pool->allocate().same(a)) << round;
    EXPECT_EQ(pool->count(), 0) << round;
  }
  EXPECT_EQ(freeHeard, 6);
  // Out again, with a second object beside it: each goes back on its own free, in the order freed.
  Value b = pool->allocate();
  EXPECT_FALSE(b.same(a));
  b.as<Entity>()->call("free", Value());
  a.as<Entity>()->call("free", Value());
  EXPECT_EQ(pool->count(), 2);
  EXPECT_TRUE(pool->allocate().same(b));
  EXPECT_TRUE(pool->allocate().same(a));
}

TEST_F(PoolTest, HookedAllocationsGoBackWhenTheHookDropsOrTheObjectFreesItself) {
  // The pool makes its marks through a generator that keeps them, so the test can reach them.
  std::vector<Ref<Mark>> made;
  auto pool = Pool::make(Value(rt::fn([&made] {
    made.push_back(Entity::create<Mark>());
    return Value(made.back());
  })));
  std::vector<std::string> frees;  // the "free" writes each mark hears
  auto listen = [&frees](Mark& m, const char* name) {
    m.on("free", Value(rt::fn([&frees, name](Value v) { frees.push_back(std::string(name) + "=" + toString(v)); })));
  };

  // Dropping the hook writes "free" (null) into the object and takes it back, once.
  auto hook = pool->hooked(rt::record({{"size", 3}}));
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0]->size, 3);
  listen(*made[0], "a");
  EXPECT_FALSE(hook->dropped());
  hook->drop();
  EXPECT_EQ(frees, std::vector<std::string>{"a=null"});
  EXPECT_EQ(pool->count(), 1);
  EXPECT_TRUE(hook->dropped());
  hook->drop();
  EXPECT_EQ(frees.size(), 1u);
  EXPECT_EQ(pool->count(), 1);

  // An object that frees itself is back at once; its hook has let go of it, so dropping the hook
  // later leaves alone the allocation the object serves by then.
  auto selfFreeing = pool->hooked();
  ASSERT_EQ(made.size(), 1u) << "the freed mark is reused";
  EXPECT_EQ(pool->count(), 0);
  made[0]->call("free", Value(true));
  EXPECT_EQ(pool->count(), 1);
  EXPECT_TRUE(selfFreeing->dropped());
  Value again = pool->allocate();
  ASSERT_TRUE(again.same(Value(made[0])));
  frees.clear();
  selfFreeing->drop();
  EXPECT_TRUE(frees.empty()) << "no free written into the object's new allocation";
  EXPECT_EQ(pool->count(), 0) << "the object in use is not taken back";
}

TEST_F(PoolTest, FastPoolChainsFreeItems) {
  auto pool = rt::make<FastPool>(FastPoolItem::staticClass().value());
  Value a = pool->allocate(), b = pool->allocate();
  pool->free(a);
  EXPECT_TRUE(pool->allocate().same(a));
  pool->free(b);
  pool->free(a);
  EXPECT_TRUE(pool->allocate().same(a));
  EXPECT_TRUE(pool->allocate().same(b));
  EXPECT_EQ(rt::getField(pool->allocate(), "poolId").intValue(), 2);
}

}  // namespace
}  // namespace orv::containers
