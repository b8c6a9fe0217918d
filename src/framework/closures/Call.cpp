#include "framework/closures/Call.h"

#include <memory>

#include "framework/closures/Async.h"
#include "framework/closures/Lock.h"
#include "framework/closures/ProxyHook.h"
#include "framework/closures/TimerToken.h"
#include "runtime/Array.h"
#include "runtime/Iterator.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"

namespace orv::closures {

namespace {
/// The deferred-call queue of one run; dropped, with the calls it still holds, when the run is reset.
struct DeferredQueue {
  DeferredQueue() = default;
  DeferredQueue(const DeferredQueue&) = delete;
  DeferredQueue& operator=(const DeferredQueue&) = delete;
  ~DeferredQueue() {
    Value q = std::move(queue);
    if (auto* a = q.as<Async>()) a->drop();
  }
  Value queue;
};

rt::RunLocal<DeferredQueue> theQueue;

Value& deferredQueue() { return theQueue->queue; }

std::vector<Value> argumentsOf(const Value& args) {
  if (args.isNull()) return {};
  if (auto* a = args.array()) return a->items();
  if (rt::isIterable(args)) return rt::itemsOf(args);
  return {args};
}
}  // namespace

ORV_DEFINE_CLASS(Call, "closures.Call") {
  c.field("closure", &Call::closure).method("apply", [](Call& self, Value args) {
    return args.isNull() ? self.apply() : self.apply(rt::itemsOf(args));
  });
  using V = Value;
  c.staticMethod("call", [](V f, V args) { return Call::call(f, argumentsOf(args)); })
      .staticMethod("later", [](V f) { return V(Call::later(f)); })
      .staticMethod("delayed", [](V f, V seconds, V args) { return V(Call::delayed(f, seconds, args)); })
      .staticMethod("recurring",
                    [](V f, V seconds, V times, V args) { return V(Call::recurring(f, seconds, times, args)); })
      .staticMethod("grouped", [](V fns, V items, V done) { return V(Call::grouped(fns, items, done)); })
      .staticMethod("iterate", [](V items, V step, V done) { return V(Call::iterate(items, step, done)); })
      .staticMethod("sequence", [](V items, V step, V done) { return V(Call::sequence(items, step, done)); })
      .staticMethod("cps", [](V fns, V loop, V initial) { return V(Call::cps(fns, loop, initial)); });
  // Null until the first `later` makes the queue.
  rt::StaticMember blocks(rt::Sym("_deferredBlocks"), rt::MemberKind::Field);
  blocks.get = [] { return deferredQueue(); };
  blocks.set = [](const Value& v) { deferredQueue() = v; };
  c.info().addStatic(std::move(blocks));
  c.constructor([](rt::Args a) { return Ref<Object>(Call::make(rt::arg(a, 0))); });
}

Value Call::apply(rt::Args args) {
  if (!closure.isFunction()) return {};
  Value f = closure;  // the call may drop this hook
  return f(args);
}

Value Call::call(const Value& f, rt::Args args) { return f.isFunction() ? f(args) : Value(); }


namespace {
/// Seconds as the schedulers read them: anything that is not a positive number means "at once".
double positiveSeconds(const Value& seconds) { return seconds.isNumber() ? seconds.floatValue() : 0; }

Ref<platform::Timer> timerFor(double seconds, int repeat) {
  double ms = seconds * 1000;
  if (ms <= 20) ms = 20;  // the engine's timers do not go below 20 ms
  return platform::Timer::make(ms, repeat);
}

struct TimerSlot : rt::Object {
  Ref<platform::Timer> timer;
};
}  // namespace

const Value& Call::deferredBlocks() {
  if (deferredQueue().isNull()) deferredQueue() = Value(Entity::create<Async>());
  return deferredQueue();
}

HookRef Call::later(const Value& f) { return deferredBlocks().as<Async>()->addJob(f); }

namespace {
/// A delayed (one tick, listened on completion) or recurring (every tick) call on an engine timer.
HookRef scheduled(const Value& f, const Value& seconds, int repeat, platform::EventType fireOn, const Value& args) {
  if (!f.isFunction()) return nullptr;
  std::vector<Value> arguments = argumentsOf(args);
  double s = positiveSeconds(seconds);
  if (!(s > 0)) {
    f(arguments);
    return nullptr;
  }
  auto slot = rt::make<TimerSlot>();
  slot->timer = timerFor(s, repeat);
  slot->timer->on(fireOn, [f, arguments](platform::Event&) { f(arguments); });
  auto token = TimerToken::make(slot->timer, Value(rt::fn([slot] { slot->timer = nullptr; })));
  slot->timer->start();
  return token;
}
}  // namespace

HookRef Call::delayed(const Value& f, const Value& seconds, const Value& args) {
  return scheduled(f, seconds, 1, platform::Timer::timerCompleteEvent(), args);
}

HookRef Call::recurring(const Value& f, const Value& seconds, const Value& times, const Value& args) {
  int repeat = times.isNull() ? 0 : std::max(0, times.intValue());
  return scheduled(f, seconds, repeat, platform::Timer::timerEvent(), args);
}

HookRef Call::grouped(const Value& functions, const Value& itemsValue, const Value& onComplete) {
  std::vector<Value> fns = functions.isFunction() ? std::vector<Value>{functions} : argumentsOf(functions);
  // Works on its own copy: the caller's array is never lengthened.
  std::vector<Value> items = itemsValue.isArray() ? itemsValue.array()->items() : std::vector<Value>{itemsValue};
  Value last = items.empty() ? Value() : items.back();
  while (items.size() < fns.size()) items.push_back(last);

  auto results = rt::Array::make();
  auto lock = rt::make<Lock>();
  auto hooks = rt::Array::make();
  size_t k = 0;
  for (const auto& item : items) {
    Value step = k < fns.size() ? fns[k] : Value();
    lock->add();
    size_t slot = results->size();
    results->push(Value());
    Value done = rt::fn([results, lock, slot](Value result) {
      results->set(slot, result);
      lock->drop();
    });
    Value started = step(item, done);
    if (IHook::of(started)) hooks->push(started);
    if (k + 1 < fns.size()) ++k;
  }
  auto finished = std::make_shared<bool>(false);
  lock->request(Value(rt::fn([onComplete, results, finished](Value) {
    *finished = true;
    Call::call(onComplete, std::vector<Value>{Value(results)});
  })));
  // A cancelled group must not report completion later, as with `iterate`.
  if (!*finished) hooks->push(Value(ProxyHook::make(Value(rt::fn([lock] { lock->dropRequests(); })))));
  return hooks->empty() ? nullptr : HookRef(ProxyHook::multi(Value(hooks)));
}

namespace {
struct Iteration : rt::Object {
  Ref<Lock> lock;
  bool finished = false;
};
}  // namespace

HookRef Call::iterate(const Value& items, const Value& step, const Value& onComplete) {
  auto state = rt::make<Iteration>();
  state->lock = rt::make<Lock>();
  std::vector<HookRef> hooks;
  if (!items.isNull()) {
    rt::forEachItem(items, [&](const Value& item) {
      state->lock->add();
      Value done = rt::fn([state] {
        if (Ref<Lock> l = state->lock) l->drop();
      });
      Value started = step(item, done);
      if (IHook* h = IHook::of(started)) hooks.emplace_back(h);
    });
  }
  state->lock->request(Value(rt::fn([state, onComplete](Value) {
    state->lock = nullptr;
    state->finished = true;
    Call::call(onComplete);
  })));
  if (!state->finished) {
    hooks.push_back(ProxyHook::make(Value(rt::fn([state] {
      if (Ref<Lock> l = std::move(state->lock)) l->dropRequests();
    }))));
  }
  if (hooks.empty()) return nullptr;
  if (hooks.size() == 1) return hooks[0];
  auto group = rt::Array::make();
  for (auto& h : hooks) group->push(Value(h));
  return ProxyHook::multi(Value(group));
}

namespace {
struct Chain : rt::Object {
  Ref<rt::Iterator> it;
  HookRef current;
  Value next;
  Value functions;
  bool loop = false;
};
}  // namespace

namespace {
struct Sequence : rt::Object {
  Ref<rt::Iterator> it;
  HookRef current;
  Value next;
  int pending = 0;       // calls of `next` not yet acted on
  bool running = false;  // a loop below is acting on them
};
}  // namespace

HookRef Call::sequence(const Value& items, const Value& step, const Value& onComplete) {
  auto state = rt::make<Sequence>();
  state->it = rt::iteratorOf(items);
  // The continuation keeps the sequence alive until it ends or is dropped, as whoever holds it
  // expects. A step that calls it at once does not nest the next step inside its own call: the
  // call is counted and the loop already running takes the next step when this one returns, so a
  // long run of steps that go on at once keeps its order without deepening the stack.
  state->next = rt::fn([s = state, step, onComplete] {
    Ref<Sequence> keep = s;
    if (!s->it) return;
    ++s->pending;
    if (s->running) return;
    s->running = true;
    struct Stop {
      Sequence& seq;
      ~Stop() {
        seq.running = false;
        seq.pending = 0;
      }
    } stop{*s};
    while (s->pending > 0 && s->it) {
      --s->pending;
      if (s->it->hasNext()) {
        Value item = s->it->next();
        Value started = step(item, s->next);
        // The hook of the step the sequence now waits for, the one that ran last.
        s->current = HookRef(IHook::of(started));
      } else {
        s->it = nullptr;
        s->next = Value();  // ends the sequence's hold on itself
        Call::call(onComplete);
      }
    }
  });
  Value next = state->next;
  next();
  if (!state->it) return nullptr;
  return ProxyHook::make(Value(rt::fn([state] {
    if (HookRef h = std::move(state->current)) h->drop();
    state->it = nullptr;
    state->next = Value();
  })));
}

HookRef Call::cps(const Value& functions, const Value& loop, const Value& initial) {
  if (functions.isNull() || !rt::isIterable(functions)) return nullptr;
  auto state = rt::make<Chain>();
  state->functions = functions;
  state->loop = toBool(loop);
  state->it = rt::iteratorOf(functions);
  // The continuation keeps the chain alive until the chain ends or is dropped.
  state->next = rt::fn([s = state](Value x) {
    Ref<Chain> keep = s;
    if (!s->it) return;
    auto end = [&s] {
      s->it = nullptr;
      s->next = Value();  // ends the chain's hold on itself
    };
    if (s->it->hasNext()) {
      Value f = s->it->next();
      if (!f.isFunction()) return end();  // the chain stops here
      Value started = x.isNull() ? f(s->next) : f(x, s->next);
      s->current = HookRef(IHook::of(started));
    } else if (s->loop) {
      s->it = rt::iteratorOf(s->functions);
      Value again = s->next;
      again(x);
    } else {
      end();
    }
  });
  Value next = state->next;
  next(initial);
  return ProxyHook::make(Value(rt::fn([state] {
    if (HookRef h = std::move(state->current)) h->drop();
    state->it = nullptr;
    state->next = Value();
  })));
}

}  // namespace orv::closures
