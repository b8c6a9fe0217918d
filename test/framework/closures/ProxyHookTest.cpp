/*
 * Checks hooks that run a drop callback at most once, whether alone, grouped, raced against one
 * another or tied to a dispatcher's events, and the bag that keeps many hooks for one owner. The
 * tests count callback runs in locals captured by reference, so those callbacks are valid only
 * while the test body runs. In a race, each source is a function that receives a completion
 * callback and returns its own hook; the first completion, or a drop of the race, calls the target
 * and drops the sources' hooks.
 */
#include "framework/closures/ProxyHook.h"

#include <gtest/gtest.h>

#include <vector>

#include "framework/Dynamo.h"
#include "framework/closures/Externals.h"
#include "platform/display/MovieClip.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::closures {
namespace {

using rt::fn;

TEST(ProxyHook, DropAndDropped) {
  int drops = 0;
  auto h = ProxyHook::make(Value(fn([&] { ++drops; })));
  EXPECT_FALSE(h->dropped());
  h->drop();
  h->drop();
  EXPECT_EQ(drops, 1);
  EXPECT_TRUE(h->dropped());
  // Without a callback there is nothing to end: dropping does nothing and the hook still reports
  // that it is not dropped. A null value, by contrast, counts as dead.
  auto inert = ProxyHook::make(Value());
  inert->drop();
  EXPECT_FALSE(inert->dropped());
  EXPECT_TRUE(ProxyHook::dead(Value()));
}

TEST(ProxyHook, MultiDropsItsGroupOnce) {
  int drops = 0;
  // The null in the middle must be passed over. Both hooks share one counter, so 2 after two drops
  // of the group means that each callback ran once.
  Value group = rt::array({Value(ProxyHook::make(Value(fn([&] { ++drops; })))), Value(),
                           Value(ProxyHook::make(Value(fn([&] { ++drops; }))))});
  auto m = ProxyHook::multi(group);
  EXPECT_FALSE(m->dropped());
  m->drop();
  m->drop();
  EXPECT_EQ(drops, 2);
  EXPECT_TRUE(m->dropped());
}

/// A source that can be completed by hand.
struct Source {
  Value complete;
  int drops = 0;
  // The returned function captures this object, so a Source must stay in place until its race has
  // ended. `complete` is null until the race calls that function.
  Value fn() {
    return rt::fn([this](Value done) {
      complete = done;
      return Value(ProxyHook::make(rt::fn([this] { ++drops; })));
    });
  }
};

TEST(ProxyHook, EntangledFirstCompletionWins) {
  Source a, b;
  int targets = 0;
  auto race = ProxyHook::entangled(rt::array({a.fn(), b.fn()}), Value(fn([&] { ++targets; })));
  b.complete();
  // The loser may still complete later; that call must be ignored, or the target would run twice.
  a.complete();
  EXPECT_EQ(targets, 1);
  EXPECT_EQ(a.drops, 1);
  EXPECT_EQ(b.drops, 1);
  EXPECT_TRUE(race->dropped());
  race->drop();
  EXPECT_EQ(targets, 1);
}

TEST(ProxyHook, DroppingARaceCallsTheTarget) {
  Source a;
  int targets = 0;
  auto race = ProxyHook::entangled(rt::array({a.fn()}), Value(fn([&] { ++targets; })));
  // Neither source nor caller completed anything here, yet an outside drop ends the race just as a
  // completion does, target call included.
  race->drop();
  EXPECT_EQ(targets, 1);
  EXPECT_EQ(a.drops, 1);
}

TEST(ProxyHook, ASourceCompletingDuringSetUpStillEndsTheRace) {
  int targets = 0, drops = 0;
  // This source completes before it has returned its hook, so the race ends while it has nothing
  // to drop for it. The hook that arrives afterwards must still be dropped.
  Value sync = fn([&](Value done) {
    done();
    return Value(ProxyHook::make(rt::fn([&] { ++drops; })));
  });
  Source later;
  auto race = ProxyHook::entangled(rt::array({sync, later.fn()}), Value(fn([&] { ++targets; })));
  EXPECT_EQ(targets, 1);
  EXPECT_EQ(drops, 1);
  // A count of 1 shows that the later source was started and its hook dropped, although the race
  // was already decided by then.
  EXPECT_EQ(later.drops, 1);
  EXPECT_TRUE(race->dropped());
}

TEST(Externals, DropDropsTheLiveHooksInTheOrderTheyWereAdded) {
  auto bag = rt::make<Externals>();
  std::vector<int> dropped;
  std::vector<Ref<ProxyHook>> hooks;
  for (int i = 0; i < 20; ++i) hooks.push_back(ProxyHook::make(Value(fn([&dropped, i] { dropped.push_back(i); }))));
  for (auto& h : hooks) bag->add(h);
  // Hooks 0 to 14 die outside the bag, leaving five live among twenty. Whatever the next add
  // clears away, 15 to 19 must keep their order ahead of 20.
  for (int i = 0; i < 15; ++i) hooks[static_cast<size_t>(i)]->drop();
  bag->add(ProxyHook::make(Value(fn([&] { dropped.push_back(20); }))));
  // Forgets the fifteen numbers logged by the direct drops, so the list shows just what the bag's
  // own drop does.
  dropped.clear();
  bag->drop();
  EXPECT_EQ(dropped, (std::vector<int>{15, 16, 17, 18, 19, 20}));
  int seen = 0;
  bag->iterate(Value(fn([&](Value) { ++seen; })));
  EXPECT_EQ(seen, 0);
}

TEST(Externals, AddingAndDroppingManyHooksKeepsTheBagBounded) {
  // An owner that keeps remembering short-lived hooks (each dropped soon after it is added) while a
  // few stay: the dead ones must be forgotten along the way, not only when the owner drops.
  auto bag = rt::make<Externals>();
  int liveDrops = 0;
  size_t live = 0;
  for (int i = 0; i < 20000; ++i) {
    auto h = bag->add(ProxyHook::make(Value(fn([&liveDrops, i] { liveDrops += i % 100 == 0; }))));
    if (i % 100 == 0) {
      ++live;
    } else {
      h->drop();
    }
    // The bound follows the live hooks, not the total added: it is 2 * 1 + 8 = 10 after the first
    // hook and 2 * 200 + 8 = 408 at the end, after 20000 adds.
    ASSERT_LE(bag->size(), 2 * live + 8) << "after " << i + 1 << " hooks";
  }
  liveDrops = 0;
  bag->drop();
  EXPECT_EQ(liveDrops, static_cast<int>(live));
  EXPECT_EQ(bag->size(), 0u);
}

TEST(Externals, TheContainerIsReadableByNameAndNullWhileEmpty) {
  auto bag = rt::make<Externals>();
  const Value self(bag);
  EXPECT_TRUE(rt::getField(self, "_container").isNull());
  auto a = ProxyHook::make(Value(fn([] {})));
  auto b = ProxyHook::make(Value(fn([] {})));
  bag->add(a);
  bag->add(b);
  a->drop();  // forgotten only by the next add
  const Value container = rt::getField(self, "_container");
  ASSERT_TRUE(container.isList());
  EXPECT_EQ(container.list()->size(), 2u);
  EXPECT_EQ(container.list()->first().object(), a.get());
  EXPECT_EQ(container.list()->last().object(), b.get());
  bag->drop();
  EXPECT_TRUE(rt::getField(self, "_container").isNull());
}

}  // namespace
}  // namespace orv::closures

namespace orv::closures {
namespace {

TEST(ProxyHook, NativeListenersAndTheOnceFlag) {
  auto clip = rt::make<platform::MovieClip>();
  std::vector<std::string> seen;
  auto every = ProxyHook::native(clip, "ping", Value(rt::fn([&](Value e) { seen.push_back("every " + toString(Dynamo::get(e, "type"))); })));
  // The last argument makes the hook drop itself on its first event, which is why it reports
  // dropped without a call to drop().
  auto once = ProxyHook::native(clip, "ping", Value(rt::fn([&](Value) { seen.push_back("once"); })), true);
  platform::Event ping(platform::EventType::named("ping"));
  clip->dispatchEvent(ping);
  EXPECT_TRUE(once->dropped());
  clip->dispatchEvent(ping);
  every->drop();
  EXPECT_TRUE(every->dropped());
  clip->dispatchEvent(ping);
  // The first dispatch reaches both listeners in the order they were added, the second only the
  // lasting one, and the third none, since that hook was dropped before it.
  EXPECT_EQ(seen, (std::vector<std::string>{"every ping", "once", "every ping"}));

  // The same by name; a value that is no event dispatcher is an error.
  Value cls = ProxyHook::staticClass().value();
  seen.clear();
  Value byName = rt::callField(cls, "native", std::vector<Value>{Value(clip), Value("ping"),
                                                                Value(rt::fn([&](Value) { seen.push_back("named"); })),
                                                                Value(true)});
  clip->dispatchEvent(ping);
  clip->dispatchEvent(ping);
  EXPECT_EQ(seen, std::vector<std::string>{"named"});
  EXPECT_TRUE(toBool(rt::callField(byName, "dropped")));
  try {
    rt::callField(cls, "native", std::vector<Value>{Value(5), Value("ping"), Value(rt::fn([] {}))});
    // Reached only if the call returns normally; without it a missing error would let the test
    // pass.
    ADD_FAILURE() << "expected an error";
  } catch (const rt::Error& e) {
    EXPECT_EQ(e.text(), "Invalid event dispatcher: 5");
  }
}

}  // namespace
}  // namespace orv::closures
