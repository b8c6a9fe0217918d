#include "framework/containers/Pool.h"

#include <gtest/gtest.h>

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
  auto pool = Pool::make(Mark::staticClass().value());
  int freeWrites = 0;
  auto hook = pool->hooked();
  Value first = pool->allocate();  // a second object, so the pool had to make two
  pool->free(first);
  EXPECT_EQ(pool->count(), 1);
  hook->drop();
  EXPECT_EQ(pool->count(), 2);
  EXPECT_TRUE(hook->dropped());
  hook->drop();
  EXPECT_EQ(pool->count(), 2);

  auto selfFreeing = pool->hooked();
  Value taken = pool->allocate();
  taken.as<Entity>()->on("free", Value(rt::fn([&](Value) { ++freeWrites; })));
  pool->free(taken);
  EXPECT_EQ(pool->count(), 1);
  (void)selfFreeing;
  EXPECT_EQ(freeWrites, 0);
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
