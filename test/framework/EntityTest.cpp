#include "framework/Entity.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/closures/ProxyHook.h"
#include "framework/Dynamo.h"
#include "framework/Machine.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"
#include "support/FrameworkTest.h"
#include "support/TraceCapture.h"

namespace orv {
namespace {

using containers::Collection;
using containers::CUpdate;
using rt::array;
using rt::fn;
using rt::record;

/// A small entity class with a member of each kind and a children collection.
class Node : public Entity {
  ORV_CLASS(Node, Entity)

 public:
  void construct(const Value& params) override {
    children = Collection::make(record(
        {{"owner", Value(this)}, {"category", "children"}, {"itemOwnerKey", "parent"}, {"itemIdKey", "name"}}));
    Entity::construct(params);
  }
  void ping(Value v) { pings.push_back(v); }

  Ref<Collection> children;
  Weak<Entity> parent;
  Value name;
  Value cfg;
  double hp = 0;
  std::vector<Value> pings;
};

ORV_DEFINE_CLASS(Node, "test.Node") {
  c.field("children", &Node::children)
      .field("parent", &Node::parent)
      .field("name", &Node::name)
      .field("cfg", &Node::cfg)
      .field("hp", &Node::hp)
      .property("total", [](Node& n) { return n.hp * 2; })
      .property("settings", [](Node& n) { return n.cfg; })
      .method("ping", &Node::ping);
}

Ref<Node> node(const Value& params = Value()) { return Entity::create<Node>(params); }

/// Records every value an entity emits for a key.
struct Log {
  std::vector<std::string> items;
  Value listener(const std::string& tag = "") {
    return Value(fn([this, tag](Value v) { items.push_back(tag + toString(v)); }));
  }
};

/// Runs `scenario` twice and answers how many objects the second run left alive: the first makes
/// what is made once for the process (interned keys, the context).
int64_t leftAliveBy(const std::function<void()>& scenario) {
  scenario();
  const int64_t before = rt::Object::liveCount();
  scenario();
  return rt::Object::liveCount() - before;
}

class EntityTest : public test::FrameworkTest {};

// ---- The write pipeline

TEST_F(EntityTest, EveryWriteEmitsAndMembersStoreThroughTheirField) {
  auto e = node();
  Log log;
  e->on("hp", log.listener());
  e->call("hp", 5);
  e->call("hp", 5);
  EXPECT_EQ(e->hp, 5);
  EXPECT_EQ(log.items, (std::vector<std::string>{"5", "5"}));
  e->call("hp", Value());  // a null written to a number field stores 0
  EXPECT_EQ(e->hp, 0);
}

TEST_F(EntityTest, StrictKeysAreEventsAndNonStrictKeysAreKept) {
  struct Case {
    bool strict;
    const char* expect;
  } cases[] = {{true, "null"}, {false, "7"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.strict ? "strict" : "not strict");
    auto e = node(record({{"strict", c.strict}}));
    Log log;
    e->on("mood", log.listener());
    e->call("mood", 7);
    EXPECT_EQ(toString(e->lookup("mood")), c.expect);
    EXPECT_EQ(log.items.size(), 1u);
  }
}

TEST_F(EntityTest, AMethodNamedKeyCallsTheMethodAndReadingItCallsItWithNoArguments) {
  auto e = node();
  e->call("ping", 3);
  ASSERT_EQ(e->pings.size(), 1u);
  EXPECT_EQ(e->pings[0].intValue(), 3);
  EXPECT_EQ(e->lookup("get_nexus").object(), e.get());
  e->call("drop", Value());
  EXPECT_TRUE(e->isDropped());
}

TEST_F(EntityTest, ARecordWrittenToAMemberMergesAndTheEventCarriesTheRecordWritten) {
  Value original = record({{"a", 1}, {"b", 2}});
  auto e = node(record({{"cfg", original}}));
  Log log;
  e->on("cfg", log.listener());
  Value patch = record({{"b", 3}});
  e->call("cfg", patch);
  EXPECT_TRUE(e->cfg.same(original));
  EXPECT_EQ(toString(e->cfg), "{a: 1, b: 3}");
  EXPECT_EQ(log.items, std::vector<std::string>{"{b: 3}"});
}

TEST_F(EntityTest, AReadOnlyMemberNeedingAStoreIsRefusedAsByNameAndNothingIsAnnounced) {
  auto trait = node();
  auto e = node(record({{"cfg", record({{"a", 1}})}, {"traits", array({Value(trait)})}}));
  Log log, told;
  e->on("total", log.listener());
  trait->on("total", told.listener());
  struct Case {
    const char* how;
    std::function<void()> write;
  } cases[] = {
      {"call", [&] { e->call("total", 3); }},
      {"apply", [&] { e->apply(record({{"total", 3}})); }},
      {"commit", [&] { e->commit(record({{"total", 3}})); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    EXPECT_EQ(test::errorOf(c.write), "Read-only member total");
  }
  EXPECT_TRUE(log.items.empty());
  EXPECT_TRUE(told.items.empty());
  // A record merged into the object such a member reads needs no store: that write goes through.
  e->on("settings", log.listener());
  e->call("settings", record({{"b", 2}}));
  EXPECT_EQ(toString(e->cfg), "{a: 1, b: 2}");
  EXPECT_EQ(log.items, std::vector<std::string>{"{b: 2}"});
}

TEST_F(EntityTest, GuardAndTraitVerdicts) {
  auto constrainTo = [](Value v, const char* reason) {
    return Value(fn([v, reason](Value) { return GResult::Constrained(v, reason); }));
  };
  auto traitAnswering = [](Value guard) {
    return Value(Entity::create(record({{"guards", record({{"hp", guard}})}})));
  };
  Value valid = fn([](Value) { return GResult::Valid(); });
  Value invalid = Entity::invalidate("no");
  struct Case {
    const char* name;
    Value guard;
    std::vector<Value> traits;
    std::string verdict;
    double stored;
  } cases[] = {
      {"guard constrains, trait accepts", constrainTo(5, "r"), {traitAnswering(valid)}, "Constrained(5,r)", 5},
      {"two traits constrain", Value(), {traitAnswering(constrainTo(7, "r")), traitAnswering(constrainTo(8, "s"))},
       "Constrained(8,r)", 8},
      {"a trait vetoes", Value(), {traitAnswering(invalid)}, "Invalid(no)", 0},
      {"the guard vetoes before any trait", invalid, {traitAnswering(constrainTo(9, "t"))}, "Invalid(no)", 0},
      {"no guard, no trait", Value(), {}, "Valid", 1},
  };
  for (auto& c : cases) {
    auto params = rt::Dict::makeRecord();
    if (!c.guard.isNull()) params->set("guards", record({{"hp", c.guard}}));
    if (!c.traits.empty()) params->set("traits", Value(rt::Array::make(c.traits)));
    auto e = node(Value(params));
    Value verdict = e->call("hp", 1);
    EXPECT_EQ(toString(verdict), c.verdict) << c.name;
    EXPECT_EQ(e->hp, c.stored) << c.name;
  }
}

TEST_F(EntityTest, ATraitAfterAVetoIsNotConsulted) {
  int consulted = 0;
  Value counting = fn([&](Value) {
    ++consulted;
    return GResult::Valid();
  });
  auto veto = Entity::create(record({{"guards", record({{"hp", Entity::invalidate("x")}})}, {"traitName", "veto"}}));
  auto later = Entity::create(record({{"guards", record({{"hp", counting}})}, {"traitName", "later"}}));
  auto e = node(record({{"traits", array({Value(veto), Value(later)})}}));
  e->call("hp", 1);
  EXPECT_EQ(consulted, 0);
}

TEST_F(EntityTest, FreshOnlyRefusesRepeatsAndATestRecordsNothing) {
  auto e = node(record({{"guards", record({{"hp", Entity::freshOnly()}})}}));
  Log log;
  e->on("hp", log.listener());
  EXPECT_EQ(GResult::caseOf(e->call("hp", Value())), GResult::Case::Invalid);  // the memory starts null
  for (int v : {1, 1, 2, 1}) e->call("hp", v);
  EXPECT_EQ(log.items, (std::vector<std::string>{"1", "2", "1"}));
  EXPECT_EQ(GResult::caseOf(e->test("hp", 5)), GResult::Case::Valid);
  EXPECT_EQ(GResult::caseOf(e->call("hp", 5)), GResult::Case::Valid);
  EXPECT_EQ(toString(e->test("hp", 5)), "Invalid(freshOnly)");
}

TEST_F(EntityTest, TestChecksWithoutCommitting) {
  auto e = node(record({{"guards", record({{"hp", Value(fn([](Value v) {
                                                          return GResult::Constrained(v.floatValue() * 2, "double");
                                                        }))}})}}));
  Log log;
  e->on("hp", log.listener());
  EXPECT_EQ(toString(e->test("hp", 4)), "Constrained(8,double)");
  EXPECT_EQ(e->hp, 0);
  EXPECT_TRUE(log.items.empty());
  EXPECT_TRUE(e->test(Sym(), 1).isNull());
}

TEST_F(EntityTest, AGuardMustAnswerAVerdict) {
  auto e = node(record({{"guards", record({{"hp", Value(fn([](Value) { return 3; }))}})}}));
  EXPECT_THROW(e->call("hp", 1), rt::Error);
  auto lenient = node(record({{"guards", record({{"hp", Value(fn([](Value) {}))}})}}));
  EXPECT_EQ(GResult::caseOf(lenient->call("hp", 2)), GResult::Case::Valid);
  EXPECT_EQ(lenient->hp, 2);
}

TEST_F(EntityTest, CommitFollowsApplyOrder) {
  auto e = node(record({{"strict", false}, {"applyOrder", array({"y", "x"})}}));
  std::vector<std::string> order;
  for (const char* k : {"x", "y", "z"}) e->on(k, Value(fn([&order, k](Value) { order.push_back(k); })));
  e->commit(rt::hash({{"x", 1}, {"y", 2}, {"z", 3}}));
  EXPECT_EQ(order, (std::vector<std::string>{"y", "x", "z"}));
}

TEST_F(EntityTest, ConstructorDataPassesThroughGuardsTraitsAndListenersGivenWithIt) {
  Log log;
  auto doubler = Entity::create(record({{"guards", record({{"hp", Value(fn([](Value v) {
                                                                  return GResult::Constrained(v.floatValue() * 2, "d");
                                                                }))}})}}));
  auto e = node(record({{"hp", 4}, {"traits", array({Value(doubler)})}, {"on", record({{"hp", log.listener()}})}}));
  EXPECT_EQ(e->hp, 8);
  EXPECT_EQ(log.items, std::vector<std::string>{"8"});
  EXPECT_EQ(doubler->hub(), e.get());
}

// ---- Traits

TEST_F(EntityTest, ATraitWritesAndReadsThroughItsOwner) {
  auto trait = Entity::create();
  auto owner = node(record({{"traits", array({Value(trait)})}}));
  Log ownerLog, traitLog;
  owner->on("hp", ownerLog.listener());
  trait->on("hp", traitLog.listener());
  trait->call("hp", 9);
  EXPECT_EQ(owner->hp, 9);
  EXPECT_EQ(trait->lookup("hp").floatValue(), 9);
  EXPECT_EQ(ownerLog.items, std::vector<std::string>{"9"});
  EXPECT_EQ(traitLog.items, std::vector<std::string>{"9"});  // the trait hears its owner's commit
  EXPECT_EQ(trait->nexus(), owner.get());
}

TEST_F(EntityTest, AnOwnerAsksItsTraitsForKeysItLacks) {
  auto trait = node(record({{"name", "from-trait"}}));
  auto owner = Entity::create(record({{"traits", array({Value(trait)})}}));
  EXPECT_EQ(toString(owner->lookup("name")), "from-trait");
}

TEST_F(EntityTest, AttachingATraitIsAWriteOfTraitsWithAnAppendNotice) {
  auto owner = node(record({{"traits", array()}}));
  auto trait = Entity::create(record({{"traitName", "t1"}}));
  Log log;
  owner->on("traits", log.listener());
  owner->call("traits", CUpdate::Append(array({Value(trait)})));
  EXPECT_EQ(trait->hub(), owner.get());
  EXPECT_EQ(owner->traits()->lookup("t1").object(), trait.get());
  ASSERT_EQ(log.items.size(), 1u);
  EXPECT_EQ(log.items[0], "AppendRemove({" + toString(Value(trait)) + "},null)");
}

// ---- Dropping

TEST_F(EntityTest, DropTearsDownInOrderOnce) {
  auto trait = Entity::create();
  auto owner = node(record({{"traits", array({Value(trait)})}, {"hp", 3}}));
  std::vector<std::string> seen;
  owner->on("dropped", Value(fn([&](Value) { seen.push_back("owner:" + toString(owner->lookup("hp"))); })));
  trait->on("dropped", Value(fn([&](Value) { seen.push_back("trait"); })));
  owner->drop();
  owner->drop();
  // The owner's listener still reads its keys; each trait emits its own "dropped" after the owner's.
  EXPECT_EQ(seen, (std::vector<std::string>{"owner:3", "trait"}));
  EXPECT_TRUE(trait->isDropped());
  EXPECT_EQ(trait->hub(), nullptr);
  EXPECT_EQ(owner->traits(), nullptr);
}

TEST_F(EntityTest, DropReleasesRememberedHooksThatAreStillLive) {
  auto e = node();
  int drops = 0;
  auto live = closures::ProxyHook::make(Value(fn([&] { ++drops; })));
  auto gone = closures::ProxyHook::make(Value(fn([&] { ++drops; })));
  e->remember(live);
  e->remember(gone);
  gone->drop();
  EXPECT_EQ(drops, 1);
  e->drop();
  EXPECT_EQ(drops, 2);
  EXPECT_EQ(e->remember(nullptr), nullptr);
}

TEST_F(EntityTest, DroppingDuringAnEmitStopsTheRemainingListeners) {
  auto e = node();
  int later = 0;
  e->on("hp", Value(fn([&](Value) { e->drop(); })));
  e->on("hp", Value(fn([&](Value) { ++later; })));
  e->call("hp", 1);
  EXPECT_EQ(later, 0);
}

TEST_F(EntityTest, DroppingTheOwnerDuringATraitWalkStopsTheWalk) {
  // The first trait drops the owner from code the owner's walk over its traits runs; the walk must
  // stop there (the second trait, a witness, is not reached) without touching the freed list.
  Entity* owner = nullptr;
  std::vector<std::string> witnessed;
  auto dropOwner = [&] { owner->drop(); };
  Value dropOnCall = fn([&](Value) { dropOwner(); });
  Value dropAndAccept = fn([&](Value) {
    dropOwner();
    return GResult::Valid();
  });
  struct Case {
    const char* name;
    std::function<Value()> firstTrait;
    std::function<void(Entity&)> act;
    std::vector<std::string> witnessed;
  } cases[] = {
      {"a trait's listener while the owner commits",
       [&] { return Value(Entity::create(record({{"on", record({{"hp", dropOnCall}})}}))); },
       [](Entity& o) { o.call("hp", 1); }, {"guard"}},
      {"a trait's guard while the owner checks",
       [&] { return Value(Entity::create(record({{"guards", record({{"hp", dropAndAccept}})}}))); },
       [](Entity& o) { o.call("hp", 1); }, {}},
      {"a trait's member read while the owner looks a key up",
       [&] { return Value(node(record({{"cfg", Value(fn([&] { dropOwner(); }))}}))); },
       [](Entity& o) { EXPECT_TRUE(o.lookup("cfg").isNull()); }, {}},
      {"a machine trait's entry value heard by its listener",
       [&] {
         return Value(Entity::create<Machine>(record({{"states", record({{"a", Value()},
                                                                          {"b", record({{"apply", record({{"k", 1}})}})}})},
                                                      {"state", "a"},
                                                      {"on", record({{"k", dropOnCall}})}})));
       },
       [](Entity& o) { o.call("state", "b"); }, {}},
  };
  for (auto& c : cases) {
    witnessed.clear();
    auto witness = node(record({{"traitName", "witness"},
                                {"guards", record({{"hp", Value(fn([&](Value) {
                                                      witnessed.push_back("guard");
                                                      return GResult::Valid();
                                                    }))}})},
                                {"on", record({{"hp", Value(fn([&](Value) { witnessed.push_back("commit"); }))}})},
                                {"cfg", Value(fn([&] { witnessed.push_back("read"); }))}}));
    Value first = c.firstTrait();
    auto o = Entity::create(record({{"traits", array({first, Value(witness)})}}));
    owner = o.get();
    c.act(*o);
    EXPECT_TRUE(o->isDropped()) << c.name;
    EXPECT_TRUE(first.as<Entity>()->isDropped() && witness->isDropped()) << c.name;
    EXPECT_EQ(witnessed, c.witnessed) << c.name;
  }
}

TEST_F(EntityTest, ATraitRemovedDuringACommitNeverCostsAnotherTraitTheValue) {
  // `count` traits hear the owner's commit of "hp"; the one named by `remover` takes `removed` out of
  // the owner's traits from its listener. Every trait still attached at its turn hears the value once.
  // Ten traits are more than a walk keeps on the stack: the rest are kept apart and must be walked alike.
  auto all = [](int n, int skipped = -1) {
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i)
      if (i != skipped) names.push_back("t" + std::to_string(i));
    return names;
  };
  struct Case {
    const char* name;
    int count;
    int remover;
    int removed;
    std::vector<std::string> heard;
  } cases[] = {
      {"the first removes itself", 3, 0, 0, all(3)},
      {"the middle removes itself", 3, 1, 1, all(3)},
      {"the first removes the second", 3, 0, 1, {"t0", "t2"}},
      {"the last removes the first", 3, 2, 0, all(3)},
      {"of ten, the first removes the last", 10, 0, 9, all(10, 9)},
      {"of ten, the first removes the ninth", 10, 0, 8, all(10, 8)},
      {"of ten, the ninth removes itself", 10, 8, 8, all(10)},
      {"of ten, the ninth removes the tenth", 10, 8, 9, all(10, 9)},
  };
  for (const auto& c : cases) {
    std::vector<std::string> heard;
    Ref<Node> owner;
    std::vector<Ref<Entity>> traits;
    auto list = rt::Array::make();
    for (int i = 0; i < c.count; ++i) {
      traits.push_back(Entity::create(record({{"traitName", "t" + std::to_string(i)}})));
      list->push(Value(traits.back()));
    }
    for (int i = 0; i < c.count; ++i) {
      traits[i]->on("hp", Value(fn([&, i](Value) {
        heard.push_back("t" + std::to_string(i));
        if (i == c.remover) owner->call("traits", CUpdate::Remove(array({Value(traits[c.removed])})));
      })));
    }
    owner = node(record({{"traits", Value(list)}}));
    owner->call("hp", 4);
    EXPECT_EQ(heard, c.heard) << c.name;
    EXPECT_EQ(owner->hp, 4) << c.name;
  }
}

TEST_F(EntityTest, AReentrantDropDoesNothingAndDroppedIsAnnouncedOnce) {
  struct Case {
    const char* name;
    bool machine;
    bool pair;  // a's "dropped" drops b and b's drops a; otherwise a drops itself
  } cases[] = {{"two entities dropping each other", false, true},
               {"an entity dropping itself", false, false},
               {"a machine dropping itself", true, false}};
  for (const auto& c : cases) {
    auto make = [&] {
      return c.machine ? Ref<Entity>(Entity::create<Machine>(record({{"states", record({{"s", Value()}})}})))
                       : Ref<Entity>(Entity::create());
    };
    Ref<Entity> a = make();
    Ref<Entity> b = c.pair ? make() : a;
    int announced = 0;
    a->on("dropped", Value(fn([&](Value) {
            ++announced;
            b->drop();
          })));
    if (c.pair) {
      b->on("dropped", Value(fn([&](Value) {
              ++announced;
              a->drop();
            })));
    }
    a->drop();
    EXPECT_EQ(announced, c.pair ? 2 : 1) << c.name;
    EXPECT_TRUE(a->isDropped() && b->isDropped()) << c.name;
    EXPECT_TRUE(toBool(a->lookup("dropped"))) << c.name;
  }
}

TEST_F(EntityTest, AFailingDroppedListenerLeavesTheEntityUndropped) {
  auto e = node();
  bool fail = true;
  e->on("dropped", Value(fn([&](Value) {
          if (fail) throw rt::Error("no");
        })));
  EXPECT_THROW(e->drop(), rt::Error);
  EXPECT_FALSE(e->isDropped());
  fail = false;
  e->drop();
  EXPECT_TRUE(e->isDropped());
}

TEST_F(EntityTest, DebugTraceFormat) {
  test::TraceCapture capture;
  auto named = node(record({{"debug", true}, {"name", "hero"}}));
  named->debugTrace(array({"a", 1}));
  auto anonymous = Entity::create(record({{"debug", true}}));
  anonymous->on("click", Value(fn([](Value) {})));
  anonymous->call("click", 1);
  ASSERT_EQ(capture.lines.size(), 2u);
  EXPECT_EQ(capture.lines[0], "(test.Node hero) >a > 1");
  EXPECT_EQ(capture.lines[1], "(Entity )handles > click => 1");
}

// ---- Paths

TEST_F(EntityTest, APathListenerFollowsItsFirstKey) {
  auto root = node(record({{"strict", false}}));
  auto a = node(), b = node();
  Log log;
  root->call("a", Value(a));
  HookRef hook = root->on("a.hp", log.listener());
  a->call("hp", 1);
  root->call("a", Value(b));
  a->call("hp", 2);  // no longer followed
  b->call("hp", 3);
  EXPECT_EQ(log.items, (std::vector<std::string>{"1", "3"}));
  hook->drop();
  b->call("hp", 4);
  root->call("a", Value(a));
  a->call("hp", 5);
  EXPECT_EQ(log.items.size(), 2u);
}

TEST_F(EntityTest, OnlyTheLastOfTwoPendingWritesLands) {
  auto root = node(record({{"strict", false}}));
  Log rootLog;
  root->on("a.hp", rootLog.listener("listener:"));
  Value first = root->call("a.hp", 1);
  root->call("a.hp", 2);
  EXPECT_EQ(GResult::caseOf(first), GResult::Case::Valid);
  auto a = node();
  Log log;
  a->on("hp", log.listener());
  root->call("a", Value(a));
  EXPECT_EQ(a->hp, 2);
  EXPECT_EQ(log.items, std::vector<std::string>{"2"});
}

TEST_F(EntityTest, AWriteThroughAResolvedPathAnswersTheHoldersVerdict) {
  auto root = node(record({{"strict", false}}));
  auto a = node(record({{"guards", record({{"hp", Entity::invalidate("locked")}})}}));
  root->call("a", Value(a));
  Log rootLog;
  root->on("a.hp", rootLog.listener());
  EXPECT_EQ(toString(root->call("a.hp", 1)), "Invalid(locked)");
  EXPECT_EQ(a->hp, 0);
}

// A verdict the holder shares between writes is forwarded in one wrapper of its own, whichever
// shared verdicts came between; one made for a single write is forwarded alone and kept by nobody.
TEST_F(EntityTest, ASharedVerdictThroughAPathIsWrappedOnceAndAFreshOneIsKeptByNobody) {
  std::vector<Value> shared;
  for (const char* reason : {"a", "b", "c", "d", "e"}) shared.push_back(GResult::Invalid(Value(reason)));
  shared.push_back(GResult::Constrained(Value(10), Value("cap")));
  Value answer;  // what the holder's guard answers next
  auto holder = node(record({{"guards", record({{"hp", Value(fn([&](Value) {
                                                   return answer.isNull() ? GResult::Invalid(Value("fresh")) : answer;
                                                 }))}})}}));
  auto root = node(record({{"strict", false}, {"a", Value(holder)}}));
  for (int round = 0; round < 2; ++round) {
    for (const Value& v : shared) {
      SCOPED_TRACE(toString(v) + " round " + std::to_string(round));
      answer = v;
      const Value first = root->applySingleKey("a.hp", 1);
      EXPECT_TRUE(GResult::value(first).same(v));
      EXPECT_TRUE(root->applySingleKey("a.hp", 2).same(first));
      EXPECT_TRUE(root->call("a.hp", 3).same(v));
    }
  }
  EXPECT_EQ(holder->hp, 10);

  answer = Value();
  Value wrapped = root->applySingleKey("a.hp", 4);
  EXPECT_EQ(toString(GResult::value(wrapped)), "Invalid(fresh)");
  rt::Weak<rt::EnumValue> made(GResult::value(wrapped).enumValue());
  wrapped = Value();
  EXPECT_FALSE(made.get());
}

TEST_F(EntityTest, EveryKindOfPathAnswersTheHoldersVerdictAtOnceAndAWaitingOneLandsLater) {
  auto holder = node(record({{"guards", record({{"hp", Value(rt::fn([](Value v) {
                                                   if (v.intValue() < 0) return GResult::Invalid(Value("negative"));
                                                   if (v.intValue() > 10) return GResult::Constrained(Value(10), Value("cap"));
                                                   return GResult::Valid();
                                                 }))}})}}));
  auto root = node(record({{"strict", false}, {"a", Value(holder)}, {"box", record({{"inner", Value(holder)}})}}));
  const struct {
    const char* path;
    int value;
    const char* answer;
    double hp;
  } cases[] = {
      {"a.hp", 3, "Valid", 3},
      {"a.hp", 12, "Constrained(10,cap)", 10},
      {"a.hp", -1, "Invalid(negative)", 10},
      {"box.inner.hp", 4, "Valid", 4},
      {"box.inner.hp", 20, "Constrained(10,cap)", 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " = " + std::to_string(c.value));
    // Written twice: the second write walks the same cached path and answers the same.
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(toString(root->call(c.path, c.value)), c.answer);
      EXPECT_EQ(holder->hp, c.hp);
    }
  }
  // A path whose middle is not there yet waits for it; the entity that comes takes the write.
  EXPECT_EQ(toString(root->call("later.hp", 7)), "Valid");
  auto later = node();
  root->call("later", Value(later));
  EXPECT_EQ(later->hp, 7);
}

TEST_F(EntityTest, ContextPathsResolveFromAnyEntity) {
  Context::define("speed", 3);
  auto e = node();
  EXPECT_EQ(e->lookup("context.speed").intValue(), 3);
  EXPECT_EQ(e->lookup("context").object(), Context::get_bindings().get());
  auto menu = node();
  Context::define("menu", Value(menu));
  e->call("context.menu.hp", 12);
  EXPECT_EQ(menu->hp, 12);
}

TEST_F(EntityTest, APathIntoAPlainValueIsIgnored) {
  Value rec = record({{"b", 1}});
  auto root = node(record({{"strict", false}, {"a", rec}}));
  EXPECT_TRUE(root->lookup("a.b").isNull());
  root->call("a.b", 5);
  EXPECT_EQ(toString(rec), "{b: 1}");
}

TEST_F(EntityTest, LookForSeesTheCurrentValueThenEveryWrite) {
  auto e = node(record({{"hp", 3}}));
  Log log;
  e->lookFor("hp", log.listener());
  e->call("hp", 4);
  EXPECT_EQ(log.items, (std::vector<std::string>{"3", "4"}));
}

TEST_F(EntityTest, WiresCopyConditionAndReact) {
  auto e = node(record({{"strict", false}, {"src", 2}}));
  e->wire("copy", Value("src"));
  EXPECT_EQ(e->lookup("copy").intValue(), 2);
  e->call("src", 5);
  EXPECT_EQ(e->lookup("copy").intValue(), 5);

  e->wire("sum", rt::record({{"on", array({"x", "y"})}, {"pass", Value(fn([](Value args) {
                                                             return numericValue(Dynamo::get(args, "p0")) +
                                                                    numericValue(Dynamo::get(args, "p1"));
                                                           }))}}));
  e->call("x", 1);
  EXPECT_TRUE(e->lookup("sum").isNull());  // y holds nothing yet
  e->call("y", 2);
  EXPECT_EQ(e->lookup("sum").floatValue(), 3);
}

// ---- Lifetime

TEST_F(EntityTest, CreatingAndDroppingManyEntitiesLeavesNothingAlive) {
  auto root = node(record({{"strict", false}}));
  Context::define("hub", Value(root));
  auto scenario = [](bool dropIt) {
    auto trait = Entity::create();
    auto e = node(record({{"traits", array({Value(trait)})}, {"name", "n"}}));
    auto child = node(record({{"name", "c"}}));
    e->call("children", CUpdate::Append(array({Value(child)})));
    e->on("context.hub.hp", Value(fn([](Value) {})));
    e->lookFor("missing.key", Value(fn([](Value) {})));
    e->call("missing.other", 1);
    if (dropIt) e->drop();  // otherwise it is simply released
  };
  scenario(true);  // interns the keys once
  root->call("hp", 0);
  int64_t before = rt::Object::liveCount();
  for (int i = 0; i < 10000; ++i) scenario(i % 2 == 0);
  // Registrations dropped at the root are swept by its next emit.
  root->call("hp", 1);
  EXPECT_EQ(rt::Object::liveCount(), before);
  EXPECT_EQ(Entity::liveCount("test.Node"), 1);  // the root
  EXPECT_FALSE(root->events() && root->events()->hasListeners("hp"));
}

// ---- What leads back into itself

// Writes and events that lead back into themselves without end (wires that feed each other once
// the guard that stopped them is gone, a listener that announces its own event again) are refused
// with an error naming the class and the key, where they would overflow the stack; the entity works
// on afterwards and is freed.
TEST_F(EntityTest, AWriteOrEventThatLeadsBackIntoItselfWithoutEndIsRefusedAndTheEntityWorksOn) {
  const struct Case {
    const char* what;
    std::function<Ref<Node>()> make;
    std::function<void(Node&)> start;
  } cases[] = {
      {"two wires feeding each other",
       [] {
         return node(record({{"strict", false}, {"wires", record({{"a", "b"}, {"b", "a"}})}}));
       },
       [](Node& n) { n.call("a", 1); }},
      {"a wire from its own key",
       [] {
         return node(record({{"strict", false}, {"wires", record({{"hp", "hp"}})}}));
       },
       [](Node& n) { n.call("hp", 1); }},
      {"a listener writing its key again",
       [] {
         auto n = node();
         n->on("hp", Value(fn([w = Weak<Node>(n)](Value v) {
                 if (Node* m = w.get()) m->call("hp", Value(v.floatValue() + 1));
               })));
         return n;
       },
       [](Node& n) { n.call("hp", 1); }},
      {"a listener announcing its event again",
       [] {
         auto n = node();
         n->on("ping", Value(fn([w = Weak<Node>(n)](Value v) {
                 if (Node* m = w.get()) m->emit(Sym("ping"), v);
               })));
         return n;
       },
       [](Node& n) { n.emit(Sym("ping"), Value(1)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto scenario = [&] {
      Ref<Node> n = c.make();
      const std::string error = test::errorOf([&] { c.start(*n); });
      EXPECT_NE(error.find("test.Node"), std::string::npos) << error;
      EXPECT_NE(error.find("within itself"), std::string::npos) << error;
      // Nothing was left half done: the entity takes writes and drops as before.
      n->call("name", "after");
      EXPECT_EQ(toString(n->lookup("name")), "after");
      n->drop();
    };
    EXPECT_EQ(leftAliveBy(scenario), 0);
  }
}

// The limit leaves room far past the game's deepest nesting (about 60): a chain of 200 entities,
// each following the one before, passes a write from one end to the other.
TEST_F(EntityTest, ALongChainOfFollowersIsNoCycle) {
  std::vector<Ref<Node>> chain;
  for (int i = 0; i < 200; ++i) {
    auto n = node();
    if (i > 0)
      chain.back()->on("hp", Value(fn([w = Weak<Node>(n)](Value v) {
                         if (Node* m = w.get()) m->call("hp", v);
                       })));
    chain.push_back(n);
  }
  EXPECT_EQ(test::errorOf([&] { chain.front()->call("hp", 5); }), "");
  EXPECT_EQ(chain.back()->hp, 5);
}

// A member holds nothing that belongs to another object: a trait list that held its owner's own
// trait would tie the two together and lead every write round the trait without end.
TEST_F(EntityTest, AnotherEntitysCollectionIsRefusedAsAMember) {
  auto trait = Entity::create();
  auto owner = node(record({{"traits", array({Value(trait)})}}));
  for (const char* member : {"traits", "children"}) {
    SCOPED_TRACE(member);
    const Value other = rt::getField(Value(owner), Sym(member));
    const std::string error = test::errorOf([&] { rt::setField(Value(trait), Sym("traits"), other); });
    EXPECT_NE(error.find("Entity.traits cannot hold"), std::string::npos) << error;
    EXPECT_NE(error.find("of another object (test.Node)"), std::string::npos) << error;
    EXPECT_EQ(trait->traits(), nullptr);
  }
  // Its own, or one nobody owns, it takes.
  const Value own = rt::getField(Value(owner), Sym("children"));
  EXPECT_EQ(test::errorOf([&] { rt::setField(Value(owner), Sym("children"), own); }), "");
  const Value free = Value(Collection::make(record({{"category", "traits"}})));
  EXPECT_EQ(test::errorOf([&] { rt::setField(Value(trait), Sym("traits"), free); }), "");
  owner->call("hp", 1);
  EXPECT_EQ(owner->hp, 1);
}

// Writes, reads and `nexus` follow the hubs to the outermost owner, so a hub that leads back to its
// entity is refused, by name as through the pipeline; the chain stays as it was. (Found by the
// members' fuzz target: an entity whose hub was its own "nexus".)
TEST_F(EntityTest, AHubThatLeadsBackToItsEntityIsRefused) {
  auto a = node(), b = node(), c = node();
  rt::setField(Value(b), Sym("hub"), Value(a));
  c->call("hub", Value(b));
  ASSERT_EQ(c->nexus(), a.get());
  for (const Value& loop : {Value(a), Value(b), Value(c)}) {
    SCOPED_TRACE(loop.as<Node>() == a.get() ? "a" : loop.as<Node>() == b.get() ? "b" : "c");
    EXPECT_NE(test::errorOf([&] { rt::setField(Value(a), Sym("hub"), loop); }).find("its hubs lead back"),
              std::string::npos);
    EXPECT_NE(test::errorOf([&] { a->call("hub", loop); }).find("test.Node.hub cannot hold test.Node"),
              std::string::npos);
    EXPECT_EQ(a->hub(), nullptr);
  }
  EXPECT_EQ(c->nexus(), a.get());
  c->call("hp", 3);
  EXPECT_EQ(a->hp, 3) << "a write still goes to the outermost owner";
  rt::setField(Value(b), Sym("hub"), Value());
  EXPECT_EQ(c->nexus(), b.get());
}

/// The trait names in an entity's trait list, in order.
std::string traitNames(const Entity& e) {
  std::string out;
  if (e.traits()) e.traits()->forEachItem([&](const Value& t) { out += toString(t.as<Entity>()->traitName()) + " "; });
  return out;
}

// An entity is not its own trait, nor a trait of one of its traits: writes and reads walk the traits,
// and would walk that loop for ever. The refused update, an append or a whole list, changes no trait
// list and no hub, also for an item another owner held. (Found by the members' fuzz target: an
// entity given a trait list holding itself was kept in it, and its next read overflowed the stack.)
// A trait with traits of its own is freed with its owner: joining the owner once read the trait's
// own owner through its traits, took it out of its own trait list by name and so held it for ever.
TEST_F(EntityTest, ATraitThatWouldCloseALoopIsRefusedAndNothingMoves) {
  const struct Update {
    const char* what;
    std::function<Value(const Value&)> of;
  } updates[] = {
      {"appended", [](const Value& item) { return CUpdate::Append(array({item})); }},
      {"in a whole list",
       [](const Value& item) {
         return array({Value(Entity::create(record({{"traitName", "new"}}))), item});
       }},
  };
  for (const Update& u : updates) {
    SCOPED_TRACE(u.what);
    auto scenario = [&] {
      // previous > x > inner > deepest, each the trait of the one before. (A write of "hub" reaches
      // the traits too, so all three forward to previous.)
      auto x = node(record({{"traitName", "x"}, {"traits", array()}}));
      auto inner = Entity::create(record({{"traitName", "inner"}, {"traits", array()}}));
      auto deepest = Entity::create(record({{"traitName", "deepest"}, {"traits", array()}}));
      inner->call("traits", CUpdate::Append(array({Value(deepest)})));
      x->call("traits", CUpdate::Append(array({Value(inner)})));
      auto previous = node(record({{"traitName", "previous"}, {"traits", array()}}));
      previous->call("traits", CUpdate::Append(array({Value(x)})));
      const std::vector<Entity*> all{previous.get(), x.get(), inner.get(), deepest.get()};
      auto snapshot = [&] {
        std::string out;
        for (Entity* e : all) {
          out += toString(e->traitName()) + ": " + traitNames(*e) + "hub ";
          out += e->hub() ? toString(e->hub()->traitName()) : std::string("none");
          out += "; ";
        }
        return out;
      };
      const std::string before = snapshot();
      const struct Target {
        const char* whose;
        std::function<void(const Value&)> take;
        Value item;
      } targets[] = {
          {"itself, to its own list through its pipeline", [&](const Value& up) { previous->call("traits", up); },
           Value(previous)},
          {"a trait, to its own list", [&](const Value& up) { x->traits()->apply(up); }, Value(x)},
          {"its trait's list", [&](const Value& up) { inner->traits()->apply(up); }, Value(x)},
          {"a deeper trait's list", [&](const Value& up) { deepest->traits()->apply(up); }, Value(x)},
          {"the owner, to a trait's list", [&](const Value& up) { deepest->traits()->apply(up); }, Value(previous)},
      };
      for (const Target& t : targets) {
        SCOPED_TRACE(t.whose);
        const std::string error = test::errorOf([&] { t.take(u.of(t.item)); });
        EXPECT_TRUE(error.find("its hubs lead back to this entity") != std::string::npos ||
                    error.find("cannot be a trait of") != std::string::npos)
            << error;
        EXPECT_EQ(snapshot(), before);
      }
      EXPECT_TRUE(previous->lookup("missing").isNull());
      previous->call("hp", 4);
      EXPECT_EQ(previous->hp, 4);
    };
    EXPECT_EQ(leftAliveBy(scenario), 0) << "a trait with traits of its own is freed with its owner";
  }
}

// Traits can still come to hold each other by a loose trait list written by name. A read, a quiet
// write or a member's write through them is refused at the nesting limit, where it overflowed the
// stack, and both work and are freed once the loop is broken.
TEST_F(EntityTest, TraitsThatHoldEachOtherAreRefusedOnReadsAndWritesNotOverflowed) {
  auto scenario = [] {
    auto a = node(record({{"traits", array()}})), b = node();
    a->call("traits", CUpdate::Append(array({Value(b)})));
    auto loose = Collection::make(record({{"category", "traits"}}));
    loose->appendItem(Value(a));
    rt::setField(Value(b), Sym("traits"), Value(loose));
    const struct Use {
      const char* what;
      std::function<void()> run;
    } uses[] = {
        {"a read", [&] { (void)a->lookup("missing"); }},
        {"a write no member takes", [&] { a->call("missing", 1); }},
        {"a member's write", [&] { a->call("hp", 1); }},
    };
    for (const Use& use : uses) {
      SCOPED_TRACE(use.what);
      const std::string error = test::errorOf(use.run);
      EXPECT_NE(error.find("test.Node: \""), std::string::npos) << error;
      EXPECT_NE(error.find("within itself more than 500 deep"), std::string::npos) << error;
    }
    loose->removeItem(Value(a));
    EXPECT_TRUE(a->lookup("missing").isNull());
    a->call("hp", 2);
    EXPECT_EQ(a->hp, 2);
  };
  EXPECT_EQ(leftAliveBy(scenario), 0);
}

// Values written as data may hold the data map itself (a member left out of "_instanceFields" is
// data, its own map among them); dropping or releasing the entity still frees it all.
TEST_F(EntityTest, ADataMapHoldingItselfIsFreedWithItsEntity) {
  for (bool dropIt : {true, false}) {
    SCOPED_TRACE(dropIt ? "dropped" : "released");
    auto scenario = [dropIt] {
      auto e = node(record({{"strict", false}, {"stored", 1}}));
      rt::setField(Value(e), Sym("_instanceFields"), array({"hp"}));
      e->call("_data", rt::getField(Value(e), Sym("_data")));
      EXPECT_TRUE(e->lookup("_data").isHash());
      if (dropIt) e->drop();
    };
    EXPECT_EQ(leftAliveBy(scenario), 0);
  }
}

// A data map a caller still holds is let go of by the entity, not emptied: that caller, or another
// entity given the map by name, reads it whole after the drop or the release.
TEST_F(EntityTest, ADataMapHeldElsewhereStaysWholeWhenItsEntityGoes) {
  for (bool dropIt : {true, false}) {
    SCOPED_TRACE(dropIt ? "dropped" : "released");
    auto keeper = node(record({{"strict", false}}));
    Value map;
    {
      auto e = node(record({{"strict", false}, {"stored", 1}}));
      map = rt::getField(Value(e), Sym("_data"));
      rt::setField(Value(keeper), Sym("_data"), map);
      if (dropIt) e->drop();
    }
    ASSERT_TRUE(map.isHash());
    EXPECT_EQ(toString(Dynamo::get(map, Sym("stored"))), "1");
    EXPECT_EQ(toString(keeper->lookup("stored")), "1");
  }
}

}  // namespace
}  // namespace orv
