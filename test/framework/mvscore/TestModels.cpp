/*
 * Implements the model and view classes, the ready-made store and the message printer that the
 * tests share. A model class registers its members by name for reflection, then lists in construct
 * the fields that travel; the base class gets that list merged with the caller's parameters.
 * Messages stores emitted values as they come, and describe turns them into text when asked.
 */
#include "TestModels.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/mvscore/ModelRef.h"
#include "runtime/Array.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::mvscore::test {

using rt::array;
using rt::record;

ORV_DEFINE_CLASS(Player, "tests.mvscore.Player") {
  c.field("name", &Player::name).field("volume", &Player::volume).field("progress", &Player::progress);
  // Registered, so it can be set by name, but not in the "fields" list of construct, which is what
  // keeps it out of messages.
  c.field("session", &Player::session);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Player>(rt::arg(a, 0))); });
}

void Player::construct(const Value& params) {
  Model::construct(Dynamo::m(record({{"fields", array({"name", "volume", "progress"})}}), params));
}

ORV_DEFINE_CLASS(Settings, "tests.mvscore.Settings") {
  c.field("current", &Settings::current).field("scores", &Settings::scores);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Settings>(rt::arg(a, 0))); });
}

void Settings::construct(const Value& params) {
  Model::construct(Dynamo::m(record({{"fields", array({"current", "scores"})}}), params));
}

ORV_DEFINE_CLASS(Tuned, "tests.mvscore.Tuned") {
  c.field("volume", &Tuned::volume).field("name", &Tuned::name);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Tuned>(rt::arg(a, 0))); });
}

void Tuned::construct(const Value& params) {
  Model::construct(Dynamo::m(record({{"fields", array({"volume", "name"})}, {"volume", 1}}), params));
}

ORV_DEFINE_CLASS(Row, "tests.mvscore.Row") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Row>(rt::arg(a, 0))); });
}

void Row::construct(const Value& params) {
  View::construct(params);
  // The list holds a counted reference, so a row outlives its creator until made() is cleared.
  // Badge inherits this and lands in the same list.
  made().push_back(Ref<Row>(this));
}

std::vector<Ref<Row>>& Row::made() {
  static std::vector<Ref<Row>> rows;
  return rows;
}

ORV_DEFINE_CLASS(Badge, "tests.mvscore.Badge") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Badge>(rt::arg(a, 0))); });
}

Ref<Models> makeStore(const Value& extra) {
  Value config = Dynamo::m(
      record({{"classes", record({{"player", Player::staticClass().value()}, {"settings", Settings::staticClass().value()},
                                    {"tuned", Tuned::staticClass().value()}})}}),
      extra);
  auto store = Service::create<Models>(config);
  Context::define(ORV_SYM("models"), Value(store));
  return store;
}

Messages::Messages(Entity& hub, const char* event) {
  // The listener captures this, so the collector must stay at its address and outlive the events
  // it listens to.
  hub.on(Sym(event), rt::fn([this](Value m) { items.push_back(m); }));
}

std::vector<std::string> Messages::texts() const {
  std::vector<std::string> out;
  for (const Value& m : items) out.push_back(describe(m));
  return out;
}

// Nested values are described by recursion: an Update with the key player, id 0 and a record gives
// Update(player,0,{name:ann}). The reference check comes first so that a reference gets its own
// spelling; l[ or a[ and { or rec{ tell list from array and hash from other records.
std::string describe(const Value& v) {
  if (auto* r = v.as<ModelRef>()) return "Ref(" + r->model + "," + std::to_string(r->id) + ")";
  if (auto* e = v.enumValue()) {
    std::string s = e->caseName().str() + "(";
    for (size_t i = 0; i < e->args().size(); ++i) s += (i ? "," : "") + describe(e->args()[i]);
    return s + ")";
  }
  if (v.isTree()) {
    std::string s = v.isHash() ? "{" : "rec{";
    bool first = true;
    for (const auto& entry : v.dict()->entries()) {
      s += (first ? "" : ",") + entry.key.str() + ":" + describe(entry.value);
      first = false;
    }
    return s + "}";
  }
  if (v.isListLike()) {
    std::string s = v.isList() ? "l[" : "a[";
    bool first = true;
    for (const Value& item : rt::itemsOf(v)) {
      s += (first ? "" : ",") + describe(item);
      first = false;
    }
    return s + "]";
  }
  if (auto* m = v.as<Model>()) return "Model(" + m->model + "," + std::to_string(m->id) + ")";
  return rt::toString(v);
}

}  // namespace orv::mvscore::test
