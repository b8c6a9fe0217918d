#include "framework/containers/Hierarchy.h"

#include <gtest/gtest.h>

#include "support/Errors.h"

#include "framework/closures/ProxyHook.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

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

}  // namespace
}  // namespace orv::containers
