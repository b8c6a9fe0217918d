#include "framework/closures/Lock.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "framework/closures/Pin.h"
#include "framework/closures/ProxyHook.h"
#include "framework/containers/Pool.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"

namespace orv::closures {
namespace {

using rt::fn;

TEST(Lock, RequestsWaitForEveryKindOfKey) {
  auto lock = rt::make<Lock>();
  int runs = 0;
  Value count = fn([&](Value l) {
    EXPECT_EQ(l.object(), lock.get());
    ++runs;
  });
  lock->request(count);  // free: runs at once
  EXPECT_EQ(runs, 1);

  lock->add();
  lock->request(count);
  EXPECT_EQ(lock->drop(), 1);
  EXPECT_EQ(runs, 2);

  Value token = rt::record({{"k", 1}});
  lock->add(token);
  EXPECT_FALSE(lock->locked());
  EXPECT_EQ(lock->keys(), 1);
  lock->request(count);
  EXPECT_EQ(runs, 2);
  lock->drop(token);
  EXPECT_EQ(runs, 3);

  auto persistent = lock->add(true);
  lock->add();
  lock->request(count);
  persistent->drop();
  EXPECT_EQ(runs, 3);
  lock->drop();
  EXPECT_EQ(runs, 4);
}

TEST(Lock, DropTrueReleasesEverythingSilently) {
  auto lock = rt::make<Lock>();
  auto persistent = lock->add(true);
  lock->add();
  lock->add(Value("unique"));
  int runs = 0;
  lock->request(Value(fn([&](Value) { ++runs; })));
  EXPECT_EQ(lock->drop(true), 1);
  EXPECT_TRUE(persistent->dropped());
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(lock->keys(), 0);
}

// The request that last waited on a lock waits again with the next function once it has run or
// been withdrawn, unless someone kept it: that one stays dropped, and nothing runs twice.
TEST(Lock, ARequestIsFilledAgainOnlyWhenNobodyElseHoldsIt) {
  auto lock = rt::make<Lock>();
  std::vector<std::string> ran;
  auto note = [&](const std::string& name) {
    return Value(fn([&ran, &lock, name](Value l) {
      EXPECT_EQ(l.object(), lock.get());
      ran.push_back(name);
    }));
  };
  lock->add();
  const DeferredRequest* first = lock->request(note("a")).get();
  lock->drop();
  lock->add();
  Ref<DeferredRequest> kept = lock->request(note("b"));
  EXPECT_EQ(kept.get(), first) << "it ran, and nobody kept it";
  lock->drop();
  EXPECT_TRUE(kept->dropped());

  lock->add();
  EXPECT_NE(lock->request(note("c")).get(), kept.get());
  lock->drop();
  EXPECT_TRUE(kept->dropped());

  // The same when it is kept weakly, as by a member that keeps its value weakly.
  lock->add();
  const rt::Weak<DeferredRequest> keptWeakly(lock->request(note("c2")).get());
  lock->drop();
  lock->add();
  EXPECT_NE(lock->request(note("c3")).get(), keptWeakly.get());
  if (DeferredRequest* r = keptWeakly.get()) EXPECT_TRUE(r->dropped());
  lock->drop();

  // A withdrawn request never runs; its record waits again once the lock has let go of it.
  lock->add();
  Ref<DeferredRequest> withdrawn = lock->request(note("d"));
  withdrawn->drop();
  const DeferredRequest* record = withdrawn.get();
  withdrawn = nullptr;
  EXPECT_EQ(lock->drop(), 0);
  lock->add();
  EXPECT_EQ(lock->request(note("e")).get(), record);
  EXPECT_NE(lock->request(note("f")).get(), record) << "e still waits";
  EXPECT_EQ(lock->drop(), 2);

  // One asked for while a request runs waits with a record of its own.
  lock->add();
  lock->request(Value(fn([&](Value) {
    ran.push_back("g");
    lock->add();
    lock->request(note("h"));
  })));
  lock->drop();
  lock->drop();

  // Forgotten requests are let go of, not kept for the next.
  lock->add();
  lock->request(note("i"));
  lock->dropRequests();
  lock->request(note("j"));
  EXPECT_EQ(lock->drop(), 1);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c", "c2", "c3", "e", "f", "g", "h", "j"}));
}

TEST(Requests, ConditionAnswersAndOrder) {
  Value ready;  // what the condition answers at the next update
  auto q = rt::make<Requests>(Value(fn([&](Value, Value arg) { return arg.isNull() ? Value() : ready; })));
  std::vector<std::string> ran;
  for (const char* item : {"a", "b", "c"}) q->request(item, Value(fn([&](Value v) { ran.push_back(toString(v)); })));
  ready = true;
  EXPECT_EQ(q->update(1), 3);
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "b", "c"}));  // in the order they were made

  auto atOnce = rt::make<Requests>(Value(fn([](Value, Value) { return true; })));
  bool called = false;
  EXPECT_EQ(atOnce->request("x", Value(fn([&](Value) { called = true; }))), nullptr);
  EXPECT_TRUE(called);
}

TEST(Requests, AnObjectAnswerWaitsForTheNextUpdate) {
  Value loaded = rt::record({{"bitmap", 1}});
  auto q = rt::make<Requests>(Value(fn([&](Value, Value) { return loaded; })));
  Value got;
  auto hook = q->request("img", Value(fn([&](Value v) { got = v; })));
  ASSERT_TRUE(hook);
  EXPECT_TRUE(got.isNull());
  q->update();
  EXPECT_TRUE(got.same(loaded));
  EXPECT_TRUE(hook->dropped());
}

TEST(Requests, FalseDiscardsDropFiltersAndRestLists) {
  Value answer;
  auto q = rt::make<Requests>(Value(fn([&](Value, Value) { return answer; })));
  Value noop = fn([](Value) {});
  auto discarded = q->request("a", noop);
  q->request("b", noop);
  q->request("c", noop);
  q->drop(Value("b"));
  EXPECT_EQ(toString(q->rest()), "{c, a}");
  answer = false;
  q->update();
  EXPECT_FALSE(discarded->dropped());
  EXPECT_TRUE(q->empty());
}

TEST(Requests, DropWithAnItemKeepsTheOthersInTheOrderTheyWereMade) {
  Value answer;
  auto q = rt::make<Requests>(Value(fn([&](Value, Value) { return answer; })));
  std::vector<std::string> ran;
  Value record = fn([&](Value v) { ran.push_back(toString(v)); });
  std::vector<Ref<DeferredRequest>> hooks;
  for (const char* item : {"a", "b", "c", "b", "d"}) hooks.push_back(q->request(item, record));
  q->drop(Value("b"));
  EXPECT_TRUE(hooks[1]->dropped() && hooks[3]->dropped());
  EXPECT_EQ(toString(q->rest()), "{d, c, a}");  // last made first, as always
  answer = true;
  EXPECT_EQ(q->update(), 3);
  // A withdrawal does not turn the waiters' order around.
  EXPECT_EQ(ran, (std::vector<std::string>{"a", "c", "d"}));
}

TEST(Requests, AnAnswerIsJudgedByItsNumericValueAndAnyOtherNumberIsDeliveredInsteadOfTheItem) {
  Value answer;
  auto q = rt::make<Requests>(Value(fn([&answer](Value, Value) { return answer; })));
  const struct {
    Value answer;
    const char* delivered;  // at once, or null when the request waits
  } cases[] = {
      {Value(), nullptr}, {false, nullptr}, {0, nullptr}, {"zero", nullptr}, {rt::record({{"v", 1}}), nullptr},
      {true, "item"},     {1, "item"},      {1.0, "item"}, {"1", "item"},
      {5, "5"},           {-2, "-2"},       {0.5, "0.5"},  {"3 apples", "3 apples"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.answer));
    answer = c.answer;
    std::vector<std::string> got;
    auto hook = q->request("item", Value(fn([&got](Value v) { got.push_back(toString(v)); })));
    if (c.delivered) {
      EXPECT_EQ(hook, nullptr);
      EXPECT_EQ(got, std::vector<std::string>{c.delivered});
    } else {
      ASSERT_NE(hook, nullptr);
      EXPECT_TRUE(got.empty());
      hook->drop();
    }
  }
  // At an update any answer other than null and a Bool is delivered in place of the item.
  q->drop();
  answer = Value();
  std::vector<std::string> got;
  q->request("item", Value(fn([&got](Value v) { got.push_back(toString(v)); })));
  answer = 7;
  EXPECT_EQ(q->update(), 1);
  EXPECT_EQ(got, std::vector<std::string>{"7"});
}

TEST(Requests, ADroppedRequestIsHeldUntilTheNextUpdateDiscardsIt) {
  auto q = rt::make<Requests>(Value(fn([](Value, Value) { return Value(); })));
  EXPECT_TRUE(q->empty()) << "nothing ever queued";
  auto hook = q->request("a", Value(fn([](Value) {})));
  hook->drop();
  EXPECT_FALSE(q->empty()) << "still held, though dropped";
  EXPECT_EQ(toString(q->rest()), "{}");
  EXPECT_EQ(q->update(), 0);
  EXPECT_TRUE(q->empty());
}

// A condition changes the queue's list while an update walks it: the list someone read or wrote by
// name (keeping it strongly, or in a member that keeps its value weakly), or the queue itself
// through its members. The update asks every request that waited when it began, once, in order;
// the ready ones run with their answers; those still waiting stay queued, and a request put in
// meanwhile joins them after, each once and unasked.
TEST(Requests, AnUpdateSurvivesAConditionThatChangesTheListItWalks) {
  enum class Holder { Nobody, Strongly, Weakly };
  struct Walk {
    Requests& queue;
    rt::List* held;    // the list as someone read it by name and kept it
    Value weakHolder;  // a pool item whose "pool" keeps the list weakly, written by name
    // "a" to "d" as queued, held by the queue alone: a request taken out of its list may go.
    std::map<std::string, rt::Weak<DeferredRequest>> queued;
    Value extra;  // "e", made but never queued
    [[nodiscard]] Value request(const char* name) { return Value(queued[name].get()); }
    // The list as its holder reaches it now.
    [[nodiscard]] rt::List& list() const {
      return weakHolder.isNull() ? *held : *rt::getField(weakHolder, rt::Sym("pool")).as<rt::List>();
    }
  };
  auto listOf = [](std::initializer_list<Value> items) {
    auto l = rt::List::make();
    for (const Value& v : items) l->add(v);
    return l;
  };
  const struct {
    const char* what;
    std::function<void(Walk&)> change;
    bool onTheHeldList;
    const char* waiting;  // the items queued after the update, in order
    bool atEveryAsk = false;  // the change is made at every ask, not only at "b"'s
  } cases[] = {
      {"cleared", [](Walk& w) { w.list().clear(); }, true, "b d"},
      {"cleared at every ask", [](Walk& w) { w.list().clear(); }, true, "b d", true},
      {"shrunk", [](Walk& w) { w.list().items().pop_back(); }, true, "b d"},
      {"shrunk at the front", [](Walk& w) { w.list().pop(); }, true, "b d"},
      {"grown", [](Walk& w) { w.list().add(w.extra); }, true, "b d e"},
      {"grown by a new request at every ask",
       [](Walk& w) { w.list().add(Value(rt::make<DeferredRequest>(Value("f"), Value(fn([](Value) {}))))); }, true,
       "b d f f f f", true},
      {"grown by what is no request",
       [](Walk& w) {
         for (int i = 0; i < 100; ++i) w.list().push(Value(i));
         w.list().add(w.extra);
       },
       true, "b d e"},
      {"refilled",
       [](Walk& w) {
         w.list().clear();
         w.list().add(w.extra);
       },
       true, "b d e"},
      {"put back by name", [](Walk& w) { w.queue.setQueue(Ref<rt::List>(&w.list())); }, true, "b d"},
      {"replaced by name", [&](Walk& w) { w.queue.setQueue(listOf({w.extra})); }, false, "b d e"},
      {"given the waiting ones again by name",
       [&](Walk& w) { w.queue.setQueue(listOf({w.request("b"), w.request("d"), w.extra})); }, false, "b d e"},
      {"asked again for one still waiting",
       [](Walk& w) { w.queue.request(w.queued["d"].lock()); }, false, "b d"},
  };
  for (const auto& c : cases) {
    for (const Holder holder : {Holder::Nobody, Holder::Strongly, Holder::Weakly}) {
      if (c.onTheHeldList && holder == Holder::Nobody) continue;
      SCOPED_TRACE(std::string(c.what) + (holder == Holder::Strongly ? ", the list held"
                                          : holder == Holder::Weakly ? ", the list held weakly"
                                                                     : ", the list held by nobody"));
      auto q = rt::make<Requests>(Value());
      Walk walk{*q, nullptr, Value(), {}, Value(rt::make<DeferredRequest>(Value("e"), Value(fn([](Value) {}))))};
      std::map<std::string, int> asked;
      q->setCondition(Value(fn([&](Value item, Value arg) -> Value {
        if (arg.isNull()) return Value();  // everything waits when it is requested
        const std::string name = toString(item);
        ++asked[name];
        if (name == "b" || c.atEveryAsk) c.change(walk);
        if (name == "a") return true;
        if (name == "c") return 7;
        return Value();
      })));
      std::vector<std::string> ran;
      for (const char* item : {"a", "b", "c", "d"}) {
        walk.queued[item] =
            q->request(item, Value(fn([&ran, item](Value v) { ran.push_back(std::string(item) + "=" + toString(v)); })));
      }
      Ref<rt::List> list = holder == Holder::Strongly ? q->queue() : nullptr;
      walk.held = list.get();
      if (holder == Holder::Weakly) {
        walk.weakHolder = Value(rt::make<containers::FastPoolItem>(Value(), 0));
        rt::setField(walk.weakHolder, rt::Sym("pool"), Value(q->queue()));
      }
      EXPECT_EQ(q->update(1), 2);
      EXPECT_EQ(ran, (std::vector<std::string>{"a=a", "c=7"}));
      EXPECT_EQ(asked, (std::map<std::string, int>{{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}}));
      std::string waiting;
      for (const Ref<DeferredRequest>& r : q->queued())
        if (r && !r->dropped()) waiting += (waiting.empty() ? "" : " ") + toString(r->item);
      EXPECT_EQ(waiting, c.waiting);
    }
  }
}

TEST(Requests, ANullConditionIsABadCall) {
  auto q = rt::make<Requests>(Value());
  EXPECT_EQ(test::errorOf([&] { q->request("a", Value(fn([](Value) {}))); }), "Null function call");
  EXPECT_TRUE(q->empty());
}

// The counts written by name at the ends of their range: a count stays a count, and no arithmetic
// on it leaves its type.
TEST(Lock, KeysWrittenByNameStayACount) {
  constexpr int kMost = std::numeric_limits<int>::max();
  const struct {
    Value written;
    int keys;
  } cases[] = {{Value(kMost), kMost}, {Value(-1), 0}, {Value(std::numeric_limits<int>::min()), 0}, {Value(5), 5}};
  for (const auto& c : cases) {
    SCOPED_TRACE(toString(c.written));
    auto lock = rt::make<Lock>();
    rt::setField(Value(lock), rt::Sym("_keys"), c.written);
    EXPECT_EQ(rt::getField(Value(lock), rt::Sym("_keys")).intValue(), c.keys);
    EXPECT_EQ(lock->keys(), c.keys);
    EXPECT_EQ(lock->locked(), c.keys > 0);
  }

  auto lock = rt::make<Lock>();
  rt::setField(Value(lock), rt::Sym("_keys"), Value(kMost));
  EXPECT_EQ(test::errorOf([&] { lock->add(); }), "A lock holds at most 2147483647 anonymous keys");
  EXPECT_EQ(lock->anonymousKeys(), kMost) << "a refused key changes nothing";
  // Every kind of key on top of the most anonymous ones: the count stays at the most, and held.
  lock->add(Value("unique"));
  Ref<PersistentKey> persistent = lock->add(true);
  EXPECT_EQ(lock->keys(), kMost);
  EXPECT_TRUE(lock->locked());
  int ran = 0;
  lock->request(Value(fn([&](Value) { ++ran; })));
  lock->drop();
  EXPECT_EQ(lock->anonymousKeys(), kMost - 1);
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(lock->drop(true), 1) << "releasing everything frees it";
  EXPECT_EQ(ran, 1);
}

TEST(LockPin, ACountWrittenByNameStaysACount) {
  constexpr int kMost = std::numeric_limits<int>::max();
  int disposed = 0;
  auto pinOf = [&](const Value& count) {
    auto pin = LockPin::make(1, Value(fn([&](Value load) {
                               if (!load.isNull()) ++disposed;
                             })));
    rt::setField(Value(pin), rt::Sym("_count"), count);
    return pin;
  };
  // Below 0 is no count: read as none, so the next drop disposes of the load.
  for (const Value& negative : {Value(-1), Value(std::numeric_limits<int>::min())}) {
    SCOPED_TRACE(toString(negative));
    disposed = 0;
    auto pin = pinOf(negative);
    EXPECT_EQ(rt::getField(Value(pin), rt::Sym("_count")).intValue(), 0);
    pin->drop();
    EXPECT_TRUE(pin->dropped());
    EXPECT_EQ(disposed, 1);
  }

  disposed = 0;
  auto pin = pinOf(Value(kMost));
  EXPECT_EQ(pin->count(), kMost);
  EXPECT_EQ(test::errorOf([&] { pin->add(); }), "A pin counts at most 2147483647 users");
  EXPECT_EQ(pin->count(), kMost) << "a refused user changes nothing";
  pin->drop();
  EXPECT_EQ(pin->count(), kMost - 1);
  rt::setField(Value(pin), rt::Sym("_count"), Value(1));
  pin->drop();
  EXPECT_TRUE(pin->dropped());
  EXPECT_EQ(disposed, 1);
}

TEST(Pin, DisposesOnceAndLockPinCountsUsers) {
  int disposed = 0;
  Value routine = fn([&](Value load) {
    if (!load.isNull()) ++disposed;
  });
  auto pin = Pin::make(1, routine);
  pin->drop();
  pin->drop();
  EXPECT_EQ(disposed, 1);

  auto shared = LockPin::make(2, routine);
  shared->add();
  shared->add();
  shared->drop();
  EXPECT_FALSE(shared->dropped());
  shared->drop();
  EXPECT_TRUE(shared->dropped());
  shared->drop();
  shared->add();
  EXPECT_EQ(disposed, 2);
  EXPECT_EQ(shared->count(), 0);

  auto keep = Pin::make(3, false);
  keep->drop();
  EXPECT_TRUE(keep->dropped());

  auto hookLoad = ProxyHook::make(Value(fn([&] { ++disposed; })));
  Pin::make(Value(hookLoad))->drop();  // the default routine drops a hook
  EXPECT_EQ(disposed, 3);
  EXPECT_EQ(Pin::lookForLoad(Value(Pin::make(Value(Pin::make("bitmap"))))).str(), "bitmap");
}

}  // namespace
}  // namespace orv::closures
