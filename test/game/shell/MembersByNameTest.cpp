// The members that descriptions may write by name, written and read back through the class
// registry, class by class; where a write does more than store, its row shows what it does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/Events.h"
#include "framework/FrameRoutine.h"
#include "framework/closures/Async.h"
#include "framework/closures/Call.h"
#include "framework/closures/Externals.h"
#include "framework/closures/Lock.h"
#include "framework/closures/Pin.h"
#include "framework/closures/ProxyHook.h"
#include "framework/closures/Requests.h"
#include "framework/containers/CUpdate.h"
#include "framework/containers/Hierarchy.h"
#include "framework/containers/Pool.h"
#include "framework/display/Alignment.h"
#include "framework/display/FilterMode.h"
#include "framework/display/ui/Layer.h"
#include "game/Package.h"
#include "game/effects/DustCloud.h"
#include "game/effects/ZDust.h"
#include "game/interfaces/indicators/AltarIndicator.h"
#include "game/interfaces/indicators/ResourceIndicator.h"
#include "game/map/MapEdge.h"
#include "game/map/MapNode.h"
#include "game/mapItems/Altar.h"
#include "game/mapItems/BigItem.h"
#include "game/mapItems/Building.h"
#include "game/mapItems/BurningShips.h"
#include "game/mapItems/Camp.h"
#include "game/mapItems/Column.h"
#include "game/mapItems/Custom.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/FColossus.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/Lift.h"
#include "game/shell/MainCPP.h"
#include "game/workers/Job.h"
#include "game/workers/Worker.h"
#include "platform/display/MovieClip.h"
#include "platform/events/EventValue.h"
#include "platform/events/MouseEvent.h"
#include "platform/time/Timer.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "support/Errors.h"
#include "support/Headless.h"

namespace orv::game {
namespace {

using orv::test::errorOf;

/// Writes a member by name.
void set(const Value& holder, const char* member, const Value& v) { rt::setField(holder, Sym(member), v); }
/// Reads a member by name.
Value get(const Value& holder, const char* member) { return rt::getField(holder, Sym(member)); }

/// An instance made by its class path, as a description makes it.
Value made(const char* path, std::vector<Value> args = {}) {
  // Goes through the registry by class path. The arguments are taken by value because rt::Args
  // only gets a pointer and a length; the vector keeps them alive until create() returns.
  return Value(rt::Registry::instance().create(path, rt::Args(args.data(), args.size())));
}
/// A class's statics, reached through its class value.
Value statics(const char* path) { return rt::Registry::instance().findClass(path)->value(); }

Value list(std::initializer_list<Value> items) {
  auto l = rt::List::make();
  for (const Value& v : items) l->add(v);
  return Value(l);
}
// Keys are turned into symbols and set in the order given; readsBack compares entries by position,
// so that order matters.
Value hash(std::initializer_list<std::pair<const char*, Value>> entries) {
  auto h = rt::Dict::makeHash();
  for (const auto& [k, v] : entries) h->set(Sym(k), v);
  return Value(h);
}
Value entity() { return Value(Entity::create()); }
// Makes a new function on each call, for places that need something callable whose effect does not
// matter.
Value nothing() { return Value(rt::fn([] {})); }
/// A function that counts its calls in `count`.
Value counting(const std::shared_ptr<int>& count) {
  // The closure shares the count instead of referring to a local, so a holder may keep the
  // function after the row's lambda has returned.
  return Value(rt::fn([count] { ++*count; }));
}
/// A hook that counts its drops in `count`.
Value countingHook(const std::shared_ptr<int>& count) { return Value(closures::ProxyHook::make(counting(count))); }
std::shared_ptr<int> counter() { return std::make_shared<int>(0); }
/// An instance never given a description: the game's items are written on these, since what a row
/// shows is the member itself.
template <class T>
Value blank() {
  // Does not go through the registry; the test still checks that the result belongs to the class
  // path of its row.
  return Value(rt::make<T>());
}

/// Whether a member reads back what was written: the same value, or, for a member that builds its
/// list, map or record on each read, the same items under the same keys.
bool readsBack(const Value& read, const Value& written) {
  // Equality is tried first, which settles plain values and members that hand back the very
  // object. Only then are containers compared by content.
  if (dynEquals(read, written)) return true;
  if (read.isListLike() && written.isListLike()) {
    std::vector<Value> a = rt::itemsOf(read), b = rt::itemsOf(written);
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (!readsBack(a[i], b[i])) return false;
    return true;
  }
  // A hash matches only a hash and a record only a record. Entries are compared by position, so
  // the same keys in another order do not match: {a, b} against {b, a} fails at index 0.
  if ((read.isHash() && written.isHash()) || (read.isRecord() && written.isRecord())) {
    const auto& a = read.dict()->entries();
    const auto& b = written.dict()->entries();
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i].key != b[i].key || !readsBack(a[i].value, b[i].value)) return false;
    return true;
  }
  // Unequal plain values and mixed kinds, such as a record against a hash, end here.
  return false;
}

/// One member: the value written, and what the write does beyond storing it (when it does more).
struct Row {
  const char* member;
  // A function and not a value, so that the sample is made when its row is reached, after the
  // holder, and belongs to that row alone.
  std::function<Value()> sample;
  // Runs after the read-back check with the same holder and the same written value, so it may
  // overwrite the member or drop the holder. Left null, the row is a plain store and read.
  std::function<void(const Value& holder, const Value& written)> effect = nullptr;
};
/// The members of one class, each written on an instance of its own (or on the class's statics
/// when `make` is null).
struct ClassRows {
  const char* path;
  // With null the rows write to the class value itself, which outlives the row. Several such rows
  // therefore put the usual value back in their effect, for instance "." for PATH_DELIMITER.
  std::function<Value()> make;
  std::vector<Row> rows;
};

class MembersByNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // One program serves all rows of the test, and it registers the game package, which makes the
    // game's class paths known to the registry.
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    program->frames(1);
  }
  void TearDown() override { program.reset(); }

  /// The framework's classes whose descriptions let every member be written by name.
  std::vector<ClassRows> frameworkRows();
  /// The game's.
  std::vector<ClassRows> gameRows();

  std::unique_ptr<orv::test::Headless> program;
};

std::vector<ClassRows> MembersByNameTest::frameworkRows() {
  // Effects that play frames capture this reference, so the table must not be used after the
  // fixture's program is gone.
  auto& frames = *program;
  // Each entry gives a class path, a maker and its rows. A path can come twice, once for instances
  // and once with a null maker for statics, as "closures.Call", "containers.Hierarchy" and
  // "FrameRoutine" do.
  return {
      {"Entity",
       [] { return Value(Entity::create(rt::record({{"strict", false}}))); },
       {
           {"_externals", [] { return Value(rt::make<closures::Externals>()); }},
           {"m", [] { return Value(rt::make<EntityMark>()); }},
           {"context", entity},
           {"debug", [] { return Value(true); }},
           {"dropped", [] { return Value(true); }},
           {"hub", entity},
           {"traitName", [] { return Value("trait"); }},
           {"traits", [] { return Value(containers::Collection::make(rt::record({{"category", "traits"}}))); }},
           {"_instanceFields", [] { return Value(rt::array({"drop", "lookup"})); },
            [](const Value& holder, const Value&) {
              auto& e = *holder.as<Entity>();
              // "debug" left out is data now: this entity keeps it in its map, the field stays.
              e.call(ORV_SYM("debug"), Value(true));
              EXPECT_FALSE(e.debug());
              EXPECT_TRUE(e.lookup(ORV_SYM("debug")).boolValue());
              // The error names just the two undeclared members; "drop" is declared and does not
              // appear. The check comes before the store, as the next read still finds the old
              // list.
              EXPECT_EQ(errorOf([&] { set(holder, "_instanceFields", rt::array({"drop", "nope", "gone"})); }),
                        "Undeclared members nope, gone");
              EXPECT_TRUE(readsBack(get(holder, "_instanceFields"), rt::array({"drop", "lookup"})));
              set(holder, "_instanceFields", Value());
              // Null stands for the full list: the count read back equals the number of declared
              // members, and the same "debug" call that went into the map before now sets the
              // field.
              EXPECT_EQ(rt::itemsOf(get(holder, "_instanceFields")).size(), Entity::staticClass().memberNames().size());
              e.call(ORV_SYM("debug"), Value(true));
              EXPECT_TRUE(e.debug());
            }},
           {"_applyOrder", [] { return Value(rt::array({"y", "x"})); }},
           {"_strict", [] { return Value(true); }},
           {"_deferred", [] { return hash({}); }},
           {"_events", [] { return Value(rt::make<Events>()); }},
           {"_data", [] { return hash({{"a", 1}}); }},
           {"_guards", [] { return hash({{"a", Entity::invalidate("no")}}); }},
       }},
      {"Events",
       [] { return made("Events"); },
       {
           {"_listeners",
            [] {
              // The map is taken from a second Events object, so it holds a real listener wrapper;
              // a hand-made list with a number in it is what the effect shows to be refused.
              auto other = rt::make<Events>();
              other->on(ORV_SYM("ping"), nothing());
              return get(Value(other), "_listeners");
            },
            [](const Value& holder, const Value&) {
              auto& events = *holder.as<Events>();
              // emit() answers how many listeners it reached, so 1 shows that the written map is
              // in use and not only stored.
              EXPECT_EQ(events.emit(ORV_SYM("ping"), Value()), 1);
              EXPECT_FALSE(errorOf([&] { set(holder, "_listeners", hash({{"ping", list({5})}})); }).empty());
              EXPECT_EQ(events.emit(ORV_SYM("ping"), Value()), 1) << "a refused map changes nothing";
              set(holder, "_listeners", Value());
              // After null nobody listens, so the same event reaches 0 and the member itself reads
              // as null, not as an empty map.
              EXPECT_EQ(events.emit(ORV_SYM("ping"), Value()), 0);
              EXPECT_TRUE(get(holder, "_listeners").isNull());
            }},
       }},
      {"_Events.ListenerWrapper",
       [] { return Value(rt::make<Events>()->on(ORV_SYM("ping"), nothing())); },
       {{"closure", nothing}, {"once", [] { return Value(true); }}}},
      {"Wire", [] { return made("Wire", {Value("a")}); },
       {{"pass", [] { return Value("p1"); }}, {"on", [] { return Value("b"); }}}},
      {"Machine",
       [] { return made("Machine", {rt::record({{"states", rt::record({{"idle", Value()}})}})}); },
       {
           {"_transit", [] { return Value(3); }},
           {"_scratchpad", [] { return hash({}); }},
           {"_proxyListeners", [] { return hash({}); }},
           {"_stateApplyLock", [] { return made("closures.Lock"); }},
           {"master", [] { return Value(rt::record({{"owner", "a record"}})); },
            [](const Value& holder, const Value&) {
              // An entity master is held weakly, as an owner is.
              Value owner = entity();
              set(holder, "master", owner);
              // Read while the local still holds the entity; this shows that the null read
              // afterwards comes from the entity's end and not from a write that failed.
              EXPECT_TRUE(get(holder, "master").same(owner));
              // Gives up the last strong reference. The machine does not keep the entity alive, so
              // its master turns null.
              owner = Value();
              EXPECT_TRUE(get(holder, "master").isNull());
            }},
           {"state", [] { return Value("idle"); }},
           {"states", [] { return hash({{"idle", Value()}, {"busy", Value()}}); }},
       }},
      {"closures.Call", [] { return made("closures.Call", {nothing()}); }, {{"closure", nothing}}},
      {"closures.Call", nullptr, {{"_deferredBlocks", [] { return made("closures.Async", {Value()}); }}}},
      {"closures._Call.TimerToken",
       [] { return Value(closures::Call::delayed(nothing(), Value(10.0))); },
       {
           {"_dropClosure", [] { return nothing(); },
            [](const Value& holder, const Value&) {
              auto ran = counter();
              set(holder, "_dropClosure", counting(ran));
              // The count of 1 shows that drop() calls the closure that is stored at that moment,
              // once.
              holder.as<closures::IHook>()->drop();
              EXPECT_EQ(*ran, 1);
            }},
           {"timer", [] { return Value(platform::Timer::make(1000)); },
            [](const Value& holder, const Value&) {
              EXPECT_FALSE(holder.as<closures::IHook>()->dropped());
              set(holder, "timer", Value());
              // A token without a timer counts as dropped, so dropped() follows this member: false
              // with the timer written, true after null.
              EXPECT_TRUE(holder.as<closures::IHook>()->dropped());
            }},
       }},
      {"closures.Async",
       [] { return made("closures.Async", {Value()}); },
       {
           {"_hook", [] { return Value(FrameRoutine::make(Value(rt::fn([](double) {})))); },
            [&frames](const Value& holder, const Value& written) {
              auto& queue = *holder.as<closures::Async>();
              // The routine replaced is dropped: two never drive the batches side by side.
              Value fresh(FrameRoutine::make(Value(rt::fn([](double) {}))));
              set(holder, "_hook", fresh);
              EXPECT_TRUE(written.as<FrameRoutine>()->dropped());
              set(holder, "_hook", Value());
              // Null drops the current routine too, which leaves the queue with no driver until
              // the job added next.
              EXPECT_TRUE(fresh.as<FrameRoutine>()->dropped());
              auto ran = counter();
              queue.addJob(counting(ran));
              frames.frames(2);
              EXPECT_EQ(*ran, 1) << "the next job starts a routine of its own";
            }},
           {"toDo", [] { return Value(4); }},
           {"paused", [] { return Value(true); }},
           {"queue", [] { return list({}); },
            [&frames](const Value& holder, const Value& written) {
              auto& queue = *holder.as<closures::Async>();
              // The list itself: what the queue takes its jobs from.
              auto ran = counter();
              // The job goes straight into the written list, without the queue being told.
              written.list()->add(Value(closures::Call::make(counting(ran))));
              // A null job adds no entry: the list still has the one put in by hand, and within
              // two frames that one has run and left the list.
              queue.addJob(Value());
              EXPECT_TRUE(get(holder, "queue").same(written));
              EXPECT_EQ(written.list()->size(), 1U);
              frames.frames(2);
              EXPECT_EQ(*ran, 1);
              EXPECT_EQ(written.list()->size(), 0U);
            }},
       }},
      {"closures.ProxyHook",
       [] { return made("closures.ProxyHook", {nothing(), nothing()}); },
       {{"droppedProxy", nothing}, {"dropProxy", nothing}}},
      {"closures.Externals",
       [] { return made("closures.Externals"); },
       {
           {"_container", [] { return list({Value(closures::ProxyHook::make(nothing()))}); },
            [](const Value& holder, const Value&) {
              // One counter serves both hooks written in this effect, so its value tells which of
              // the writes led to a drop.
              auto dropped = counter();
              set(holder, "_container", list({countingHook(dropped)}));
              // A number is not a hook, so the write is refused and the counting hook stays in the
              // bag; the drop below still finds it and brings the count to 1.
              EXPECT_FALSE(errorOf([&] { set(holder, "_container", list({5})); }).empty());
              holder.as<closures::Externals>()->drop();
              EXPECT_EQ(*dropped, 1) << "the bag drops the hooks written into it";
              set(holder, "_container", list({countingHook(dropped)}));
              set(holder, "_container", Value());
              // The count stays at 1, so writing null let the second hook go without dropping it,
              // and the empty bag has nothing left to drop.
              holder.as<closures::Externals>()->drop();
              EXPECT_EQ(*dropped, 1) << "null empties the bag";
              EXPECT_TRUE(get(holder, "_container").isNull());
            }},
       }},
      {"closures.Pin", [] { return made("closures.Pin", {Value("load")}); },
       {{"_killRoutine", nothing}, {"load", [] { return Value("other"); }}}},
      {"closures.LockPin",
       [] { return made("closures.LockPin", {Value(closures::ProxyHook::make(nothing()))}); },
       {
           {"_count", [] { return Value(2); },
            [](const Value& holder, const Value&) {
              // The written count of 2 stands for two users: the first drop lowers it to 1 and the
              // pin holds, the second reaches 0 and the pin reads as dropped.
              auto& pin = *holder.as<closures::Pin>();
              pin.drop();
              EXPECT_FALSE(pin.dropped()) << "one of two users is left";
              pin.drop();
              EXPECT_TRUE(pin.dropped());
            }},
       }},
      {"closures._Lock.PersistentKey",
       [] { return Value(rt::make<closures::Lock>()->add(Value(true))); },
       {{"closure", nothing}}},
      {"closures.Lock",
       [] { return made("closures.Lock"); },
       {
           {"_requests", [] { return made("closures.Requests", {Value(rt::fn([](Value, Value) { return true; }))}); },
            [](const Value& holder, const Value&) {
              auto& lock = *holder.as<closures::Lock>();
              // A lock always has a queue: null gives it an empty one that waits for the lock.
              set(holder, "_requests", Value());
              EXPECT_NE(get(holder, "_requests").as<closures::Requests>(), nullptr);
              auto ran = counter();
              // Now a key is held, so the request is queued and its count stays 0; dropping that
              // key unlocks the lock and lets the request run. The queue created for null must ask
              // this very lock for that to work.
              lock.add();
              lock.request(counting(ran));
              EXPECT_EQ(*ran, 0);
              EXPECT_EQ(lock.drop(), 1);
              EXPECT_EQ(*ran, 1);
            }},
           {"_keys", [] { return Value(2); },
            [](const Value& holder, const Value&) {
              auto& lock = *holder.as<closures::Lock>();
              // The number alone locks: 2 keys were written without add() being called.
              EXPECT_TRUE(lock.locked());
              set(holder, "_keys", Value(-3));
              EXPECT_EQ(get(holder, "_keys").intValue(), 0) << "never below 0";
              EXPECT_FALSE(lock.locked());
            }},
           {"_uniqueKeys", [] { return list({Value("mine")}); },
            [](const Value& holder, const Value&) {
              auto& lock = *holder.as<closures::Lock>();
              // A written unique key counts as a key of the lock: one name gives keys() == 1, and
              // dropping by the same name brings it to 0.
              EXPECT_EQ(lock.keys(), 1);
              lock.drop(Value("mine"));
              EXPECT_EQ(lock.keys(), 0);
              EXPECT_TRUE(get(made("closures.Lock"), "_uniqueKeys").isNull()) << "null until the first key";
            }},
           {"_persistentKeys", [] { return list({Value(rt::make<closures::Lock>()->add(Value(true)))}); },
            [](const Value& holder, const Value&) {
              auto& lock = *holder.as<closures::Lock>();
              // The key in the list was made by another lock, yet it locks this one. drop(true)
              // removes it, and the emptied list reads as null again, as on a new lock.
              EXPECT_TRUE(lock.locked());
              lock.drop(Value(true));
              EXPECT_TRUE(get(holder, "_persistentKeys").isNull());
              Value fresh = made("closures.Lock");
              EXPECT_TRUE(get(fresh, "_persistentKeys").isNull()) << "null until the first key";
              fresh.as<closures::Lock>()->add(Value(true));
              EXPECT_EQ(rt::itemsOf(get(fresh, "_persistentKeys")).size(), 1U);
            }},
       }},
      {"closures.Requests",
       [] { return made("closures.Requests", {Value(rt::fn([](Value, Value) { return Value(); }))}); },
       {
           {"_condition", [] { return Value(rt::fn([](Value, Value) { return true; })); },
            [](const Value& holder, const Value&) {
              // The holder was made with a condition that answers null, which would keep the
              // request waiting. With the one that answers true, request() returns nullptr because
              // nothing is left waiting, and the callback has already run.
              auto ran = counter();
              EXPECT_EQ(holder.as<closures::Requests>()->request(Value("item"), counting(ran)), nullptr);
              EXPECT_EQ(*ran, 1) << "the condition written lets it through at once";
            }},
           {"_queue",
            [] {
              // The condition answers null, so request() hands back a waiting request instead of
              // nullptr. The sample list needs such an object as its item.
              Value waiting = made("closures.Requests", {Value(rt::fn([](Value, Value) { return Value(); }))});
              return list({Value(waiting.as<closures::Requests>()->request(Value("item"), nothing()))});
            },
            [](const Value& holder, const Value& written) {
              auto& requests = *holder.as<closures::Requests>();
              EXPECT_TRUE(get(made("closures.Requests", {nothing()}), "_queue").isNull())
                  << "null until the first request waits";
              // The live list: a request queued now is in it.
              requests.request(Value("second"), nothing());
              // The written list had one item; the second request was added to that very object,
              // which makes 2.
              EXPECT_EQ(written.list()->size(), 2U);
              EXPECT_TRUE(get(holder, "_queue").same(written));
              // An update replaces it with the list of those still waiting; the list read before
              // stays as it was.
              set(holder, "_condition", Value(rt::fn([](Value item, Value) {
                    return toString(item) == "item" ? Value(true) : Value();
                  })));
              // The new condition lets only "item" pass, and storing it released nothing yet:
              // update() lets that one through and answers 1, while "second" goes on waiting in a
              // new list.
              EXPECT_EQ(requests.update(), 1);
              EXPECT_EQ(rt::itemsOf(get(holder, "_queue")).size(), 1U);
              EXPECT_EQ(written.list()->size(), 2U);
            }},
       }},
      {"closures._Requests.DeferredRequest",
       [] {
         // With a condition that answers null, request() returns the waiting object that this row
         // writes to.
         Value waiting = made("closures.Requests", {Value(rt::fn([](Value, Value) { return Value(); }))});
         return Value(waiting.as<closures::Requests>()->request(Value("item"), nothing()));
       },
       {{"item", [] { return Value("other"); }}}},
      {"containers.Collection",
       [] { return made("containers.Collection", {rt::record({})}); },
       {
           {"_aliases", [] { return hash({{"a", Value(1)}}); }},
           {"_list", [] { return list({Value(1), Value(2)}); }},
           {"itemOwnerKey", [] { return Value("owner"); }},
           {"itemIdKey", [] { return Value("id"); }},
           {"category", [] { return Value("things"); }},
           {"owner", entity},
           {"rememberDropped", [] { return Value(false); }},
       }},
      {"containers.Hierarchy",
       [] { return made("containers.Hierarchy", {rt::array({containers::ContainerMode::Hash()})}); },
       {
           {"compact", [] { return Value(false); }},
           {"_container", [] { return hash({{"a", Value(1)}}); }},
           {"_layers", [] { return rt::array({containers::ContainerMode::Hash(), containers::ContainerMode::List()}); },
            [](const Value& holder, const Value& written) {
              // Checked as the constructor checks them; a wrong list leaves the levels as they were.
              EXPECT_EQ(errorOf([&] { set(holder, "_layers", rt::array({})); }), "There is no hierarchy defined");
              // Null is refused with the same text as an empty list, so a hierarchy has at least
              // one level.
              EXPECT_EQ(errorOf([&] { set(holder, "_layers", Value()); }), "There is no hierarchy defined");
              // [Hash, List] was accepted by the row, while the reverse is refused: a list level
              // may only come last.
              EXPECT_EQ(errorOf([&] {
                          set(holder, "_layers",
                              rt::array({containers::ContainerMode::List(), containers::ContainerMode::Hash()}));
                        }),
                        "List is for bottom of hierarchy only");
              EXPECT_TRUE(get(holder, "_layers").same(written));
              auto& tree = *holder.as<containers::Hierarchy>();
              set(holder, "_container", Value());
              // The container was cleared just before, so apply() starts from nothing. Of the two
              // levels the path names just the hash one, "event", and the 7 is put into a list
              // under that key.
              EXPECT_TRUE(tree.apply(rt::array({"event"}), Value(7)));
              EXPECT_EQ(tree.lookup(rt::array({"event"})).list()->first().intValue(), 7);
            }},
       }},
      {"containers.Hierarchy",
       nullptr,
       {
           {"MODE_ERROR", [] { return Value("wrong kind of key"); },
            [](const Value& holder, const Value&) {
              // The key 3 is a number while the only level is a hash, so apply() fails with the
              // text just written. The static is then put back, because later errors would carry
              // the sample text.
              auto tree = rt::make<containers::Hierarchy>(rt::array({containers::ContainerMode::Hash()}));
              EXPECT_EQ(errorOf([&] { tree->apply(rt::array({3}), Value(1)); }), "wrong kind of key");
              set(holder, "MODE_ERROR", Value("Container mode doesn't match key mode"));
            }},
           {"INVALID_KEY", [] { return Value("too deep"); },
            [](const Value& holder, const Value&) {
              // Two keys for a tree of one level go too deep, which makes lookup() raise the other
              // text.
              auto tree = rt::make<containers::Hierarchy>(rt::array({containers::ContainerMode::Hash()}));
              EXPECT_EQ(errorOf([&] { tree->lookup(rt::array({"a", "b"})); }), "too deep");
              set(holder, "INVALID_KEY", Value("Invalid key"));
            }},
       }},
      {"containers.Pool",
       [] { return made("containers.Pool", {Value(rt::fn([] { return Value(); }))}); },
       {
           {"_objects", [] { return list({}); }},
           {"_generator", [] { return Value(rt::fn([] { return Value("made"); })); },
            [](const Value& holder, const Value&) {
              auto& pool = *holder.as<containers::Pool>();
              // The pool was made with a generator that answers null, so "made" can only come from
              // the function written.
              EXPECT_EQ(toString(pool.allocate()), "made") << "a new object comes from the generator written";
              // A class becomes a generator that creates it by name, as in the constructor.
              set(holder, "_generator", statics("Events"));
              EXPECT_NE(pool.allocate().as<Events>(), nullptr);
            }},
       }},
      {"containers.FastPool",
       [] { return made("containers.FastPool", {statics("containers.FastPoolItem")}); },
       {{"_itemClass", [] { return statics("Events"); }},
        {"_objects", [] { return rt::array({1}); }},
        {"_first", [] { return Value(0); }}}},
      {"containers.FastPoolItem",
       [] { return made("containers.FastPoolItem", {made("containers.FastPool", {Value()}), Value(0)}); },
       {{"poolNext", [] { return Value(3); }},
        {"poolId", [] { return Value(4); }},
        {"pool", [] { return made("containers.FastPool", {Value()}); }}}},
      {"Dynamo", nullptr,
       {{"PATH_DELIMITER", [] { return Value("/"); },
         [](const Value& holder, const Value&) { set(holder, "PATH_DELIMITER", Value(".")); }}}},
      {"FrameRoutine",
       [] { return made("FrameRoutine", {Value(rt::fn([](double) {}))}); },
       {
           {"_routine", [] { return Value(rt::fn([](double) {})); },
            [&frames](const Value& holder, const Value&) {
              // Two counters tell the replaced function from its successor. The effect works on a
              // routine of its own, whose first function is the counting one.
              auto before = counter(), after = counter();
              Value routine = made("FrameRoutine", {Value(rt::fn([before](double) { ++*before; }))});
              set(routine, "_routine", Value(rt::fn([after](double) { ++*after; })));
              // Two frames are played after the swap, so 0 and 2 show that the old function gets
              // no step and the new one gets one per frame.
              frames.frames(2);
              EXPECT_EQ(*before, 0) << "the routine replaced no longer runs";
              EXPECT_EQ(*after, 2);
              set(routine, "_routine", Value());
              EXPECT_TRUE(routine.as<FrameRoutine>()->dropped()) << "null drops it";
              frames.frames(1);
              // A frame passes while the routine is dropped, and the count stays at 2.
              EXPECT_EQ(*after, 2);
              set(routine, "_routine", Value(rt::fn([after](double) { ++*after; })));
              frames.frames(1);
              EXPECT_EQ(*after, 3) << "a function registers it again";
              // The program goes on to play frames for later rows, so the routine is dropped here
              // and does not stay registered.
              routine.as<FrameRoutine>()->drop();
            }},
           {"paused", [] { return Value(true); }},
       }},
      {"FrameRoutine",
       nullptr,
       {
           {"DEFAULT_FRAME_DURATION", [] { return Value(0.05); }},
           {"_eventGenerator", [] { return Value(rt::make<platform::MovieClip>()); },
            [&frames](const Value& holder, const Value& written) {
              // The routines move to the clip written, which takes the old one's place.
              auto steps = counter();
              // Made while the written clip times the frames, so the steps counted later prove
              // that a running routine moves along with the change of clip.
              Ref<FrameRoutine> routine = FrameRoutine::make(Value(rt::fn([steps](double) { ++*steps; })));
              Value next(rt::make<platform::MovieClip>());
              set(holder, "_eventGenerator", next);
              // Shows both halves of the exchange: the new clip is on the program's stage, the old
              // one has no parent any more.
              EXPECT_EQ(next.as<platform::MovieClip>()->stage(), &frames.stage());
              EXPECT_EQ(written.as<platform::MovieClip>()->parent(), nullptr);
              EXPECT_FALSE(written.as<platform::MovieClip>()->hasListener(platform::events::enterFrame))
                  << "the clip left behind no longer times the frames";
              frames.frames(2);
              EXPECT_EQ(*steps, 2);
              // After the drop one more frame leaves the count at 2, and no routine of this row is
              // carried into the next.
              routine->drop();
              frames.frames(1);
              EXPECT_EQ(*steps, 2);
            }},
       }},
      {"MultiRoutine", [] { return made("MultiRoutine", {rt::array({})}); },
       {{"routines", [] { return rt::array({made("FrameRoutine", {Value()})}); }}}},
      {"Maths", nullptr,
       {{"toRAD", [] { return Value(0.5); },
         [](const Value& holder, const Value&) { set(holder, "toRAD", Value(0.017453292519943295)); }},
        {"toDEG", [] { return Value(2.5); },
         [](const Value& holder, const Value&) { set(holder, "toDEG", Value(57.29577951308232)); }}}},
      {"display.Filters",
       [] { return made("display.Filters", {Value()}); },
       {
           {"filterMode", [] { return display::FilterMode::Shadow(); }},
           {"shadowDistance", [] { return Value(10.0); }},
           {"shadowAngle", [] { return Value(90.0); }},
           {"filterStrength", [] { return Value(3); }},
           {"filterColor", [] { return Value(0xFF0000); }},
           {"filterAlpha", [] { return Value(0.5); }},
           {"knockout", [] { return Value(true); }},
           {"filterQuality", [] { return Value(2); }},
           {"blur", [] { return Value(rt::Point{2, 3}); }},
           {"brightness", [] { return Value(0.25); }},
       }},
      {"display.ui.Layer",
       nullptr,
       {
           {"_mouseMoveEvent",
            [] {
              // Only the type and the stage position are set; eventValue turns the event into a
              // Value, which is what a write by name takes.
              platform::MouseEvent move(platform::events::mouseMove);
              move.stageX = 12;
              move.stageY = 34;
              return platform::eventValue(move);
            },
            [](const Value& holder, const Value& written) {
              // A move waits for the next frame; null forgets it. Only a pointer move can wait:
              // anything else is refused and leaves the pending move as it was.
              EXPECT_TRUE(display::ui::Layer::movePending());
              // Wrong in three ways: a name that is not the move's, a record of another event
              // type, and a value that is neither name nor record.
              for (const Value& wrong : {Value("click"), Value(rt::record({{"type", "mouseDown"}})), Value(3)}) {
                EXPECT_EQ(errorOf([&] { set(holder, "_mouseMoveEvent", wrong); }),
                          "Invalid pending pointer move: " + toString(wrong));
              }
              // After the three refusals the move is still at 12, 34, compared by content because
              // a read may build a new value.
              EXPECT_TRUE(readsBack(get(holder, "_mouseMoveEvent"), written));
              set(holder, "_mouseMoveEvent", Value());
              EXPECT_FALSE(display::ui::Layer::movePending());
              EXPECT_TRUE(get(holder, "_mouseMoveEvent").isNull());
              set(holder, "_mouseMoveEvent", Value("mouseMove"));
              // The write that follows clears it again, so no move is left pending for frames
              // played by later rows.
              EXPECT_TRUE(display::ui::Layer::movePending()) << "the type's name alone is a move too";
              set(holder, "_mouseMoveEvent", Value());
            }},
       }},
      {"display.Clip", nullptr,
       {{"LAST", [] { return Value(-2); },
         [](const Value& holder, const Value&) { set(holder, "LAST", Value(-1)); }},
        {"DEFAULT", [] { return Value("idle"); },
         [](const Value& holder, const Value&) { set(holder, "DEFAULT", Value("default")); }}}},
  };
}

// The makers below are shared by several rows and run once per row, so two rows do not write the
// same object. Of the game's rows only the job's "params" has an effect; the others store and read
// back.
std::vector<ClassRows> MembersByNameTest::gameRows() {
  auto machine = [] { return made("Machine", {rt::record({{"states", rt::record({{"idle", Value()}})}})}); };
  auto hook = [] { return Value(closures::ProxyHook::make(nothing())); };
  auto routine = [] { return Value(FrameRoutine::make(Value(rt::fn([](double) {})))); };
  auto yes = [] { return Value(true); };
  auto no = [] { return Value(false); };
  auto text = [] { return Value("written"); };
  auto point = [] { return Value(rt::Point{3, 4}); };
  auto record = [] { return Value(rt::record({{"gold", 2}})); };
  // Both indicator classes at the end of the table take this one set of rows; each gets a copy,
  // run on holders of its own class.
  auto indicatorRows = std::vector<Row>{{"active", yes},
                                        {"tailPos", [] { return Value(10.0); }},
                                        {"headPos", [] { return Value(5.0); }},
                                        {"step", [] { return Value(90.0); }}};
  return {
      {"MainCPP", blank<MainCPP>, {{"path", [] { return Value("./elsewhere/"); }}, {"_ownResize", yes}}},
      {"tests.orvathil.MapNode",
       blank<MapNode>,
       {{"mapEdges", [] { return made("containers.Collection", {rt::record({})}); }},
        {"pos", point},
        {"index", [] { return Value(4); }},
        {"master", entity}}},
      {"tests.orvathil.MapEdge",
       blank<MapEdge>,
       {{"extra", [] { return Value(rt::record({{"visible", false}})); }},
        {"mapNodeB", [] { return Value(rt::make<MapNode>()); }},
        {"mapNodeA", [] { return Value(rt::make<MapNode>()); }},
        {"master", entity}}},
      {"graphs.Path", [] { return made("graphs.Path", {rt::array({})}); },
       {{"links", [] { return rt::array({made("graphs.PathLink", {entity(), entity()})}); }},
        {"cost", [] { return Value(2.5); }}}},
      {"graphs.PathLink", [] { return made("graphs.PathLink", {entity(), entity()}); },
       {{"edge", entity}, {"node", entity}}},
      {"graphs.PathLinkCell", [] { return made("graphs.PathLinkCell", {entity(), entity(), Value()}); },
       {{"edge", entity},
        {"node", entity},
        {"prev", [] { return made("graphs.PathLinkCell", {entity(), entity(), Value()}); }}}},
      {"tests.orvathil.Job",
       [] { return made("tests.orvathil.Job", {rt::record({})}); },
       {
           {"params",
            [] {
              auto refund = counter();
              // The row expects the whole record back, "note" and the text under "pos" included,
              // so a write must not fail on a "pos" that is no point and must not drop it.
              return Value(rt::record({{"onDrop", counting(refund)}, {"note", "kept"}, {"pos", "not a point"}}));
            },
            [](const Value& holder, const Value& written) {
              // The keys the job acts on still reach it.
              Value refund = Dynamo::get(written, ORV_SYM("onDrop"));
              set(holder, "params", rt::record({{"onDrop", refund}, {"tag", 1}}));
              EXPECT_EQ(Dynamo::get(get(holder, "params"), ORV_SYM("tag")).intValue(), 1);
              auto ran = counter();
              set(holder, "params", rt::record({{"onDrop", counting(ran)}}));
              // The last record written decides what drop() calls. Once dropped, the job has run
              // that function once and gives up its record, so "params" reads null.
              holder.as<closures::IHook>()->drop();
              EXPECT_EQ(*ran, 1);
              EXPECT_TRUE(get(holder, "params").isNull());
            }},
           {"worker", [] { return Value(rt::make<Worker>()); }},
       }},
      {"tests.orvathil.PickHook",
       [] { return made("tests.orvathil.PickHook", {entity(), nothing(), nothing()}); },
       {{"item", entity}, {"_clickRoutine", nothing}, {"_dropRoutine", nothing}}},
      {"tests.orvathil.Worker",
       blank<Worker>,
       {{"_soundHook", hook},
        {"_jobMark", hook},
        {"_actionHook", hook},
        {"running", yes},
        {"dust", [] { return Value(rt::make<effects::ZDust>()); }},
        {"single", [] { return rt::array({"build"}); }},
        {"slowdowns", [] { return Value(rt::record({{"default", 2}})); }},
        {"walkSpeed", [] { return Value(200.0); }},
        {"busy", yes},
        {"direction", [] { return Value("3"); }},
        {"mode", [] { return Value("run"); }},
        {"currentNode", [] { return Value(rt::make<MapNode>()); }},
        {"layer", [] { return Value("ground"); }},
        {"soundMode", [] { return Value("walk"); }},
        {"soundModes", [] { return Value(rt::record({{"walk", "step"}})); }}}},
      {"tests.orvathil.effects.ZDust",
       blank<effects::ZDust>,
       {{"cGen", [] { return Value(rt::fn([] { return Value(rt::Point{1, 1}); })); }},
        {"slowdown", [] { return Value(3.0); }},
        {"pivot", [] { return display::Alignment::Center(); }},
        {"mute", yes},
        {"paused", yes},
        {"frames", [] { return Value(rt::record({{"puff", "effects/dust"}})); }},
        {"frameSet", [] { return Value("puff"); }},
        {"delay", [] { return Value(0.5); }},
        {"startBoost", [] { return Value(2.0); }},
        {"duration", [] { return Value(3.0); }},
        {"rate", [] { return Value(20.0); }},
        {"zLayer", [] { return Value("ground"); }},
        {"pos", point},
        {"alpha", [] { return Value(0.5); }},
        {"visible", yes},
        {"name", [] { return Value("dust"); }}}},
      {"tests.orvathil.effects.DustCloud",
       blank<effects::DustCloud>,
       {{"zLayer", [] { return Value("ground"); }}, {"master", [] { return blank<effects::ZDust>(); }}}},
      {"tests.orvathil.mapItems.Building",
       blank<mapItems::Building>,
       {{"core", machine},
        {"nextCoreState", [] { return Value("upgrade"); }},
        {"production", record},
        {"boostMultiplier", [] { return Value(2); }},
        {"upgradeLevel", [] { return Value(1); }},
        {"maxUpgradeLevel", [] { return Value(3); }}}},
      {"tests.orvathil.mapItems.Altar",
       blank<mapItems::Altar>,
       {{"boostMultiplier", [] { return Value(3); }},
        {"production", record},
        {"core", machine},
        {"nextCoreState", [] { return Value("boost"); }}}},
      {"tests.orvathil.mapItems.Camp",
       blank<mapItems::Camp>,
       {{"roof", entity},
        {"access", [] { return Value(40.0); }},
        {"mapBinding", [] { return made("containers.Collection", {rt::record({})}); }},
        {"zLayer", [] { return Value("ground"); }}}},
      {"tests.orvathil.mapItems.BigItem",
       blank<mapItems::BigItem>,
       {{"core", machine}, {"loopAnimation", yes}, {"alphaTransition", no}, {"nextCoreState", text}}},
      {"tests.orvathil.mapItems.Custom",
       blank<mapItems::Custom>,
       {{"zLayer", [] { return Value("ground"); }}, {"uid", text}, {"paused", yes}}},
      {"tests.orvathil.mapItems.BurningShips",
       blank<mapItems::BurningShips>,
       {{"_hook", routine}, {"emitter", entity}}},
      {"tests.orvathil.mapItems.FColossus",
       blank<mapItems::FColossus>,
       {{"hitCount", [] { return Value(1); }}, {"_hook", routine}}},
      {"tests.orvathil.mapItems.Decor",
       blank<mapItems::Decor>,
       {{"autoSwitch", yes}, {"period", [] { return Value(3.5); }}}},
      {"tests.orvathil.mapItems.Hint",
       blank<mapItems::Hint>,
       {{"freeze", no}, {"uid", text}, {"zLayer", [] { return Value("top"); }}}},
      {"tests.orvathil.mapItems.Column",
       blank<mapItems::Column>,
       {{"exit", entity}, {"emitter", entity}}},
      {"tests.orvathil.mapItems.Lift",
       blank<mapItems::Lift>,
       {{"cargo", entity}, {"movingTick", point}}},
      {"tests.orvathil.interfaces.ResourceIndicator", blank<interfaces::ResourceIndicator>,
       indicatorRows},
      {"tests.orvathil.interfaces.AltarIndicator", blank<interfaces::AltarIndicator>,
       indicatorRows},
  };
}

// Walks both tables and handles each row the same way: make a holder, make a sample, write it by
// name, read it back, then run the row's effect. A failed write or read-back does not stop the
// next row, but a class that is missing or of the wrong kind ends the test.
TEST_F(MembersByNameTest, EveryMemberADescriptionMayWriteIsWrittenByNameAndReadBack) {
  std::vector<ClassRows> classes = frameworkRows();
  // gameRows() returns a temporary that lives as long as this loop, so its entries can be moved
  // out instead of copied.
  for (ClassRows& c : gameRows()) classes.push_back(std::move(c));
  for (const ClassRows& c : classes) {
    const rt::ClassInfo* info = rt::Registry::instance().findClass(c.path);
    ASSERT_NE(info, nullptr) << c.path;
    for (const Row& row : c.rows) {
      // Puts the class and member, such as "closures.Lock._keys", into the message of a failure in
      // this row, those inside an effect included.
      SCOPED_TRACE(std::string(c.path) + "." + row.member);
      // A row with a maker gets a new instance, so what one row stores on its holder is not seen
      // by the next; static rows share the class value.
      const Value holder = c.make ? c.make() : info->value();
      // Compares class descriptions by address, so a maker that gives a subclass fails too.
      ASSERT_TRUE(c.make == nullptr || rt::classOf(holder) == info) << "made something else";
      // Held in a local until the effect is over: a member that keeps its value weakly, as a
      // machine does with an entity master, would otherwise lose it before the read.
      const Value written = row.sample();
      const std::string error = errorOf([&] { set(holder, row.member, written); });
      EXPECT_EQ(error, "");
      // A refused write has been reported already; reading back would only add a second failure,
      // so the loop goes on with the next row.
      if (!error.empty()) continue;
      EXPECT_TRUE(readsBack(get(holder, row.member), written))
          << "wrote " << toString(written) << ", read " << toString(get(holder, row.member));
      if (row.effect) {
        // Catches an error thrown by the effect and reports its text; expectations inside the
        // effect report on their own.
        EXPECT_EQ(errorOf([&] { row.effect(holder, written); }), "");
      }
    }
  }
}

}  // namespace
}  // namespace orv::game
