#include "RTAction.h"

#include "Dynamo.h"
#include "Entity.h"
#include "Realtime.h"
#include "Tween.h"
#include "Wire.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Run.h"

namespace orv {

const rt::EnumInfo& RTAction::info() {
  static const rt::EnumInfo& e = rt::defineEnum(
      "RTAction", {{"Twn", 2}, {"Apply", 1}, {"Switch", 3}, {"Do", 1}, {"Repeat", 1}, {"Play", 2}, {"Stop", 0}});
  return e;
}

Value RTAction::Twn(Value key, Value tween) { return info().make(0, {std::move(key), std::move(tween)}); }
Value RTAction::Apply(Value data) { return info().make(1, {std::move(data)}); }
Value RTAction::Switch(Value condition, Value ifTrue, Value ifFalse) {
  return info().make(2, {std::move(condition), std::move(ifTrue), std::move(ifFalse)});
}
Value RTAction::Do(Value action) { return info().make(3, {std::move(action)}); }
Value RTAction::Repeat(Value count) { return info().make(4, {std::move(count)}); }
Value RTAction::Play(Value clip, Value mode) { return info().make(5, {std::move(clip), std::move(mode)}); }
Value RTAction::Stop() { return info().make(6); }

bool RTAction::is(const Value& v) {
  rt::EnumValue* e = v.enumValue();
  return e && &e->info() == &info();
}

namespace {

class Script;

/// The scripts that keep their steps' rebuilt tweens. A kept tween's completion holds its script,
/// so a script and what it keeps hold each other; the list lets go of the kept tweens of every
/// script nothing waits on any more, each time another script starts keeping, and of all of them
/// when the run ends.
struct KeptScripts {
  KeptScripts() = default;
  KeptScripts(const KeptScripts&) = delete;
  KeptScripts& operator=(const KeptScripts&) = delete;
  ~KeptScripts();
  std::vector<Script*> scripts;
};
rt::RunLocal<KeptScripts> keptScripts;

/// Whether a rebuilt tree still equals its source: a tree as a copy with the same entries, any
/// other value as itself.
bool sameTree(const Value& copy, const Value& source) {
  if (!source.isTree()) return copy.same(source);
  const rt::Dict* c = copy.isHash() ? copy.dict() : nullptr;
  const rt::Dict* d = source.dict();
  if (!c || !d || c->size() != d->size()) return false;
  for (const auto& e : d->entries()) {
    const Value* found = c->find(e.key);
    if (!found || !sameTree(*found, e.value)) return false;
  }
  return true;
}

/// A compiled script. Its steps are nodes that name the node that follows them (their rest): the
/// continuations handed to animations hold the script, the script holds data, its entity weakly,
/// and the tweens it rebuilt for its steps, until nothing waits on it any more.
class Script final : public rt::Function {
 public:
  struct Node {
    RTAction::Case kind;
    Value a0, a1;
    int next = -1;      // the rest; -1 when the step is the last
    int ifTrue = -1;    // `Switch` branches: the branch action followed by the rest, or the rest itself
    int ifFalse = -1;
    bool counted = false;  // `Repeat` with a count above 0
    int counter = 0;
    /// `Twn`: the tween rebuilt to go on with the script, kept for the step's next run along with
    /// its completion and the step's own completion it wraps. Two, for a step that starts again
    /// from its own completion.
    struct Kept {
      Value tween;
      Value complete;
      Value own;
    };
    Kept kept[2] = {};
  };

  ~Script() override {
    if (kept_) std::erase(keptScripts->scripts, this);
  }

  void compile(const std::vector<Value>& actions) {
    int next = -1;
    for (size_t i = actions.size(); i-- > 0;) next = compileAction(actions[i], next);
    first_ = next;
  }

  /// The script value called with an entity: binds it on the first call, then runs on it.
  Value invoke(rt::Args args) override {
    Ref<Script> keep(this);
    if (!bound_) {
      auto* e = rt::arg(args, 0).as<Entity>();
      if (!e) throw rt::Error("A script runs on an entity");
      entity_ = e;
      bound_ = true;
    }
    if (Ref<Entity> e = entity_.lock()) start(e);
    return {};
  }

  /// Runs the steps from `node` on an entity until one waits or the script ends.
  void run(int node, Ref<Entity> e) {
    Ref<Script> keep(this);
    ++active_;
    struct Active {
      int& count;
      ~Active() { --count; }
    } active{active_};
    while (node >= 0) {
      if (!e || e->isDropped()) return;
      Node& n = nodes_[static_cast<size_t>(node)];
      switch (n.kind) {
        case RTAction::Case::Twn: {
          Sym key = n.a0.isNull() ? ORV_SYM("tween") : Sym(toString(n.a0));
          Value tween = n.next >= 0 ? keptRest(n) : n.a1;
          e->call(key, tween);
          return;
        }
        case RTAction::Case::Apply:
          e->apply(n.a0);
          node = n.next;
          break;
        case RTAction::Case::Switch:
          node = holds(n.a0, e) ? n.ifTrue : n.ifFalse;
          break;
        case RTAction::Case::Do:
          if (n.a0.isFunction()) {
            n.a0(Value(e));
          } else {
            Value action = n.a0;
            rt::forEachItem(action, [&](const Value& f) {
              if (!f.isNull()) f(Value(e));
            });
          }
          node = n.next;
          break;
        case RTAction::Case::Repeat:
          if (n.counted && n.counter == 0) {
            node = n.next;
            break;
          }
          if (n.counted) --n.counter;
          restart(!n.counted);
          return;
        case RTAction::Case::Play:
          if (!play(n, e)) return;
          node = n.next;
          break;
        case RTAction::Case::Stop:
          return;
      }
    }
  }

 private:
  int compileAction(const Value& action, int next) {
    if (!RTAction::is(action)) throw rt::Error("Not an RTAction: " + toString(action));
    rt::EnumValue* ev = action.enumValue();
    Node n{static_cast<RTAction::Case>(ev->index()), ev->arg(0), ev->arg(1)};
    n.next = next;
    if (n.kind == RTAction::Case::Switch) {
      n.ifTrue = ev->arg(1).isNull() ? next : compileAction(ev->arg(1), next);
      n.ifFalse = ev->arg(2).isNull() ? next : compileAction(ev->arg(2), next);
    }
    if (n.kind == RTAction::Case::Repeat && n.a0.isNumber() && n.a0.floatValue() >= 1) {
      n.counted = true;
      n.counter = n.a0.intValue();
    }
    nodes_.push_back(std::move(n));
    return static_cast<int>(nodes_.size()) - 1;
  }

  /// Runs the script from its first step on `e`. A restart asked for while this runs (a loop whose
  /// steps all go on at once) is carried out here, after the current pass, instead of recursing.
  void start(const Ref<Entity>& e) {
    if (running_) {
      restartAsked_ = true;
      return;
    }
    struct Running {
      bool& flag;
      ~Running() { flag = false; }
    } guard{running_};
    running_ = true;
    do {
      restartAsked_ = false;
      run(first_, e);
    } while (restartAsked_);
  }

  /// `Repeat`: the script again from its first step, on its bound entity.
  void restart(bool forever) {
    if (running_ && forever) {
      // Nothing waited since the script last started: an endless loop would hang the frame, so the
      // next pass starts on the next frame.
      Ref<Script> self(this);
      Realtime::delayed(Value(rt::fn([self] {
                          if (Ref<Entity> e = self->entity_.lock()) self->start(e);
                        })),
                        0);
      return;
    }
    if (Ref<Entity> e = entity_.lock()) start(e);
  }

  /// The rest of the script from `node`, as an action value an animation runs on completion.
  Value continuation(int node) {
    Ref<Script> self(this);
    return Value(rt::fn([self, node](Value entity) {
      Ref<Entity> e(entity.as<Entity>());
      if (!e) e = self->entity_.lock();
      self->run(node, e);
    }));
  }

  /// Whether nothing waits on the script: it runs no step, and no animation holds a kept tween.
  [[nodiscard]] bool idle() const {
    if (active_ > 0) return false;
    for (const Node& n : nodes_)
      for (const Node::Kept& k : n.kept)
        if (!k.tween.isNull() && !unused(k)) return false;
    return true;
  }

  /// Lets go of every kept tween, and with them of the completions that hold the script.
  void forget() {
    for (Node& n : nodes_)
      for (Node::Kept& k : n.kept) k = Node::Kept{};
  }

  friend struct KeptScripts;

  /// A kept tween that only its node holds: no animation runs it and no completion of it is
  /// held by anyone else.
  static bool unused(const Node::Kept& k) {
    if (!k.tween.object()->heldOnlyBy(1)) return false;
    const Value& params = k.tween.enumValue()->args().back();
    if (!params.object()->heldOnlyBy(1)) return false;
    const Value* complete = params.dict()->find(ORV_SYM("complete"));
    // The node's own reference and the record's.
    return complete && complete->same(k.complete) && k.complete.object()->heldOnlyBy(2);
  }

  /// Whether a kept tween is the one `withRest` would build from the step's tween as it is now:
  /// whoever ran it may have written into its record, and the step's tween may have changed.
  static bool intact(const Node::Kept& k, const Value& source) {
    const auto& kept = k.tween.enumValue()->args();
    rt::EnumValue* from = source.enumValue();
    if (from->index() != k.tween.enumValue()->index()) return false;
    const auto& args = from->args();
    for (size_t i = 0; i + 1 < args.size(); ++i)
      if (!kept[i].same(args[i])) return false;
    const Value& params = args.back();
    const rt::Dict* copy = kept.back().dict();
    if (params.isNull()) return copy->size() == 1 && k.own.isNull();
    const rt::Dict* d = params.isTree() ? params.dict() : nullptr;
    if (!d) return false;
    const Value* own = d->find(ORV_SYM("complete"));
    if (!(own ? *own : Value()).same(k.own)) return false;
    if (copy->size() != d->size() + (own ? 0 : 1)) return false;
    for (const auto& e : d->entries()) {
      if (e.key == ORV_SYM("complete")) continue;
      const Value* found = copy->find(e.key);
      if (!found || !sameTree(*found, e.value)) return false;
    }
    return true;
  }

  /// The `Twn` step's tween rebuilt to go on with the script: a kept one when nothing holds it and
  /// nothing changed it, otherwise built again (and kept while a place is free).
  Value keptRest(Node& n) {
    const Value& tween = n.a1;
    if (!Tween::is(tween) || Tween::caseOf(tween) == Tween::Case::Now) return withRest(tween, n.next);
    Node::Kept* free = nullptr;
    for (Node::Kept& k : n.kept) {
      if (k.tween.isNull()) {
        if (!free) free = &k;
        continue;
      }
      if (!unused(k)) continue;
      if (intact(k, tween)) return k.tween;
      if (!free) free = &k;
    }
    Value own = Dynamo::get(Tween::params(tween), ORV_SYM("complete"));
    Value built = withRest(tween, n.next);
    if (!free) return built;
    free->tween = built;
    free->complete = Tween::params(built).dict()->get(ORV_SYM("complete"));
    free->own = own;
    if (!kept_) keepTweens();
    return built;
  }

  /// Joins the scripts that keep tweens, after letting go of those of every other script that
  /// nothing waits on.
  void keepTweens() {
    letGoOfIdle();
    keptScripts->scripts.push_back(this);
    kept_ = true;
  }

 public:
  /// Lets go of the kept tweens of every script that nothing waits on.
  static void letGoOfIdle() {
    auto& scripts = keptScripts->scripts;
    for (size_t i = 0; i < scripts.size();) {
      Script* s = scripts[i];
      if (!s->idle()) {
        ++i;
        continue;
      }
      scripts[i] = scripts.back();
      scripts.pop_back();
      s->kept_ = false;
      // Letting go may end the script.
      Ref<Script> hold(s);
      s->forget();
    }
  }

 private:

  /// The tween rebuilt so that its completion goes on with the script.
  Value withRest(const Value& tween, int next) {
    if (!Tween::is(tween)) return tween;
    Value rest = continuation(next);
    if (Tween::caseOf(tween) == Tween::Case::Now) {
      Value value = tween.enumValue()->arg(0);
      // The rest runs before the key receives its value.
      return Tween::Now(Value(rt::fn([rest, value](Value entity) {
        rest(entity);
        return Realtime::evaluate(entity, value);
      })));
    }
    Value params = Tween::params(tween);
    Value own = params.isNull() ? Value() : Dynamo::get(params, ORV_SYM("complete"));
    Value complete = rest;
    if (!own.isNull()) {
      complete = Value(rt::fn([own, rest](Value entity) {
        Realtime::tryClosure(entity, own);
        rest(entity);
      }));
    }
    return Tween::withParams(tween, Dynamo::mergeTrees(rt::array({params, rt::record({{"complete", complete}})})));
  }

  /// A `Switch` condition: a function of the entity, a `WireIn`, or a key that holds a value other
  /// than null and 0.
  static bool holds(const Value& condition, const Ref<Entity>& e) {
    if (condition.isFunction()) return toBool(condition(Value(e)));
    rt::EnumValue* ev = condition.enumValue();
    if (ev && &ev->info() == &WireIn::info()) {
      return Wire::evaluateWireIn(condition, Value(rt::Dict::makeHash()), Wire::fetchFrom(e.get()));
    }
    if (condition.isNull()) return false;
    Value v = e->lookup(condition.isString() ? condition.sym() : Sym(toString(condition)));
    return !v.isNull() && rt::numericValue(v) != 0;
  }

  /// `Play`: answers whether the script goes on at once.
  bool play(const Node& n, const Ref<Entity>& e) {
    std::string name = n.a0.isNull() ? std::string() : toString(n.a0);
    Sym key(name.empty() ? std::string("frame") : name + ".frame");
    rt::EnumValue* mode = n.a1.enumValue();
    if (!mode) return true;  // no play mode: nothing to play
    std::string kind = mode->caseName().str();
    if (kind == "Frame" || kind == "Loop") {
      e->call(key, n.a1);
      return true;
    }
    if (kind != "Frames") return true;
    Value tween = mode->arg(1);
    if (!Tween::is(tween) || Tween::caseOf(tween) == Tween::Case::Now || n.next < 0) {
      e->call(key, n.a1);
      return true;
    }
    std::vector<Value> args = mode->args();
    args[1] = withRest(tween, n.next);
    e->call(key, mode->info().make(mode->index(), std::move(args)));
    return false;
  }

  std::vector<Node> nodes_;
  int first_ = -1;
  Weak<Entity> entity_;
  bool bound_ = false;
  bool running_ = false;
  bool restartAsked_ = false;
  // Runs under way, nested ones included.
  int active_ = 0;
  // Listed among the scripts that keep tweens.
  bool kept_ = false;
};

KeptScripts::~KeptScripts() {
  std::vector<Script*> all = std::move(scripts);
  scripts.clear();
  for (Script* s : all) s->kept_ = false;
  for (Script* s : all) {
    Ref<Script> hold(s);
    s->forget();
  }
}

}  // namespace

void RTAction::letGoOfIdle() { Script::letGoOfIdle(); }

Value RTAction::chain(const Value& actions) {
  std::vector<Value> items = rt::itemsOf(actions);
  if (items.empty()) throw rt::Error("Empty script");
  auto script = rt::make<Script>();
  script->compile(items);
  return Value(script);
}

}  // namespace orv
