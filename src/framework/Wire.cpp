/*
 * Evaluates conditions over an entity's keys and builds the listeners that react when they hold.
 * Short forms are first turned into nested `WireIn` values; one recursive walk then lists the keys
 * a condition listens to, and another decides whether it holds. The deciding walk works on a map
 * of known values, fetches what is missing and leaves it there, so the reaction sees the values
 * the decision was based on. A listener puts its new value into such a map, evaluates, and passes
 * the same map on.
 */
#include "Wire.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "Dynamo.h"
#include "Entity.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv {

const rt::EnumInfo& WireIn::info() {
  static const rt::EnumInfo& e = []() -> const rt::EnumInfo& {
    // The entries stand in the order of `WireIn::Case`, whose positions the header's constructors
    // use as literals. The text settings are made inside the static's initialiser, so they run
    // once, before `info` first returns.
    auto& info = const_cast<rt::EnumInfo&>(rt::defineEnum(
        "WireIn", {{"On", 1}, {"Let", 2}, {"Threshold", 3}, {"Match", 2}, {"MatchKeys", 2}, {"Or", 1}, {"And", 1},
                   {"Not", 1}, {"Passive", 1}}));
    info.setTextPrefix("WireIn.");
    info.setNameOnlyText(true);
    return info;
  }();
  return e;
}

ORV_DEFINE_CLASS(Wire, "Wire") {
  c.field("pass", &Wire::pass).field("on", &Wire::on);
  // `not` is a reserved word in C++, hence the trailing underscore on the method behind it.
  c.staticMethod("not", [](Value cond) { return Value(Wire::not_(cond)); })
      .staticMethod("value", [](Value cond, Value v) { return Value(Wire::value(cond, v)); })
      .staticMethod("strictWireIn", [](Value spec) { return Wire::strictWireIn(spec); })
      .staticMethod("wireInKeys", [](Value cond) { return Wire::wireInKeys(cond); })
      .staticMethod("evaluateWireIn",
                    [](Value cond, Value known, Value fetch) { return Wire::evaluateWireIn(cond, known, fetch); });
  c.constructor([](rt::Args a) { return Ref<Object>(Wire::make(rt::arg(a, 0), rt::arg(a, 1))); });
}

Ref<Wire> Wire::not_(const Value& on) {
  return make(on, Value(rt::fn([](Value args) { return !toBool(Dynamo::get(args, rt::Sym("p0"))); })));
}

// The function wrapper keeps `react` from interpreting `v`: a bare string would be read as an
// input name, a function would be called, and a null would become "p0" in the constructor.
Ref<Wire> Wire::value(const Value& on, const Value& v) { return make(on, Value(rt::fn([v](Value) { return v; }))); }

Value Wire::react(const Value& pass, const Value& args) {
  if (pass.isFunction()) return pass(args);
  if (pass.isString()) return Dynamo::get(args, pass.sym());
  return pass;
}

Value Wire::fetchFrom(Entity* entity) {
  return Value(rt::fn([weak = rt::Weak<Entity>(entity)](rt::Sym name) {
    Entity* e = weak.get();
    return e ? e->lookup(name) : Value();
  }));
}

namespace {
/// The maps of known values a listener fills while it checks its condition. Wires fire every frame,
/// so each listener keeps its maps and empties one (keeping its room) after each firing; a map is
/// only lent to `then` for the call. A firing nested in another (the reaction wrote a key the same
/// listener follows) takes the map of its depth, made the first time that depth is reached.
struct KnownScratch {
  static constexpr size_t kKeptDepth = 4;  // deeper firings make a map each

  /// The first map is made at once, with room for every key of the condition, so that a listener's
  /// first firing, which may come in the middle of play, makes nothing either.
  explicit KnownScratch(const Value& condition) {
    Ref<rt::Dict> map = rt::Dict::makeHash();
    const Value keys = Wire::wireInKeys(condition);
    for (const auto& e : keys.dict()->entries()) map->set(e.key, Value());
    map->clearKeepingRoom();
    // Room for the kept depths up front, so adding a map for a nested firing does not reallocate
    // the vector.
    known.reserve(kKeptDepth);
    known.push_back(std::move(map));
  }

  std::vector<Ref<rt::Dict>> known;
  // The number of firings now running, which is also the index of the map the next one takes.
  size_t depth = 0;
};
}  // namespace

Value Wire::listenerFor(Entity* entity, const Value& condition, rt::Sym key,
                        std::function<void(Entity& holder, const Value& known)> then) {
  // Making the scratch walks the whole condition, so one that contains itself throws here, when
  // the listener is made, and not at its first firing.
  return Value(rt::fn([weak = rt::Weak<Entity>(entity), fetch = fetchFrom(entity), condition, key,
                       onHold = std::move(then), scratch = std::make_shared<KnownScratch>(condition)](Value v) {
    Entity* e = weak.get();
    if (!e) return;
    Ref<Entity> keep(e);
    // Declared before `lend` and so destroyed after it: the destructor of `lend` still writes to
    // the scratch.
    std::shared_ptr<KnownScratch> hold = scratch;  // the reaction may drop this listener
    struct Lend {
      KnownScratch& s;
      Ref<rt::Dict> map;
      explicit Lend(KnownScratch& held) : s(held) {
        if (s.depth < KnownScratch::kKeptDepth) {
          // Depths are reached one at a time, so at most one map is missing. The first firing
          // takes `known[0]`; one nested in it finds depth 1 equal to size 1 and adds a second
          // map.
          if (s.depth == s.known.size()) s.known.push_back(rt::Dict::makeHash());
          map = s.known[s.depth];
        } else {
          map = rt::Dict::makeHash();
        }
        // Raised last: if making a map throws, the destructor does not run and could not lower the
        // count again.
        ++s.depth;
      }
      // Runs also when the condition or the reaction throws, which keeps the depth balanced. The
      // map must be emptied because a value left over would pass for a known one at the next
      // firing.
      ~Lend() {
        --s.depth;
        map->clearKeepingRoom();
      }
      Lend(const Lend&) = delete;
      Lend& operator=(const Lend&) = delete;
    } lend(*hold);
    lend.map->set(key, v);
    const Value known(lend.map);
    if (evaluateWireIn(condition, known, fetch)) onHold(*e, known);
  }));
}

namespace {
bool isWireIn(const Value& v) {
  auto* e = v.enumValue();
  return e && &e->info() == &WireIn::info();
}
}  // namespace

namespace {
// Strings are numbered by their place among the strings of their own list: "a", On("b"), "c"
// becomes And of Let("a", "p0"), On("b") and Let("c", "p1"). A nested list becomes an `And` of its
// own and counts from "p0" again.
Value strictWireIn(const Value& spec, std::vector<const rt::Object*>& open) {
  if (isWireIn(spec)) return spec;
  if (spec.isString()) return WireIn::Let(spec, Value("p0"));
  const rt::Object* self = spec.object();
  if (self && std::find(open.begin(), open.end(), self) != open.end())
    throw rt::Error("Invalid wire condition: a list that contains itself");
  open.push_back(self);
  auto members = rt::Array::make();
  int n = 0;
  rt::forEachItem(spec, [&](const Value& item) {
    if (item.isString()) {
      members->push(WireIn::Let(item, Value("p" + std::to_string(n++))));
    } else {
      members->push(strictWireIn(item, open));
    }
  });
  // Only lists still being converted stay in `open`, so the same list may appear twice side by
  // side. After a throw nothing is popped, but the vector belongs to the one outer call.
  open.pop_back();
  return WireIn::And(Value(members));
}
}  // namespace

Value Wire::strictWireIn(const Value& spec) {
  std::vector<const rt::Object*> open;  // the lists being converted, outermost first
  return orv::strictWireIn(spec, open);
}

namespace {
void collectKeys(const Value& condition, rt::Dict& map, std::vector<const rt::Object*>& open) {
  auto add = [&](const Value& key, const Value& name) {
    rt::Sym k = key.isString() ? key.sym() : rt::Sym(toString(key));
    // The first name that is not null wins: Let("a", "x") followed by On("a") keeps "x", and in
    // the reverse order the null from `On` is replaced by "x".
    const Value* held = map.find(k);
    if (held && !held->isNull()) return;
    map.set(k, name);
  };
  auto* e = condition.enumValue();
  if (!e) return;
  if (std::find(open.begin(), open.end(), e) != open.end())
    throw rt::Error("Invalid wire condition: a condition that contains itself");
  open.push_back(e);
  switch (static_cast<WireIn::Case>(e->index())) {
    case WireIn::Case::On:
    case WireIn::Case::Threshold:
    case WireIn::Case::Match:
      add(e->arg(0), Value());
      break;
    case WireIn::Case::Let:
      add(e->arg(0), e->arg(1));
      break;
    case WireIn::Case::MatchKeys:
      add(e->arg(0), Value());
      add(e->arg(1), Value());
      break;
    case WireIn::Case::Or:
    case WireIn::Case::And:
      rt::forEachItem(e->arg(0), [&](const Value& c) { collectKeys(c, map, open); });
      break;
    case WireIn::Case::Not:
      collectKeys(e->arg(0), map, open);
      break;
    // Adds no keys, so a passive condition is not listened to; `evaluateWireIn` still evaluates it
    // when another key fires.
    case WireIn::Case::Passive:
      break;
  }
  open.pop_back();
}

// Must turn keys into symbols the way `collectKeys` does, or a value set under a listened key
// would not be found during evaluation.
rt::Sym keyOf(const Value& key) { return key.isString() ? key.sym() : rt::Sym(toString(key)); }

void ensure(rt::Dict& known, rt::Sym k, const Value& fetch) {
  const Value* held = known.find(k);
  // A key held with null is fetched again, just like a missing one. Either way the key is in the
  // map afterwards.
  if (held && !held->isNull()) return;
  known.set(k, fetch(Value(k)));
}
}  // namespace

Value Wire::wireInKeys(const Value& condition) {
  auto map = rt::Dict::makeHash();
  std::vector<const rt::Object*> open;  // the conditions being walked, outermost first
  collectKeys(condition, *map, open);
  return Value(map);
}

bool Wire::evaluateWireIn(const Value& condition, const Value& knownValue, const Value& fetch) {
  auto* e = condition.enumValue();
  // Checked before the condition, so a bad map throws even where the answer would simply be false.
  if (!knownValue.isTree()) throw rt::Error("Invalid known map: " + toString(knownValue));
  rt::Dict& known = *knownValue.dict();
  if (!e) return false;
  switch (static_cast<WireIn::Case>(e->index())) {
    case WireIn::Case::On:
    case WireIn::Case::Let: {
      rt::Sym k = keyOf(e->arg(0));
      // Must be read before `ensure`, which adds the key. A key already in the map counts even
      // with a null value, so a listener's own key holds when null is written to it, whereas a key
      // fetched here must have a value.
      bool present = known.exists(k);
      ensure(known, k, fetch);
      return present || !known.get(k).isNull();
    }
    case WireIn::Case::Threshold: {
      rt::Sym k = keyOf(e->arg(0));
      ensure(known, k, fetch);
      const Value& limit = e->arg(2);
      double bound;
      if (limit.isFunction()) {
        bound = numericValue(limit());
      } else if (limit.isString()) {
        // A string limit names another key. Its value goes through `fetch` each time, is not
        // recorded in `known`, and `wireInKeys` does not list that key.
        bound = numericValue(fetch(limit));
      } else {
        bound = numericValue(limit);
      }
      Value v = known.get(k);
      // A null value fails under whatever operator is given, so an unknown operator throws only
      // once there is a value to compare.
      if (v.isNull()) return false;
      double x = numericValue(v);
      std::string op = toString(e->arg(1));
      if (op == ">") return x > bound;
      if (op == "<") return x < bound;
      if (op == "<=") return x <= bound;
      if (op == ">=") return x >= bound;
      throw rt::Error("Invalid comparison operator: " + op);
    }
    case WireIn::Case::Match: {
      rt::Sym k = keyOf(e->arg(0));
      ensure(known, k, fetch);
      return Dynamo::match(known.get(k), e->arg(1), Value(true));
    }
    case WireIn::Case::MatchKeys: {
      rt::Sym a = keyOf(e->arg(0)), b = keyOf(e->arg(1));
      ensure(known, a, fetch);
      ensure(known, b, fetch);
      return dynEquals(known.get(a), known.get(b));
    }
    case WireIn::Case::Or:
    case WireIn::Case::And: {
      // An any / every walk over the members, in place when they are an array.
      const bool any = static_cast<WireIn::Case>(e->index()) == WireIn::Case::Or;
      if (const rt::Array* members = e->arg(0).array()) {
        for (size_t i = 0; i < members->size(); ++i)
          if (evaluateWireIn(members->get(i), knownValue, fetch) == any) return any;
        return !any;
      }
      for (const auto& c : rt::itemsOf(e->arg(0)))
        if (evaluateWireIn(c, knownValue, fetch) == any) return any;
      return !any;
    }
    case WireIn::Case::Not:
      // Only the answer is inverted; keys fetched for the inner condition stay in `known` for the
      // reaction.
      return !evaluateWireIn(e->arg(0), knownValue, fetch);
    case WireIn::Case::Passive:
      return evaluateWireIn(e->arg(0), knownValue, fetch);
  }
  return false;
}

}  // namespace orv
