#include "framework/containers/Hierarchy.h"

#include <gtest/gtest.h>

#include "support/Errors.h"

#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::containers {
namespace {

using rt::array;

using test::errorOf;

TEST(Hierarchy, ConstructionErrors) {
  EXPECT_EQ(errorOf([] { Hierarchy h{array()}; }), "There is no hierarchy defined");
  EXPECT_EQ(errorOf([] { Hierarchy h{array({ContainerMode::List(), ContainerMode::Hash()})}; }),
            "List is for bottom of hierarchy only");
  EXPECT_EQ(errorOf([] { Hierarchy h{array({ContainerMode::List()})}; }), "");
}

TEST(Hierarchy, ListenersByEventName) {
  auto h = rt::make<Hierarchy>(array({ContainerMode::Hash(), ContainerMode::List()}));
  EXPECT_TRUE(h->apply(array({"click"}), 1));
  EXPECT_FALSE(h->apply(array({"click"}), 2));
  EXPECT_EQ(toString(h->lookup(array({"click"}))), "{1, 2}");
  EXPECT_EQ(errorOf([&] { h->apply(array({"click", "x", "y"}), 3); }), "Too many keys");
}

TEST(Hierarchy, RecordsByModelAndId) {
  auto h = rt::make<Hierarchy>(array({ContainerMode::Hash(), ContainerMode::IntHash()}));
  Value rec = rt::record({{"name", "p"}});
  h->apply(array({"profile", 3}), rec);
  EXPECT_TRUE(h->lookup(array({"profile", 3})).same(rec));
  EXPECT_EQ(errorOf([&] { h->lookup(array({"profile", 3, 1})); }), "Invalid key");
  EXPECT_EQ(errorOf([&] { h->apply(array({"profile", "3"}), rec); }), "Container mode doesn't match key mode");
  EXPECT_TRUE(h->lookup(array({"config", 1})).isNull());
}

TEST(Hierarchy, DroppingHooksCompactsUpToTheRoot) {
  auto h = rt::make<Hierarchy>(array({ContainerMode::Hash(), ContainerMode::List()}));
  int drops = 0;
  auto hook = closures::ProxyHook::make(Value(rt::fn([&] { ++drops; })));
  h->apply(array({"e"}), Value(hook));
  // The query matches the hook itself.
  EXPECT_TRUE(h->drop(array({"e", Value(hook)})));
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(h->lookup(array()).isNull());

  auto keep = rt::make<Hierarchy>(array({ContainerMode::Hash(), ContainerMode::List()}), false);
  keep->apply(array({"e"}), 1);
  EXPECT_FALSE(keep->drop(array({"e", Value(rt::fn([](int v) { return v == 1; }))})));
  EXPECT_EQ(toString(keep->lookup(array({"e"}))), "{}");
}

TEST(Hierarchy, DropEverythingDropsEveryHook) {
  auto h = rt::make<Hierarchy>(array({ContainerMode::IntHash(), ContainerMode::List()}));
  int drops = 0;
  for (int tile : {1, 2, 2})
    h->apply(array({tile}), Value(closures::ProxyHook::make(Value(rt::fn([&] { ++drops; })))));
  EXPECT_TRUE(h->drop());
  EXPECT_EQ(drops, 3);
}

// A hierarchy as deep as anyone may make it, by its constructor or by writing its levels by name:
// every walk goes level by level without recursing and without copying the levels, so it neither
// runs out of stack nor slows down with the square of its depth (bench_containers measures it).
TEST(Hierarchy, AVeryDeepHierarchyIsBuiltAppliedAndDropped) {
  constexpr int kLevels = 100000;
  auto levels = rt::Array::make();
  auto path = rt::Array::make();  // one key short: it names the bottom list
  for (int i = 0; i + 1 < kLevels; ++i) {
    levels->push(i % 2 ? ContainerMode::IntHash() : ContainerMode::Hash());
    path->push(i % 2 ? Value(i) : Value("k"));
  }
  levels->push(ContainerMode::List());
  int drops = 0;
  auto hook = [&] { return Value(closures::ProxyHook::make(Value(rt::fn([&] { ++drops; })))); };

  auto h = rt::make<Hierarchy>(Value(levels));
  const Value first = hook();
  EXPECT_TRUE(h->apply(Value(path), first));
  EXPECT_FALSE(h->apply(Value(path), hook()));
  EXPECT_EQ(h->lookup(Value(path)).list()->size(), 2U);
  // One of the two dropped at the bottom: the rest stays.
  auto full = rt::Array::make();
  full->items() = path->items();
  full->push(first);
  EXPECT_FALSE(h->drop(Value(full)));
  EXPECT_EQ(drops, 1);
  EXPECT_EQ(h->lookup(Value(path)).list()->size(), 1U);
  // Dropping everything empties every level.
  EXPECT_TRUE(h->drop());
  EXPECT_EQ(drops, 2);
  EXPECT_TRUE(h->lookup(array()).isNull());

  // The same levels written by name: dropping the path compacts every emptied level up to the root,
  // and letting go of a full hierarchy frees it.
  auto named = rt::make<Hierarchy>(array({ContainerMode::List()}));
  rt::setField(Value(named), rt::Sym("_layers"), Value(levels));
  EXPECT_TRUE(named->apply(Value(path), hook()));
  EXPECT_TRUE(named->drop(Value(path)));
  EXPECT_EQ(drops, 3);
  EXPECT_TRUE(named->lookup(array()).isNull());
  named->apply(Value(path), hook());
  named = nullptr;
}

}  // namespace
}  // namespace orv::containers
