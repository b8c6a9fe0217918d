#pragma once

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Element.h"
#include "framework/display/ui/Button.h"
#include "game/mapItems/ItemLevel.h"
#include "game/mapItems/MapItem.h"
#include "game/workers/Job.h"
#include "game/workers/StandInHero.h"
#include "game/effects/EffectsFixture.h"
#include "runtime/Array.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"

namespace orv::game::test {

/// The level as the items see it: it answers `itemPick` with a pick hook whose click queues a
/// `Job` (refunding on drop), and logs every call an item makes on it.
class StandInLevel : public Entity, public mapItems::ItemLevel {
  ORV_CLASS(StandInLevel, Entity)

 public:
  Ref<PickHook> itemPick(mapItems::MapItem& picked) override {
    log.push_back("itemPick");
    if (refusePick) return nullptr;
    Ref<StandInLevel> self(this);
    Value click = rt::fn([self]() -> Value {
      self->log.push_back("click");
      if (self->refuseJob) return Value();
      Ref<StandInLevel> owner = self;
      auto mark = closures::ProxyHook::make(Value(rt::fn([owner] { owner->log.push_back("job mark dropped"); })));
      auto job = Job::make(rt::record({{"jobMark", Value(mark)}, {"onDrop", Value(rt::fn([owner] {
                                                                     owner->log.push_back("refund");
                                                                   }))}}));
      self->jobs.push_back(job);
      return Value(job);
    });
    Value dropped = rt::fn([self] { self->log.push_back("pick dropped"); });
    return PickHook::make(Value(picked.nexus()), click, dropped);
  }
  Value taskMark(const Value& where) override {
    log.push_back("taskMark " + toString(Dynamo::get(where, ORV_SYM("size"))));
    Ref<StandInLevel> self(this);
    return Value(closures::ProxyHook::make(Value(rt::fn([self] { self->log.push_back("task mark dropped"); }))));
  }
  void addResources(const Value& resources, const Value&, const Value& sound) override {
    std::string line = "addResources";
    Dynamo::iterate(resources, [&](rt::Sym k, const Value& v) { line += " " + k.str() + "=" + toString(v); });
    log.push_back(line + (toBool(sound) ? " with sound" : ""));
    if (keepResources) kept.push_back(resources);
  }
  void showExtraEffects(const Value& names, const Value&) override {
    log.push_back("showExtraEffects " + toString(names));
  }
  Entity* heroCamp() override { return camp.get(); }
  Worker* hero(rt::Sym) const override { return nullptr; }
  void connectionsUpdated(const Value& blocking) { log.push_back("connectionsUpdated " + toString(blocking)); }
  void massProductionCycle(const Value&) override { log.push_back("massProductionCycle"); }
  void altarEffect(const Value& name) override { log.push_back("altarEffect " + toString(name)); }

  /// How many log lines equal `line`.
  [[nodiscard]] int count(const std::string& line) const {
    int n = 0;
    for (const auto& l : log) n += l == line ? 1 : 0;
    return n;
  }

  Value level;
  Ref<Entity> camp;
  bool refusePick = false;
  bool refuseJob = false;
  std::vector<std::string> log;
  /// With `keepResources`, every resource record handed to `addResources`, as an overlay that
  /// shows it later holds it.
  bool keepResources = false;
  std::vector<Value> kept;
  std::vector<Ref<Job>> jobs;
};

/// A headless game with a stand-in level in the context, heroes that log their orders, and items
/// built the way the item classes build them: an element with a "button" child and the job
/// controller beside a `Realtime` trait.
class MapItemTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    level = Entity::create<StandInLevel>();
    values = Entity::create<Entity>(rt::record({{"strict", false}}));
    camp = Entity::create<Entity>(rt::record({{"strict", false}, {"name", "camp"}}));
    level->level = Value(values);
    level->camp = camp;
    Context::define(ORV_SYM("level"), Value(level));
    Context::define(ORV_SYM("speedBoostValue"), Value(1));
  }
  void TearDown() override {
    for (auto& it : items_) it->drop();
    items_.clear();
    heroes_.clear();
    // A queued job's refund holds the level.
    if (level) {
      for (auto& job : level->jobs) job->params = {};
      level->jobs.clear();
    }
    level = nullptr;
    values = nullptr;
    camp = nullptr;
    EffectsTest::TearDown();
  }

  /// An item at (100, 50) whose job controller is made by `trait` with `params`.
  template <class Trait>
  Ref<display::Element> itemWith(const Value& params) {
    auto button = Entity::create<display::Element>(
        rt::record({{"name", "button"}, {"traits", rt::array({Value(Entity::create<display::ui::Button>())})}}));
    auto e = Entity::create<display::Element>(
        rt::record({{"pos", rt::Point{100, 50}},
                    {"traits", rt::array({Value(Entity::create<Realtime>()), Value(Trait::create(params))})},
                    {"children", rt::array({Value(button)})}}));
    items_.push_back(e);
    return e;
  }

  /// A hero that logs its orders as text (see `ordersText`) and stays where it is.
  Ref<StandInHero> hero(const std::string& name) {
    auto h = StandInHero::make(name);
    h->on(ORV_SYM("perform"), Value(rt::fn([this, name](Value orders) {
            orderLog.push_back(name + ": " + ordersText(orders));
          })));
    heroes_.push_back(h);
    return h;
  }

  /// Orders as "Case(arg, ...)" joined by ", "; entities print their "name".
  static std::string ordersText(const Value& orders) {
    if (orders.isNull()) return "home";
    std::string out;
    rt::forEachItem(orders, [&](const Value& a) {
      auto* e = a.as<rt::EnumValue>();
      if (!e) return;
      if (!out.empty()) out += ", ";
      out += e->caseName().str() + "(";
      for (size_t i = 0; i < e->args().size(); ++i) {
        const Value& v = e->args()[i];
        if (i) out += ", ";
        if (auto* ent = v.as<Entity>()) {
          const Value n = ent->lookup(ORV_SYM("name"));
          out += n.isNull() ? "item" : toString(n);
        } else {
          out += toString(v);
        }
      }
      out += ")";
    });
    return out;
  }

  /// Keeps an item made elsewhere until the test ends, then drops it.
  template <class T>
  Ref<T> keep(Ref<T> item) {
    items_.push_back(Ref<display::Element>(item.get()));
    return item;
  }

  static void hover(Entity& item, bool over) { item.call(ORV_SYM("button.mouseOverFlag"), Value(over)); }
  static void click(Entity& item) { item.call(ORV_SYM("button.mouseDown"), Value()); }
  static std::string stateOf(Entity& item) { return toString(item.lookup(ORV_SYM("state"))); }
  static void arrive(Entity& item, Entity& h) { item.call(ORV_SYM("interact"), rt::record({{"worker", Value(&h)}})); }

  Ref<StandInLevel> level;
  Ref<Entity> values;
  Ref<Entity> camp;
  std::vector<std::string> orderLog;

 private:
  std::vector<Ref<display::Element>> items_;
  std::vector<Ref<StandInHero>> heroes_;
};

}  // namespace orv::game::test
