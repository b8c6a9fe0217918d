/*
 * Checks how an event registry walks its listeners when they drop, add or emit during the walk
 * itself. The fixture registers listeners on "e" that log their name and then run an optional
 * action, so the log gives the order of calls and its length can be compared with what `emit`
 * returns. A table runs two emits per case, because a change made during the first may only show
 * in the second. The remaining tests cover null and throwing listeners and the "_listeners" field,
 * read and written through reflection.
 */
#include "framework/Events.h"

#include <gtest/gtest.h>

#include <map>

#include "framework/Dynamo.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv {
namespace {

using closures::HookRef;
using rt::fn;

/// A registry with named listeners that record their calls and can act on the registry.
struct Fixture {
  Ref<Events> events = rt::make<Events>();
  std::vector<std::string> calls;
  // Actions use this map both to reach another listener's handle and to tell whether "N" was
  // already added.
  std::map<std::string, HookRef> hooks;

  // The name is logged before the action runs, so a listener that throws or drops the registry
  // still counts as called. The closure holds `this`, so the fixture must outlive its emits.
  void add(const std::string& name, std::function<void()> action = {}, bool once = false) {
    hooks[name] = events->on("e", Value(fn([this, name, action](Value) {
                                 calls.push_back(name);
                                 if (action) action();
                               })),
                             once);
  }
};

TEST(Events, WalkSemantics) {
  struct Case {
    const char* name;
    std::function<void(Fixture&)> setup;
    // `first` also gives the expected return value of the first emit; the log is cleared before
    // `second` is compared.
    std::vector<std::string> first, second;
  } cases[] = {
      {"registration order", [](Fixture& f) { f.add("A"), f.add("B"), f.add("C"); }, {"A", "B", "C"}, {"A", "B", "C"}},
      {"once runs once", [](Fixture& f) { f.add("A", {}, true), f.add("B"); }, {"A", "B"}, {"B"}},
      {"dropping the next listener skips it",
       [](Fixture& f) {
         // Runs in both emits, so the second one drops a hook that is already dropped.
         f.add("A", [&f] { f.hooks["B"]->drop(); });
         f.add("B");
         f.add("C");
       },
       {"A", "C"},
       {"A", "C"}},
      {"a listener added by a non-last listener runs in the same emit",
       [](Fixture& f) {
         f.add("A", [&f] {
           if (!f.hooks.count("N")) f.add("N");
         });
         f.add("B");
       },
       {"A", "B", "N"},
       {"A", "B", "N"}},
      {"a listener added by the last listener waits for the next emit",
       [](Fixture& f) {
         f.add("A");
         // B is last when it adds N, so the first emit returns 2 and N is heard from the second
         // on.
         f.add("B", [&f] {
           if (!f.hooks.count("N")) f.add("N");
         });
       },
       {"A", "B"},
       {"A", "B", "N"}},
      {"dropping the registry stops the emit",
       [](Fixture& f) {
         f.add("A", [&f] {
           // A has just logged itself, so the size is 1 and the registry is dropped before B's
           // turn.
           if (f.calls.size() == 1) f.events->drop();
         });
         f.add("B");
       },
       {"A"},
       {}},
      {"a listener that drops the registry and listens again is heard by the next emit",
       [](Fixture& f) {
         f.add("A", [&f] {
           // The drop removes A as well, so the second emit reaches N alone.
           if (f.hooks.count("N")) return;
           f.events->drop();
           f.add("N");
         });
       },
       {"A"},
       {"N"}},
      {"a once listener emitting its own event runs once",
       [](Fixture& f) { f.add("A", [&f] { f.events->emit("e", Value()); }, true); },
       {"A"},
       {}},
  };
  for (const auto& c : cases) {
    Fixture f;
    c.setup(f);
    int count = f.events->emit("e", Value());
    EXPECT_EQ(f.calls, c.first) << c.name;
    // A once listener has to be retired before its call: if the nested emit found A again, the log
    // would hold more than one "A".
    EXPECT_EQ(count, static_cast<int>(c.first.size())) << c.name;
    f.calls.clear();
    f.events->emit("e", Value());
    EXPECT_EQ(f.calls, c.second) << c.name << " (second emit)";
  }
}

TEST(Events, NothingListeningAndDroppedRegistrations) {
  Fixture f;
  EXPECT_EQ(f.events->emit("nobody", 1), 0);
  f.add("A");
  f.events->drop();
  EXPECT_TRUE(f.hooks["A"]->dropped());
  EXPECT_EQ(f.events->emit("e", 1), 0);
  // A null listener still yields a hook object, already dropped, so the result can be queried
  // without a null check.
  HookRef nullListener = f.events->on("e", Value());
  EXPECT_TRUE(nullListener->dropped());
  EXPECT_EQ(f.events->emit("e", 1), 0);
}

TEST(Events, AListenerErrorStopsTheEmitAndTheListIsStillUsable) {
  Fixture f;
  f.add("A", [] { throw rt::Error("boom"); }, true);
  f.add("B");
  EXPECT_THROW(f.events->emit("e", Value()), rt::Error);
  EXPECT_EQ(f.calls, std::vector<std::string>{"A"});
  f.calls.clear();
  // The throwing once listener is used up by its failed call, which leaves B as the single
  // listener counted.
  EXPECT_EQ(f.events->emit("e", Value()), 1);
  EXPECT_EQ(f.calls, std::vector<std::string>{"B"});
}

TEST(Events, TheListenersAreReadableByNameAsAMapOfLists) {
  Fixture f;
  const Value self(f.events);
  EXPECT_TRUE(rt::getField(self, "_listeners").isNull()) << "null before the first registration";
  f.add("A");
  f.add("B", {}, true);
  HookRef other = f.events->on("other", Value(fn([](Value) {})));
  f.hooks["A"]->drop();
  const Value listeners = rt::getField(self, "_listeners");
  ASSERT_TRUE(listeners.isHash());
  const Value e = Dynamo::get(listeners, "e");
  ASSERT_TRUE(e.isList());
  ASSERT_EQ(e.list()->size(), 1u) << "the dropped registration is not listed";
  // The list holds the hook objects themselves, so identity is compared.
  EXPECT_EQ(e.list()->first().object(), f.hooks["B"].get());
  EXPECT_TRUE(toBool(rt::getField(e.list()->first(), "once")));
  EXPECT_EQ(Dynamo::get(listeners, "other").list()->first().object(), other.get());
  f.events->drop();
  EXPECT_TRUE(rt::getField(self, "_listeners").isNull());
}

TEST(Events, EveryNameOfARegistryWrittenWholeIsHeardAndADropSilencesThemUntilListenedToAgain) {
  // Many names, so that any two share whatever the registry keeps to pass over unheard names fast.
  std::vector<std::string> names;
  for (int i = 0; i < 200; ++i) names.push_back("name" + std::to_string(i));
  auto source = rt::make<Events>();
  int heard = 0;
  // Even indexes only: 100 of the 200 names get a listener.
  for (size_t i = 0; i < names.size(); i += 2) source->on(Sym(names[i]), Value(fn([&heard](Value) { ++heard; })));
  auto copy = rt::make<Events>();
  // This write bypasses `on`, so the copy has to learn which names are heard from the map alone.
  // The functions are shared, so emits on the copy raise the same `heard`.
  rt::setField(Value(copy), "_listeners", rt::getField(Value(source), "_listeners"));
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    const bool listened = i % 2 == 0;
    EXPECT_EQ(copy->hasListeners(Sym(names[i])), listened);
    EXPECT_EQ(copy->emit(Sym(names[i]), Value()), listened ? 1 : 0);
  }
  EXPECT_EQ(heard, 100);
  copy->drop();
  EXPECT_EQ(copy->emit(Sym(names[0]), Value()), 0);
  EXPECT_FALSE(copy->hasListeners(Sym(names[0])));
  // An odd name, unheard until now, shows that a dropped registry accepts registrations again;
  // `heard` goes from 100 to 101.
  copy->on(Sym(names[1]), Value(fn([&heard](Value) { ++heard; })));
  EXPECT_EQ(copy->emit(Sym(names[1]), Value()), 1);
  EXPECT_EQ(heard, 101);
}

}  // namespace
}  // namespace orv
