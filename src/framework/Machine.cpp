#include "Machine.h"

#include <vector>

#include "Dynamo.h"
#include "Wire.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"

namespace orv {

ORV_DEFINE_CLASS(Machine, "Machine") {
  c.field("_transit", &Machine::transit_)
      .field("_scratchpad", &Machine::scratchpad_)
      .field("_proxyListeners", &Machine::proxyListeners_, rt::keepsObject)
      .field("_stateApplyLock", &Machine::lock_, rt::keepsObject)
      .property("master", &Machine::master, &Machine::setMaster)
      .field("state", &Machine::state_)
      .field("states", &Machine::states_, rt::keepsObject);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Machine>(rt::arg(a, 0))); });
}

Value Machine::master() const {
  if (Entity* e = master_.get()) return Value(e);
  return otherMaster_;
}

void Machine::setMaster(const Value& master) {
  // An entity master owns the machine, so the machine holds it weakly; anything else is data.
  master_ = master.as<Entity>();
  otherMaster_ = master_.get() ? Value() : master;
}

namespace {
/// The machine's guard of "state". A test of a request answers what a write would, and changes
/// nothing: no "exitState", no lock taken, no delayed request queued.
class StateGuard final : public TestableGuard {
 public:
  explicit StateGuard(Weak<Machine> machine) : machine_(std::move(machine)) {}
  Value invoke(rt::Args args) override { return answer(rt::arg(args, 0), false); }
  Value test(const Value& request) override { return answer(request, true); }

 private:
  Value answer(const Value& request, bool testing) {
    Machine* m = machine_.get();
    static const Value dropped = GResult::Invalid("dropped");
    return m ? m->stateGuard(request, testing) : dropped;
  }
  Weak<Machine> machine_;
};

/// A change of state that waits for the machine's lock: it asks for the state it carries, once. A
/// machine keeps the last one for the next wait.
class DelayedChange final : public rt::Function {
 public:
  explicit DelayedChange(Weak<Machine> machine) : machine_(std::move(machine)) {}
  Value invoke(rt::Args) override {
    const Value asked = std::move(request);
    request = Value();
    if (Machine* m = machine_.get()) m->call("state", asked);
    return {};
  }
  void clear() { request = Value(); }
  Value request;

 private:
  Weak<Machine> machine_;
};

Value mergeTree(const Value& acc, const Value& tree) { return Dynamo::mergeTrees(rt::array({acc, tree}), true); }

Value listOf(const Value& v) { return v.isFunction() || !rt::isIterable(v) ? rt::array({v}) : v; }
}  // namespace

void Machine::construct(const Value& params) {
  lock_ = rt::make<closures::Lock>();
  proxyListeners_ = rt::Dict::makeHash();
  states_ = rt::Dict::makeHash();
  Value extra = rt::hash();
  Value triggers = rt::hash();

  Dynamo::iterate(Dynamo::get(params, "triggers"), [&](Sym target, const Value& condition) {
    triggers = mergeTree(triggers, triggerHandlers(Wire::strictWireIn(condition), target));
  });
  Dynamo::iterate(Dynamo::get(params, "states"),
                  [&](Sym name, const Value& description) { setUpState(name, description, extra, triggers); });

  Weak<Machine> weak(this);
  Value guard = Value(rt::make<StateGuard>(weak));
  Value entry = rt::fn([weak](Value name) {
    if (Machine* m = weak.get()) m->enter(name);
  });
  Value dropHandler = rt::fn([weak](Value) {
    if (Machine* m = weak.get()) m->cleanUp();
  });
  Value dropSelf = rt::fn([weak](Value) {
    if (Machine* m = weak.get()) m->drop();
  });
  Value defaults = rt::record({
      {"guards", rt::record({{"state", guard}})},
      {"on", rt::record({{"state", rt::array({entry})}, {"dropped", dropHandler}, {"master.dropped", dropSelf}})},
  });
  Value own = Dynamo::exclude(params, rt::array({"triggers", "states"}));
  Entity::construct(Dynamo::mergeTrees(rt::array({extra, defaults, own}), true));

  for (const auto& trigger : triggers.dict()->entries())
    rt::forEachItem(trigger.value, [&](const Value& handler) { lookFor(trigger.key, handler); });
}

Value Machine::triggerHandlers(const Value& condition, Sym target) {
  auto table = rt::Dict::makeHash();
  Value keys = Wire::wireInKeys(condition);
  for (const auto& entry : keys.dict()->entries()) {
    Value listener = Wire::listenerFor(this, condition, entry.key,
                                       [target](Entity& m, const Value&) { m.call(ORV_SYM("state"), Value(target)); });
    table->set(entry.key, rt::array({listener}));
  }
  return Value(table);
}

void Machine::setUpState(Sym name, const Value& description, Value& extra, Value& triggers) {
  states_->set(name, Dynamo::get(description, "apply"));
  Value inState = WireIn::Match("state", Value(name));

  auto wires = rt::Dict::makeHash();
  Dynamo::iterate(Dynamo::get(description, "wires"), [&](Sym key, const Value& specs) {
    auto converted = rt::Array::make();
    rt::forEachItem(listOf(specs), [&](const Value& s) {
      if (s.isString()) {
        converted->push(Value(Wire::make(WireIn::And(rt::array({inState, WireIn::Let(s, "p0")})), "p0")));
      } else if (s.isEnum()) {
        converted->push(Value(Wire::make(WireIn::And(rt::array({inState, s})), "p0")));
      } else {
        converted->push(Value(Wire::make(
            WireIn::And(rt::array({inState, Wire::strictWireIn(Dynamo::get(s, "on"))})), Dynamo::get(s, "pass"))));
      }
    });
    wires->set(key, Value(converted));
  });
  if (!wires->empty()) extra = mergeTree(extra, rt::hash({{"wires", Value(wires)}}));

  Dynamo::iterate(Dynamo::get(description, "triggers"), [&](Sym target, const Value& condition) {
    Value c = WireIn::And(rt::array({WireIn::Passive(inState), Wire::strictWireIn(condition)}));
    triggers = mergeTree(triggers, triggerHandlers(c, target));
  });

  Weak<Machine> weak(this);
  for (const char* kind : {"on", "once"}) {
    auto handlers = rt::Dict::makeHash();
    Dynamo::iterate(Dynamo::get(description, Sym(kind)), [&](Sym event, const Value& given) {
      auto wrapped = rt::Array::make();
      rt::forEachItem(listOf(given), [&](const Value& handler) {
        wrapped->push(Value(rt::fn([weak, name, handler](Value v) {
          Machine* m = weak.get();
          if (m && m->state_.isString() && m->state_.sym() == name) handler(v);
        })));
      });
      handlers->set(event, Value(wrapped));
    });
    if (!handlers->empty()) extra = mergeTree(extra, rt::hash({{Sym(kind), Value(handlers)}}));
  }
}

namespace {
/// The acceptance of a change to the named state: one verdict per state name, built at its first use.
const Value& changeTo(Sym state) {
  static const Value reason("State changed");
  static const Ref<rt::Dict> verdicts = rt::Dict::makeHash();
  if (const Value* v = verdicts->find(state)) return *v;
  verdicts->set(state, GResult::Constrained(Value(state), reason));
  return *verdicts->find(state);
}
}  // namespace

Value Machine::stateGuard(const Value& request, bool testing) {
  Value name, transit;
  if (request.isString()) {
    name = request;
  } else if (auto* a = request.array()) {
    name = Value(toString(a->get(0)));
    transit = a->get(1);
  } else {
    throw rt::Error("Invalid state description: " + toString(request));
  }
  // Guards answer on every write of "state", often a refusal: the constant verdicts are built once.
  static const Value already = GResult::Invalid("Already in that state");
  static const Value unknown = GResult::Invalid("There is no such state");
  static const Value delayed = GResult::Invalid("State change delayed");
  if (dynEquals(name, state_)) return already;
  if (!states_->exists(name.sym())) return unknown;
  if (lock_->keys() == 0) {
    if (testing) return changeTo(name.sym());
    // Held until "state" is committed: a change asked for meanwhile waits for this one.
    lock_->add();
    changeHeld_ = true;
    try {
      call("exitState", Value());
    } catch (...) {
      changeHeld_ = false;
      lock_->releaseWithoutRunning();
      throw;
    }
    transit_ = transit;
    return changeTo(name.sym());
  }
  if (testing) return delayed;
  // The kept change carries this one, unless it still waits itself: then one of its own.
  Ref<DelayedChange> change(&rt::reuseLone<DelayedChange>(
      delayedChange_, [this] { return rt::make<DelayedChange>(Weak<Machine>(this)); }));
  change->request = request;
  lock_->request(Value(change));
  return delayed;
}

Value Machine::applySingleKey(Sym key, const Value& value) {
  bool heldBefore = changeHeld_;
  Value verdict;
  try {
    verdict = Entity::applySingleKey(key, value);
  } catch (...) {
    if (!heldBefore && changeHeld_) {
      changeHeld_ = false;
      lock_->releaseWithoutRunning();
    }
    throw;
  }
  // A trait vetoed the change after this write's guard took the lock: nothing will be committed.
  if (key == ORV_SYM("state") && GResult::caseOf(verdict) != GResult::Case::Constrained && !heldBefore &&
      changeHeld_) {
    changeHeld_ = false;
    Ref<closures::Lock> lock = lock_;
    lock->drop();
  }
  return verdict;
}

void Machine::commitSingleKey(Sym key, const Value& value) {
  if (!(changeHeld_ && key == ORV_SYM("state"))) {
    Entity::commitSingleKey(key, value);
    return;
  }
  changeHeld_ = false;
  Ref<Machine> self(this);
  closures::LockHold hold(*lock_, std::adopt_lock);  // the key the guard took
  Entity::commitSingleKey(key, value);
  // Changes asked for meanwhile run here, not from a destructor, so their errors reach the writer.
  hold.release();
}

namespace {
/// The map of a state's entry values, kept emptied between entries for its room: machines change
/// state all the time, and an entry often sets off another machine's (a few are kept for those).
/// One whose map a writer kept builds its own.
class EntryValues {
 public:
  EntryValues() {
    if (spares().empty()) {
      map_ = rt::Dict::makeHash();
    } else {
      map_ = std::move(spares().back());
      spares().pop_back();
    }
  }
  ~EntryValues() {
    if (!map_->heldOnlyBy(1) || spares().size() >= kKept) return;
    map_->clearKeepingRoom();
    spares().push_back(std::move(map_));
  }
  EntryValues(const EntryValues&) = delete;
  EntryValues& operator=(const EntryValues&) = delete;
  rt::Dict* operator->() const { return map_.get(); }
  [[nodiscard]] Value value() const { return Value(map_); }

 private:
  static constexpr size_t kKept = 8;
  static std::vector<Ref<rt::Dict>>& spares() {
    static std::vector<Ref<rt::Dict>> s = [] {
      std::vector<Ref<rt::Dict>> v;
      v.reserve(kKept);
      return v;
    }();
    return s;
  }
  Ref<rt::Dict> map_;
};
}  // namespace

void Machine::enter(const Value& name) {
  Ref<Machine> self(this);
  Value entryValues = states_ ? states_->get(name.sym()) : Value();
  EntryValues prepared;
  Dynamo::iterate(entryValues, [&](Sym key, const Value& v) {
    if (key == ORV_SYM("_")) {
      if (v.isFunction()) {
        apply(v());
      } else if (!v.isNull() && rt::isIterable(v)) {
        rt::forEachItem(v, [](const Value& f) {
          if (f.isFunction()) f();
        });
      }
      prepared->set(key, Value());
    } else {
      prepared->set(key, v.isFunction() ? v() : v);
    }
  });
  apply(prepared.value());
  call("enterState", transit_);
}

void Machine::emit(Sym name, const Value& data) {
  Ref<Machine> self(this);
  closures::LockHold hold(*lock_);
  Entity::emit(name, data);
  hold.release();
}

HookRef Machine::reachSegments(Segments segments, const ReachFn& fn, bool immediate) {
  // "state.<key>" goes to the current state's scratchpad, made on first use.
  return reachThroughChild(segments, fn, immediate, [this](Sym first) -> Ref<Entity> {
    if (first != ORV_SYM("state") || !state_.isString()) return nullptr;
    if (!scratchpad_) scratchpad_ = rt::Dict::makeHash();
    Sym current = state_.sym();
    Ref<Entity> pad(scratchpad_->get(current).as<Entity>());
    if (!pad) {
      pad = Entity::create(rt::record({{"strict", false}}));
      scratchpad_->set(current, Value(pad));
    }
    return pad;
  });
}

HookRef Machine::proxied(Sym path, const Value& fn, bool once, bool isLookFor) {
  std::string proxy = "proxy_" + path.str();
  for (char& ch : proxy)
    if (ch == '.') ch = '_';
  Sym proxyKey(proxy);
  HookRef hook = Entity::on(proxyKey, fn, once);
  if (!proxyListeners_->exists(proxyKey)) {
    Weak<Machine> weak(this);
    Value forward = rt::fn([weak, proxyKey](Value v) {
      if (Machine* m = weak.get()) m->emit(proxyKey, v);
    });
    HookRef forwarding = isLookFor ? Entity::lookFor(path, forward) : Entity::on(path, forward);
    proxyListeners_->set(proxyKey, Value(forwarding));
  }
  return hook;
}

HookRef Machine::on(Sym key, const Value& handler, bool once) {
  if (key.isNull()) return nullptr;
  if (!key.hasDot()) return Entity::on(key, handler, once);
  return proxied(key, handler, once, false);
}

HookRef Machine::lookFor(Sym key, const Value& fn) {
  if (key.isNull()) return nullptr;
  if (!key.hasDot()) return Entity::lookFor(key, fn);
  return proxied(key, fn, false, true);
}

void Machine::cleanUp() {
  if (scratchpad_) {
    Ref<rt::Dict> pads = std::move(scratchpad_);
    for (const auto& e : pads->entries())
      if (auto* pad = e.value.as<Entity>()) pad->drop();
  }
  transit_ = Value();
  delayedChange_ = Value();
}

void Machine::drop() {
  if (isDropped()) return;
  Ref<Machine> self(this);
  Entity::drop();
  // The scratch entities go even when a caller's "dropped" handler replaced the machine's own.
  cleanUp();
}

}  // namespace orv
