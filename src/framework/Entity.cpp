#include "Entity.h"

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "Context.h"
#include "Dynamo.h"
#include "Wire.h"
#include "framework/closures/ProxyHook.h"
#include "runtime/Array.h"
#include "runtime/Conv.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "runtime/Str.h"
#include "runtime/Trace.h"
#include "framework/scaffolding/Clicker.h"

namespace orv {

using closures::ProxyHook;

namespace {

/// Verdict reason of a write handed whole to the entity that holds its path.
Sym forwardedReason() {
  static const Sym s("_entity_call_forwarded_");
  return s;
}

bool isForwarded(const Value& verdict) {
  Value r = GResult::reason(verdict);
  return r.isString() && (r.object() == static_cast<rt::Object*>(forwardedReason().strObject()) || r.str() == forwardedReason().str());
}

/// The holder's answer to a write through a path, marked as already committed there. The plain
/// acceptance, by far the most common answer, is wrapped once for all.
///
/// Other answers that someone else holds too are mostly verdicts shared by every write that gets
/// them (a tween's refusal, a machine's acceptance of a state): the last few are wrapped once.
/// A verdict never changes once made, so neither does its wrapper; an answer made for this write
/// alone is wrapped on its own, so that nothing keeps it.
Value forwarded(const Value& answer) {
  static const Value accepted = GResult::Constrained(GResult::Valid(), Value(forwardedReason()));
  if (answer.same(GResult::Valid())) return accepted;
  rt::EnumValue* verdict = answer.enumValue();
  if (!verdict || verdict->refCount() < 2) return GResult::Constrained(answer, Value(forwardedReason()));
  struct Wrapped {
    Value answer;
    Value wrapper;
  };
  // Kept to the end of the process, as the verdicts they wrap are.
  static auto* wrapped = new std::array<Wrapped, 4>();
  static size_t next = 0;
  for (const Wrapped& w : *wrapped)
    if (w.answer.same(answer)) return w.wrapper;
  Wrapped& slot = (*wrapped)[next];
  next = (next + 1) % wrapped->size();
  slot.answer = answer;
  slot.wrapper = GResult::Constrained(answer, Value(forwardedReason()));
  return slot.wrapper;
}

/// Passes `f` to a walk that takes a std::function by its address alone: a closure that captures
/// more than two words would otherwise be copied to the heap on every walk, and writes walk the
/// traits all the time.
template <class F>
auto inPlace(F& f) {
  return [p = &f](Entity& e) { return (*p)(e); };
}

/// A key is a path when its first "." stands after its first character.
bool isPath(Sym key) { return key.hasDot() && key.str()[0] != '.'; }

std::unordered_map<const rt::ClassInfo*, int64_t>& liveCounts() {
  static auto* counts = new std::unordered_map<const rt::ClassInfo*, int64_t>();
  return *counts;
}

/// The guard made by `Entity.freshOnly`: remembers the last value it accepted. A test run through
/// it leaves its memory alone, so testing a value never makes the next real write of it fail.
class FreshOnlyGuard final : public TestableGuard {
 public:
  Value invoke(rt::Args args) override { return answer(rt::arg(args, 0), true); }
  Value test(const Value& v) override { return answer(v, false); }
  Value answer(const Value& v, bool record) {
    if (dynEquals(v, memory_)) return GResult::Invalid(Value("freshOnly"));
    if (record) memory_ = v;
    return GResult::Valid();
  }

 private:
  Value memory_;
};

/// State of an operation waiting for a path to resolve.
struct PendingPath : rt::Object {
  std::vector<Sym> rest;
  Entity::ReachFn fn;
  Weak<Entity> current;
  HookRef inner;
  bool done = false;
  Weak<closures::IHook> listener;

  void finish() {
    done = true;
    if (auto* l = listener.get()) l->drop();
    listener.reset();
  }
};

/// A write through a path: answered in place when the path resolves at once, carried out at the
/// holder when it resolves later.
struct PathWrite : rt::Object {
  Value value;
  bool testing = false;
  bool sync = true;
  bool called = false;
  Value verdict;
};

/// How deep writes, reads and events nest on this thread. A trait list that holds its owner's own
/// trait, or wires that feed each other once the guard that stopped them is gone, would nest without
/// end until the stack overflows: past `kMaxNesting` the write, the read or the event is refused
/// instead. The game nests about 60 deep at most (a position passed down a subtree among the
/// deepest), and the limit takes a few megabytes of stack at the most under the sanitizers.
class Nesting {
 public:
  static constexpr int kMaxNesting = 500;
  Nesting(const Entity& at, Sym key) {
    if (++depth() > kMaxNesting) {
      --depth();
      throw rt::Error(at.classInfo()->path() + ": \"" + key.str() +
                      "\" is written, read or announced within itself more than " + std::to_string(kMaxNesting) +
                      " deep: a trait, a wire or a listener leads back to it");
    }
  }
  ~Nesting() { --depth(); }
  Nesting(const Nesting&) = delete;
  Nesting& operator=(const Nesting&) = delete;

 private:
  static int& depth() {
    thread_local int d = 0;
    return d;
  }
};

}  // namespace

ORV_DEFINE_CLASS(EntityMark, "EntityMark") { c.field("a", &EntityMark::a); }

ORV_DEFINE_CLASS(Entity, "Entity") {
  c.field("_externals", &Entity::externals_)
      .field("m", &Entity::m_)
      .field("context", &Entity::context_)
      .field("debug", &Entity::debug_)
      .field("dropped", &Entity::dropped_)
      .property("nexus", [](Entity& e) { return Value(e.nexus()); })
      .property("hub", [](Entity& e) { return Value(e.hub_.get()); }, &Entity::setHub)
      .field("traitName", &Entity::traitName_)
      .field("traits", &Entity::traits_)
      .property("_instanceFields", &Entity::instanceFields, &Entity::setInstanceFields)
      .field("_applyOrder", &Entity::applyOrder_)
      .field("_strict", &Entity::strict_)
      .field("_deferred", &Entity::deferred_)
      .field("_events", &Entity::events_)
      .field("_data", &Entity::data_)
      .field("_guards", &Entity::guards_)
      .method("debugTrace", &Entity::debugTrace)
      .method("drop", [](Entity& e, Value) { e.drop(); })
      .method("reach", [](Entity& e, Value path, Value f, bool immediate) {
        return Value(e.reach(
            path, [f](Entity& h, Sym k) { return HookRef(closures::IHook::of(f(Value(&h), Value(k)))); }, immediate));
      })
      .method("lookFor", [](Entity& e, Sym key, Value f) { return Value(e.lookFor(key, f)); })
      .method("wire", &Entity::wire)
      .method("on", [](Entity& e, Sym key, Value handler, bool once) { return Value(e.on(key, handler, once)); })
      .method("lookupSingleKey", &Entity::lookupSingleKey)
      .method("applySingleKey", &Entity::applySingleKey)
      .method("testSingleKey", &Entity::testSingleKey)
      .method("remember", [](Entity& e, Ref<closures::IHook> h) { return Value(e.remember(h)); })
      .method("emit", &Entity::emit)
      .method("lookup", [](Entity& e, Sym key) { return e.lookup(key); })
      .method("commitSingleKey", &Entity::commitSingleKey)
      .method("commit", &Entity::commit)
      .method("update", &Entity::update)
      .method("test", &Entity::test)
      .method("call", [](Entity& e, Sym key, Value v) { return e.call(key, v); })
      .method("apply", [](Entity& e, Value data) { return e.apply(data); })
      .method("get_nexus", [](Entity& e) { return Value(e.nexus()); });
  c.staticMethod("invalidate", [](Value reason) { return Entity::invalidate(reason); })
      .staticMethod("freshOnly", [] { return Entity::freshOnly(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create(rt::arg(a, 0))); });
}

int64_t Entity::liveCount(const std::string& classPath) {
  const rt::ClassInfo* ci = rt::Registry::instance().findClass(classPath);
  if (!ci) return 0;
  auto it = liveCounts().find(ci);
  return it == liveCounts().end() ? 0 : it->second;
}

Value Entity::instanceFields() const {
  auto names = rt::Array::make();
  for (Sym s : instanceFields_ ? *instanceFields_ : classInfo()->memberNames()) names->push(Value(s));
  return Value(names);
}

void Entity::setInstanceFields(const Value& names) {
  if (names.isNull()) {
    instanceFields_ = nullptr;
    return;
  }
  auto fields = std::make_unique<std::vector<Sym>>();
  std::string undeclared;
  int count = 0;
  rt::forEachItem(names, [&](const Value& name) {
    Sym s = rt::Conv<Sym>::from(name);
    if (classInfo()->member(s)) {
      fields->push_back(s);
      return;
    }
    undeclared += (count++ ? ", " : "") + s.str();
  });
  if (count > 0) throw rt::Error((count == 1 ? "Undeclared member " : "Undeclared members ") + undeclared);
  instanceFields_ = std::move(fields);
}

bool Entity::leftOut(Sym key) const {
  return instanceFields_ && std::find(instanceFields_->begin(), instanceFields_->end(), key) == instanceFields_->end();
}

Entity::~Entity() {
  if (counted_) --liveCounts()[counted_];
  // Released without `drop`: cancel what this entity registered elsewhere, without announcing it.
  releaseRegistrations();
  releaseData();
}

void Entity::releaseData() {
  if (!data_) return;
  Ref<rt::Dict> data = std::move(data_);
  // A value written as data may be the map itself (an entity whose members are data writes its own
  // map into it), which would keep it alive for ever: such a map, held by nothing else, is emptied.
  // One a caller still holds stays whole for that caller.
  uint32_t heldByItself = 0;
  for (const auto& entry : data->entries())
    if (entry.value.isObject() && entry.value.object() == data.get()) ++heldByItself;
  if (heldByItself > 0 && data->refCount() == 1 + heldByItself) data->clear();
}

void Entity::releaseRegistrations() {
  if (externals_) {
    Ref<closures::Externals> ex = std::move(externals_);
    ex->drop();
  }
  if (events_) {
    Ref<Events> ev = std::move(events_);
    ev->drop();
  }
}

void Entity::forEachTrait(const std::function<bool(Entity&)>& f) {
  if (!traits_) return;
  Ref<Entity> self(this);
  Ref<containers::Collection> traits = traits_;
  // The traits present when the walk starts, each visited at its turn while it is still attached:
  // one that removes itself (or a neighbour) never makes the walk skip or repeat another.
  // Writes walk the traits several times a frame: a few fit on the stack, more go to the heap.
  constexpr size_t kInline = 8;
  std::array<Value, kInline> few;
  std::vector<Value> more;
  size_t count = 0;
  traits->forEachItem([&](const Value& v) {
    if (count < kInline) few[count] = v;
    else more.push_back(v);
    ++count;
  });
  auto itemAt = [&](size_t i) -> const Value& { return i < kInline ? few[i] : more[i - kInline]; };
  auto attached = [&](const Value& item) {
    if (traits_ != traits) return false;
    bool found = false;
    traits->forEachItem([&](const Value& v) { found = found || v.same(item); });
    return found;
  };
  for (size_t i = 0; i < count && !dropped_; ++i) {
    const Value& item = itemAt(i);
    if (i > 0 && !attached(item)) continue;
    Ref<Entity> trait(item.as<Entity>());
    if (trait && !f(*trait)) return;
  }
}

// ---- Construction

namespace {
bool hasKey(const Value& params, Sym key) {
  if (auto* d = params.dict()) return d->exists(key);
  return !params.isNull() && Dynamo::hasField(params, key);
}

const Value& reservedKeys() {
  static const Value keys = rt::array({"guards", "on", "once", "wires", "traits", "traitName", "strict", "context",
                                       "applyOrder"});
  return keys;
}
}  // namespace

void Entity::construct(const Value& params) {
  Ref<Entity> self(this);
  dropped_ = false;
  m_ = rt::make<EntityMark>();
  if (!counted_) {
    counted_ = classInfo();
    ++liveCounts()[counted_];
  }
  scaffolding::Clicker::created(Value(this));

  Value strict = Dynamo::get(params, ORV_SYM("strict"));
  strict_ = strict.isNull() ? true : toBool(strict);

  if (hasKey(params, ORV_SYM("context"))) {
    Value ctx = Dynamo::get(params, ORV_SYM("context"));
    context_ = ctx.as<IData>() ? ctx : Value();
  } else {
    context_ = Value(Context::get_bindings());
  }

  Value traits = Dynamo::get(params, ORV_SYM("traits"));
  if (!traits.isNull()) {
    traits_ = containers::Collection::make(rt::record(
        {{"owner", Value(this)}, {"category", "traits"}, {"itemOwnerKey", "hub"}, {"itemIdKey", "traitName"}}));
    traits_->apply(traits);
  }

  Value name = Dynamo::get(params, ORV_SYM("traitName"));
  traitName_ = name.isNull() ? Value(classInfo()->path()) : Value(toString(name));

  Value guards = Dynamo::get(params, ORV_SYM("guards"));
  if (!guards.isNull()) {
    guards_ = rt::Dict::makeHash();
    Dynamo::iterate(guards, [&](Sym k, const Value& g) { guards_->set(k, g); });
  }

  Value order = Dynamo::get(params, ORV_SYM("applyOrder"));
  if (!order.isNull()) applyOrder_ = order;

  for (bool once : {false, true}) {
    Value handlers = Dynamo::get(params, once ? ORV_SYM("once") : ORV_SYM("on"));
    if (handlers.isNull()) continue;
    Dynamo::iterate(handlers, [&](Sym k, const Value& h) {
      if (h.isFunction()) {
        on(k, h, once);
      } else if (!h.isNull()) {
        rt::forEachItem(h, [&](const Value& item) { on(k, item, once); });
      }
    });
  }

  Value wires = Dynamo::get(params, ORV_SYM("wires"));
  if (!wires.isNull()) {
    Dynamo::iterate(wires, [&](Sym k, const Value& w) {
      if (w.isListLike()) {
        rt::forEachItem(w, [&](const Value& item) { wire(k, item); });
      } else if (!w.isNull()) {
        wire(k, w);
      }
    });
  }

  apply(Dynamo::exclude(params, reservedKeys()));
}

// ---- The write pipeline

Value Entity::apply(const Value& data) {
  if (data.isNull()) return {};
  Ref<Entity> self(this);
  if (Entity* h = hub_.get()) return h->apply(data);
  Dynamo::iterate(data, [&](Sym key, const Value& value) {
    if (key.isNull()) return;
    Value verdict = applySingleKey(key, value);
    switch (GResult::caseOf(verdict)) {
      case GResult::Case::Valid:
        commitSingleKey(key, value);
        break;
      case GResult::Case::Constrained:
        if (!isForwarded(verdict)) commitSingleKey(key, GResult::value(verdict));
        break;
      case GResult::Case::Invalid:
        break;
    }
  });
  return {};
}

Value Entity::call(Sym key, const Value& value) {
  if (key.isNull()) return {};
  Ref<Entity> self(this);
  if (Entity* h = hub_.get()) return h->call(key, value);
  Value verdict = applySingleKey(key, value);
  switch (GResult::caseOf(verdict)) {
    case GResult::Case::Valid:
      commitSingleKey(key, value);
      return verdict.isNull() ? GResult::Valid() : verdict;
    case GResult::Case::Constrained:
      if (isForwarded(verdict)) return GResult::value(verdict);
      commitSingleKey(key, GResult::value(verdict));
      return verdict;
    case GResult::Case::Invalid:
      return verdict;
  }
  return verdict;
}

Value Entity::update(Sym key, const Value& fn) { return call(key, fn(lookup(key))); }

Value Entity::test(Sym key, const Value& value) {
  if (key.isNull()) return {};
  Ref<Entity> self(this);
  if (Entity* h = hub_.get()) return h->test(key, value);
  return testSingleKey(key, value);
}

Value Entity::applySingleKey(Sym key, const Value& value) { return routeWrite(key, value, false); }

Value Entity::testSingleKey(Sym key, const Value& value) { return routeWrite(key, value, true); }

Value Entity::routeWrite(Sym key, const Value& value, bool testing) {
  if (!isPath(key)) return check(key, value, testing);
  {
    // Most paths resolve at once: that walk needs nothing kept past this call, so the write
    // lives here and the walk's function holds only its address.
    struct {
      const Value& value;
      bool testing;
      bool called = false;
      Value verdict;
    } now{value, testing, false, Value()};
    auto* w = &now;
    reach(
        Value(key),
        [w](Entity& holder, Sym k) -> HookRef {
          Ref<Entity> keep(&holder);
          w->called = true;
          w->verdict = w->testing ? holder.test(k, w->value) : forwarded(holder.call(k, w->value));
          return nullptr;
        },
        true);
    if (now.called) return now.verdict;
  }
  auto write = rt::make<PathWrite>();
  write->value = value;
  write->testing = testing;
  ReachFn fn = [write](Entity& holder, Sym k) -> HookRef {
    Ref<Entity> keep(&holder);
    if (write->sync) {
      // Resolved at once: the holder does everything and its answer travels back.
      write->called = true;
      write->verdict = write->testing ? holder.test(k, write->value) : forwarded(holder.call(k, write->value));
    } else if (write->testing) {
      holder.test(k, write->value);
    } else {
      holder.call(k, write->value);
    }
    return nullptr;
  };
  HookRef pending = reach(Value(key), fn);
  write->sync = false;
  if (write->called) return write->verdict;
  if (pending && !testing) {
    // Only the latest write to an unresolved path waits.
    if (!deferred_) deferred_ = rt::Dict::makeHash();
    if (auto* old = closures::IHook::of(deferred_->get(key))) old->drop();
    deferred_->set(key, Value(pending));
  }
  return GResult::Valid();
}

Value Entity::check(Sym key, const Value& value, bool testing) {
  Nesting nesting(*this, key);
  Value verdict = GResult::Valid();
  if (guards_) {
    if (const Value* guard = guards_->find(key)) {
      Value g = *guard;
      auto* testable = testing ? g.as<TestableGuard>() : nullptr;
      verdict = testable ? testable->test(value) : g(value);
      if (verdict.isNull()) verdict = GResult::Valid();
      GResult::caseOf(verdict);  // refuses answers that are no verdict
    }
  }
  if (traits_ && traits_->size() > 0) {
    Ref<Entity> self(this);
    Value current = value;
    Value first;
    auto visit = [&](Entity& trait) {
      switch (GResult::caseOf(verdict)) {
        case GResult::Case::Valid:
          break;
        case GResult::Case::Constrained:
          current = GResult::value(verdict);
          if (first.isNull()) first = verdict;
          break;
        case GResult::Case::Invalid:
          return false;
      }
      verdict = testing ? trait.testSingleKey(key, current) : trait.applySingleKey(key, current);
      if (verdict.isNull()) verdict = GResult::Valid();
      return true;
    };
    forEachTrait(inPlace(visit));
    if (!first.isNull()) {
      switch (GResult::caseOf(verdict)) {
        case GResult::Case::Valid:
          verdict = GResult::Constrained(current, GResult::reason(first));
          break;
        case GResult::Case::Constrained:
          verdict = GResult::Constrained(GResult::value(verdict), GResult::reason(first));
          break;
        case GResult::Case::Invalid:
          break;
      }
    }
  }
  return verdict;
}

void Entity::refuseReadOnly(Sym key) {
  // As reflection refuses it: a write that stores nothing must not be announced as done.
  throw rt::Error("Read-only member " + key.str());
}

bool Entity::writesQuietly(Sym key, const Value& value) const {
  if (hub_.get() || isPath(key) || leftOut(key)) return false;
  return unheardByOwnOrTraits(key, value);
}

bool Entity::passesQuietly(Sym key, const Value& value) const {
  if (isPath(key) || !strict_) return false;
  // A member of its own would take the value.
  if (classInfo()->member(key) && !leftOut(key)) return false;
  return unheardByOwnOrTraits(key, value);
}

bool Entity::unheardByOwnOrTraits(Sym key, const Value& value) const {
  if (guards_ && guards_->find(key)) return false;
  if (events_ && events_->hasListeners(key)) return false;
  bool quiet = true;
  if (traits_) {
    Nesting nesting(*this, key);
    traits_->forEachItem([&](const Value& item) {
      if (const auto* trait = item.as<Entity>()) quiet = quiet && trait->passesQuietly(key, value);
    });
  }
  return quiet;
}

void Entity::commitSingleKey(Sym key, const Value& value) {
  Nesting nesting(*this, key);
  Ref<Entity> self(this);
  // Every write commits: the class's member table answers inline, the written list only when there is one.
  const rt::Member* m = classInfo()->member(key);
  if (m && instanceFields_ && leftOut(key)) m = nullptr;
  if (m) {
    if (m->kind == rt::MemberKind::Method) {
      m->invoke(*this, rt::Args(&value, 1));
    } else if (m->plainData && !value.isRecord()) {
      rt::writeMember(*this, *m, value);
    } else {
      Value current = m->get(*this);
      if (auto* coll = current.as<containers::Collection>()) {
        Ref<containers::Collection> keep(coll);
        emit(key, coll->apply(value));
        return;
      }
      if (current.isFunction()) {
        current(value);
      } else if (!current.isNull() && value.isRecord()) {
        // An object takes the record in place; a value (a point) needs storing.
        Value merged = Dynamo::merge(current, value);
        if (m->set) rt::writeMember(*this, *m, merged);
        else if (!merged.same(current)) refuseReadOnly(key);
      } else {
        rt::writeMember(*this, *m, value);
      }
    }
  } else if (!strict_) {
    if (!data_) data_ = rt::Dict::makeHash();
    if (const Value* held = data_->find(key)) {
      if (auto* coll = held->as<containers::Collection>()) {
        Ref<containers::Collection> keep(coll);
        emit(key, coll->apply(value));
        return;
      }
    }
    data_->set(key, value);
  }
  emit(key, value);
  if (traits_) {
    auto visit = [&](Entity& trait) {
      trait.commitSingleKey(key, value);
      return true;
    };
    forEachTrait(inPlace(visit));
  }
}

void Entity::commit(const Value& changes) {
  if (changes.isNull()) return;
  Ref<Entity> self(this);
  std::vector<Sym> keys = Dynamo::keyList(changes);
  if (!applyOrder_.isNull()) {
    std::vector<Value> asValues(keys.begin(), keys.end());
    Value ordered = Dynamo::ordered(Value(rt::VectorIterator::make(std::move(asValues))), applyOrder_);
    keys.clear();
    rt::forEachItem(ordered, [&](const Value& k) { keys.push_back(k.sym()); });
  }
  for (Sym k : keys) commitSingleKey(k, Dynamo::get(changes, k));
}

void Entity::emit(Sym name, const Value& data) {
  if (!events_) return;
  Nesting nesting(*this, name);
  Ref<Events> events = events_;
  events->emit(name, data);
}

// ---- Paths and lookup

Value Entity::lookup(Sym key) {
  if (key.isNull()) return {};
  if (key == ORV_SYM("context")) return Value(Context::get_bindings());
  if (Entity* h = hub_.get()) return h->lookup(key);
  return lookupSingleKey(key);
}

Value Entity::lookupSingleKey(Sym key) {
  if (key.isNull()) return {};
  if (!isPath(key)) return readOwn(key);
  Value box;
  reach(
      Value(key),
      [&](Entity& holder, Sym k) -> HookRef {
        box = &holder == this ? readOwn(k) : holder.lookup(k);
        return nullptr;
      },
      true);
  return box;
}

Value Entity::readOwn(Sym key) {
  Value v;
  const rt::Member* m = classInfo()->member(key);
  if (m && instanceFields_ && leftOut(key)) m = nullptr;
  if (m) {
    if (m->kind == rt::MemberKind::Method) {
      v = m->invoke(*this, {});
    } else {
      v = m->get(*this);
      if (v.isFunction()) v = v();
    }
  }
  if (v.isNull() && !strict_ && !m && data_) v = data_->get(key);
  if (v.isNull() && traits_) {
    Nesting nesting(*this, key);
    auto visit = [&](Entity& trait) {
      v = trait.lookupSingleKey(key);
      return v.isNull();
    };
    forEachTrait(inPlace(visit));
  }
  return v;
}

HookRef Entity::reach(const Value& path, const ReachFn& fn, bool immediate) {
  if (path.isString()) {
    Sym s = path.sym();
    if (isPath(s)) return remember(reachSegments(s.segments(), fn, immediate));
    return fn(*this, s);
  }
  if (path.isListLike()) {
    std::vector<Sym> segments;
    rt::forEachItem(path, [&](const Value& v) { segments.push_back(v.isString() ? v.sym() : Sym(toString(v))); });
    return reachSegments(segments, fn, immediate);
  }
  return nullptr;
}

HookRef Entity::reachThroughChild(Segments segments, const ReachFn& fn, bool immediate,
                                  const std::function<Ref<Entity>(Sym)>& childNamed) {
  if (segments.size() >= 2) {
    if (Ref<Entity> child = childNamed(segments[0])) return child->reachSegments(segments.subspan(1), fn, immediate);
  }
  return Entity::reachSegments(segments, fn, immediate);
}

HookRef Entity::reachSegments(Segments segments, const ReachFn& fn, bool immediate) {
  if (segments.empty()) return nullptr;
  Ref<Entity> self(this);
  Sym first = segments[0];
  if (segments.size() == 1) return fn(*this, first);

  Value current = lookup(first);
  size_t nextSegment = 1;
  while (!current.isNull()) {
    if (current.as<Entity>()) break;
    if (segments.size() - nextSegment < 2) break;
    current = Dynamo::get(current, segments[nextSegment++]);
  }
  Entity* holder = current.as<Entity>();
  if (!current.isNull() && !holder) return nullptr;  // the path leads into a plain value
  const Segments rest = segments.subspan(nextSegment);

  if (immediate) {
    if (holder) holder->reachSegments(rest, fn, true);
    return nullptr;
  }

  HookRef inner;
  if (holder) {
    Ref<Entity> keep(holder);
    inner = holder->reachSegments(rest, fn, false);
    if (!inner) return nullptr;
  }

  auto state = rt::make<PendingPath>();
  state->rest.assign(rest.begin(), rest.end());
  state->fn = fn;
  state->current = holder;
  state->inner = inner;
  HookRef listener = on(first, Value(rt::fn([state](Value v) {
                          // The walk below reads the state's own copy of the path; dropping this
                          // listener on the way must not free it.
                          Ref<PendingPath> held = state;
                          if (state->done) return;
                          Entity* next = v.as<Entity>();
                          if (next == state->current.get()) return;
                          if (HookRef old = std::move(state->inner)) old->drop();
                          state->current = next;
                          if (next) {
                            Ref<Entity> keep(next);
                            state->inner = next->reachSegments(state->rest, state->fn, false);
                            // A one-off operation has run: stop listening.
                            if (!state->inner) state->finish();
                          }
                        })));
  state->listener = listener;
  Value dropFn = rt::fn([state] {
    if (state->done) return;
    HookRef pending = std::move(state->inner);
    state->finish();
    if (pending) pending->drop();
  });
  Value droppedFn = rt::fn([state] { return state->done; });
  return ProxyHook::make(dropFn, droppedFn);
}

HookRef Entity::on(Sym key, const Value& handler, bool once) {
  if (key.isNull()) return nullptr;
  Value registered = handler;
  if (debug_) {
    Weak<Entity> weak(this);
    registered = rt::fn([weak, key, handler](Value v) {
      if (Entity* e = weak.get()) e->debugTrace(rt::array({"handles", key.str() + " => " + toString(v)}));
      if (handler.isFunction()) handler(v);
    });
  }
  if (!isPath(key)) {
    if (!events_) events_ = rt::make<Events>();
    return events_->on(key, registered, once);
  }
  Weak<Entity> weak(this);
  return reach(Value(key), [weak, handler, registered, once](Entity& holder, Sym k) -> HookRef {
    Entity* self = weak.get();
    if (&holder != self) return holder.on(k, handler, once);
    if (!self->events_) self->events_ = rt::make<Events>();
    return self->events_->on(k, registered, once);
  });
}

HookRef Entity::lookFor(Sym key, const Value& fn) {
  if (key.isNull()) return nullptr;
  return reach(Value(key), [fn](Entity& holder, Sym k) -> HookRef {
    Value v = holder.lookup(k);
    if (!v.isNull()) fn(v);
    return holder.on(k, fn);
  });
}

namespace {
/// The argument record of a wire's reaction. Wires fire every frame, so the record of a firing is
/// kept for the next one, its values emptied (they must not keep anything alive), unless the
/// reaction held on to it: then it is that holder's, and the next firing builds a new one. A firing
/// nested in another finds no spare record and builds its own. The first record is made with the wire.
struct WireArgs {
  std::vector<Sym> names;  // the record's keys, in their order
  Ref<rt::Dict> spare;

  struct Loan {
    WireArgs& owner;
    Ref<rt::Dict> record;
    explicit Loan(WireArgs& o) : owner(o), record(std::move(o.spare)) {
      if (!record || !owner.fits(*record)) record = rt::Dict::makeRecord();
    }
    ~Loan() {
      if (!record->heldOnlyBy(1)) return;  // the reaction kept it, strongly or weakly
      for (Sym n : owner.names) record->set(n, Value());
      owner.spare = std::move(record);
    }
    Loan(const Loan&) = delete;
    Loan& operator=(const Loan&) = delete;
  };

  /// Whether a returned record still has exactly the keys (a reaction may have changed it).
  [[nodiscard]] bool fits(const rt::Dict& record) const {
    const auto& entries = record.entries();
    if (entries.size() != names.size()) return false;
    for (size_t i = 0; i < names.size(); ++i)
      if (entries[i].key != names[i]) return false;
    return true;
  }
};
}  // namespace

void Entity::wire(Sym key, const Value& spec) {
  if (key.isNull() || spec.isNull()) return;
  if (spec.isString()) {
    debugTrace(rt::array({"added wire condition", spec, Value(key)}));
    lookFor(spec.sym(), rt::whileAlive(this, [spec, key](Entity& self, const Value& v) {
              if (self.debug()) self.debugTrace(rt::array({"wire", spec, Value(key)}));
              self.call(key, v);
            }));
    return;
  }
  Value pass = Dynamo::get(spec, ORV_SYM("pass"));
  Value condition = Wire::strictWireIn(Dynamo::get(spec, ORV_SYM("on")));
  Value keyMap = Wire::wireInKeys(condition);
  auto args = std::make_shared<WireArgs>();
  for (const auto& e : keyMap.dict()->entries()) {
    if (e.value.isNull()) continue;
    Sym name = e.value.sym();
    if (std::find(args->names.begin(), args->names.end(), name) == args->names.end()) args->names.push_back(name);
  }
  // Made now, so that the first firing, which may come in the middle of play, finds one too.
  args->spare = rt::Dict::makeRecord();
  for (Sym name : args->names) args->spare->set(name, Value());
  for (const auto& entry : keyMap.dict()->entries()) {
    debugTrace(rt::array({"added wire condition", condition, pass}));
    lookFor(entry.key, Wire::listenerFor(this, condition, entry.key,
                                         [pass, condition, keyMap, key, args](Entity& self, const Value& known) {
                                           // Wires fire every frame: the trace's record only when traced.
                                           if (self.debug()) self.debugTrace(rt::array({"wire", known, condition, pass}));
                                           Value result;
                                           {
                                             WireArgs::Loan loan(*args);
                                             for (const auto& e : keyMap.dict()->entries())
                                               if (!e.value.isNull())
                                                 loan.record->set(e.value.sym(), known.dict()->get(e.key));
                                             result = Wire::react(pass, Value(loan.record));
                                           }
                                           self.call(key, result);
                                         }));
  }
}

void Entity::setHub(const Value& hub) {
  refuseHub(hub);
  hub_ = rt::Conv<Ref<Entity>>::from(hub);
}

void Entity::refuseHub(const Value& hub) const {
  const auto* h = hub.as<Entity>();
  // Writes, reads and `nexus` follow the hubs to the outermost owner: a chain that led back here
  // would be followed for ever.
  for (const Entity* e = h; e; e = e->hub_.get()) {
    if (e == this)
      throw rt::Error(classInfo()->path() + ".hub cannot hold " + h->classInfo()->path() +
                      ": its hubs lead back to this entity");
  }
}

void Entity::refuseOwner(Sym ownerKey, const Value& owner) const {
  if (ownerKey != ORV_SYM("hub")) return;
  refuseHub(owner);
  // Nor may it become a trait of one of its own traits: writes and reads walk the traits, and
  // would walk that loop for ever.
  const auto* o = owner.as<Entity>();
  if (!o || !traits_) return;
  std::vector<const Entity*> pending{this};
  std::unordered_set<const Entity*> seen{this};
  while (!pending.empty()) {
    const Entity* e = pending.back();
    pending.pop_back();
    if (!e->traits_) continue;
    e->traits_->forEachItem([&](const Value& item) {
      const auto* t = item.as<Entity>();
      if (!t || !seen.insert(t).second) return;
      if (t == o)
        throw rt::Error(classInfo()->path() + " cannot be a trait of " + o->classInfo()->path() +
                        ": that entity is already among its own traits");
      pending.push_back(t);
    });
  }
}

Entity* Entity::nexus() {
  Entity* e = this;
  while (Entity* h = e->hub_.get()) e = h;
  return e;
}

// ---- Traits, owned hooks and dropping

HookRef Entity::remember(HookRef hook) {
  if (!hook) return hook;
  if (!externals_) externals_ = rt::make<closures::Externals>();
  return externals_->add(std::move(hook));
}

void Entity::drop() {
  // Marked before "dropped" is announced: a listener that drops this entity again (directly or
  // through another entity's "dropped") finds it dropping and returns.
  if (dropped_ || dropping_) return;
  Ref<Entity> self(this);
  dropping_ = true;
  try {
    emit(ORV_SYM("dropped"), Value(true));
  } catch (...) {
    dropping_ = false;  // a failing listener leaves the entity undropped
    throw;
  }
  dropping_ = false;
  dropped_ = true;
  if (traits_) {
    Ref<containers::Collection> traits = std::move(traits_);
    traits->drop(true);
  }
  releaseRegistrations();
  deferred_ = nullptr;
  guards_ = nullptr;
  releaseData();
  hub_ = nullptr;
  scaffolding::Clicker::deleted(Value(this));
}

void Entity::debugTrace(const Value& args) {
  if (!debug_) return;
  Value name = lookup(ORV_SYM("name"));
  std::string msg = "(" + toString(traitName_) + " " + (name.isNull() ? std::string(")") : toString(name) + ") >");
  bool firstItem = true;
  if (!args.isNull()) {
    rt::forEachItem(args, [&](const Value& v) {
      if (!firstItem) msg += " > ";
      firstItem = false;
      msg += toString(v);
    });
  }
  ORV_TRACE(msg);
}

Value Entity::invalidate(const Value& reason) {
  return Value(rt::fn([reason](Value) { return GResult::Invalid(reason); }));
}

Value Entity::freshOnly() { return Value(rt::make<FreshOnlyGuard>()); }

}  // namespace orv
