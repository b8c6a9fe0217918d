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

/// A compiled script. Its steps are nodes that name the node that follows them (their rest), so
/// nothing in the script points back at it: the continuations handed to animations hold the script,
/// the script holds only data and its entity, weakly.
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
  };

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
    while (node >= 0) {
      if (!e || e->isDropped()) return;
      Node& n = nodes_[static_cast<size_t>(node)];
      switch (n.kind) {
        case RTAction::Case::Twn: {
          Sym key = n.a0.isNull() ? ORV_SYM("tween") : Sym(toString(n.a0));
          Value tween = n.next >= 0 ? withRest(n.a1, n.next) : n.a1;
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
};

}  // namespace

Value RTAction::chain(const Value& actions) {
  std::vector<Value> items = rt::itemsOf(actions);
  if (items.empty()) throw rt::Error("Empty script");
  auto script = rt::make<Script>();
  script->compile(items);
  return Value(script);
}

}  // namespace orv
