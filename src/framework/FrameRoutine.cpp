#include "FrameRoutine.h"

#include <algorithm>
#include <vector>

#include "platform/events/EventValue.h"
#include "platform/time/Clock.h"
#include "runtime/Conv.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"

namespace orv {

ORV_DEFINE_CLASS(FrameRoutine, "FrameRoutine") {
  c.property(
       "_routine", [](FrameRoutine& r) { return r.dropped() ? Value() : Value(r.routine_); },
       &FrameRoutine::setFunction)
      .property("paused", &FrameRoutine::paused, &FrameRoutine::set_paused)
      .method("set_paused", &FrameRoutine::set_paused);
  c.staticProperty(
       "_eventGenerator", [] { return Value(Ref<platform::MovieClip>(FrameRoutine::currentEventGenerator())); },
       [](const Value& clip) { FrameRoutine::setEventGenerator(rt::Conv<Ref<platform::MovieClip>>::from(clip)); })
      .staticFieldAt("DEFAULT_FRAME_DURATION", []() -> double& { return FrameRoutine::DEFAULT_FRAME_DURATION(); })
      .staticMethod("eventGenerator", [] { return Value(FrameRoutine::eventGenerator()); })
      .staticMethod("getCurrentTime", [] { return FrameRoutine::getCurrentTime(); })
      .staticMethod("applyPause", [](Value r, Value p) { FrameRoutine::applyPause(r, p); })
      .staticMethod("add", [](Value listener) { FrameRoutine::addListener(listener); })
      .staticMethod("remove", [](Value listener) { FrameRoutine::removeListener(listener); });
  c.constructor([](rt::Args a) { return Ref<Object>(FrameRoutine::make(rt::arg(a, 0))); });
}

ORV_DEFINE_CLASS(MultiRoutine, "MultiRoutine") {
  c.field("routines", &MultiRoutine::routines);
  c.constructor([](rt::Args a) { return Ref<Object>(MultiRoutine::make(rt::arg(a, 0))); });
}

namespace {
constexpr size_t kRoomForRoutines = 512;
}  // namespace

/// The shared clip of one run; the routines registered on it stop when the run is reset.
struct FrameRoutine::Generator {
  Generator() = default;
  Generator(const Generator&) = delete;
  Generator& operator=(const Generator&) = delete;
  ~Generator() { FrameRoutine::unlistAll(); }

  Ref<platform::MovieClip> clip;
  /// The clip's first listener, which times its frames (see `prepare`).
  platform::ListenerId timing = 0;
  /// When the latest two dispatches of the clip's enter-frame began, the latest last.
  double frameStarted = 0, frameBefore = 0;
  /// Function values registered by name with `add`, with their registrations; a function is
  /// registered once however often it is added, as the engine does for one listener of one event.
  std::vector<std::pair<Value, platform::ListenerId>> named;
};

namespace {
rt::RunLocal<FrameRoutine::Generator> theGenerator;

struct FrameDuration {
  double seconds = 1.0 / 60.0;
};
rt::RunLocal<FrameDuration> theFrameDuration;

Ref<platform::MovieClip>& generator() { return theGenerator->clip; }
std::vector<std::pair<Value, platform::ListenerId>>& namedListeners() { return theGenerator->named; }

constexpr double kMaxStep = 0.04;

/// Readies a clip to be the shared one: the clip left behind must stop timing the frames, or a
/// frame would be timed twice and seem to take no time.
void prepare(platform::MovieClip& clip) {
  // Every running routine listens on this clip, and routines start and end all the time: with
  // room for a busy level's routines made at once, a frame that runs more of them than any
  // frame before makes nothing.
  clip.reserveListeners(kRoomForRoutines);
  // First of the clip's listeners, so it runs before every routine of a frame.
  theGenerator->timing = clip.on(platform::events::enterFrame, [](platform::Event&) {
    FrameRoutine::Generator& g = *theGenerator;
    g.frameBefore = g.frameStarted;
    g.frameStarted = FrameRoutine::getCurrentTime();
  });
}

/// A function value added by name, as the clip calls it.
platform::Listener namedListener(const Value& listener) {
  return [listener](platform::Event& e) {
    if (listener.isFunction()) listener(platform::eventValue(e));
  };
}
}  // namespace

double& FrameRoutine::DEFAULT_FRAME_DURATION() { return theFrameDuration->seconds; }

const Ref<platform::MovieClip>& FrameRoutine::eventGenerator() {
  if (!generator()) {
    generator() = rt::make<platform::MovieClip>();
    prepare(*generator());
  }
  return generator();
}

platform::MovieClip* FrameRoutine::currentEventGenerator() { return generator().get(); }

void FrameRoutine::setEventGenerator(const Ref<platform::MovieClip>& clip) {
  if (clip == generator()) return;
  if (!clip) {
    resetEventGenerator();
    return;
  }
  Ref<platform::MovieClip> old = std::move(generator());
  if (old) old->off(theGenerator->timing);
  generator() = clip;
  prepare(*clip);
  if (!old) return;
  // Everything registered on the old clip moves, oldest first: ids grow with each registration,
  // so the clip calls them in the order it did.
  struct Registration {
    platform::ListenerId id;
    FrameRoutine* routine;
    size_t named;
  };
  std::vector<Registration> moving;
  for (FrameRoutine* r = first_; r; r = r->nextListed_) moving.push_back({r->listener_, r, 0});
  auto& named = namedListeners();
  for (size_t i = 0; i < named.size(); ++i) moving.push_back({named[i].second, nullptr, i});
  std::sort(moving.begin(), moving.end(), [](const Registration& a, const Registration& b) { return a.id < b.id; });
  for (const Registration& m : moving) {
    old->off(m.id);
    if (FrameRoutine* r = m.routine) {
      r->listen();
      if (r->held_) clip->hold(r->listener_, true);
    } else {
      named[m.named].second = add(namedListener(named[m.named].first));
    }
  }
  platform::DisplayObjectContainer* parent = old->parent();
  if (parent && !clip->parent()) {
    parent->addChildAt(clip.get(), parent->getChildIndex(old.get()));
    parent->removeChild(old.get());
  }
}

void FrameRoutine::unlistAll() {
  while (first_) first_->unlist();
}

void FrameRoutine::resetEventGenerator() {
  // Routines registered on the old clip stop with it.
  unlistAll();
  generator() = nullptr;
  namedListeners().clear();
}

platform::ListenerId FrameRoutine::add(platform::Listener listener) {
  return eventGenerator()->on(platform::events::enterFrame, std::move(listener));
}

void FrameRoutine::remove(platform::ListenerId id) {
  if (generator()) generator()->off(id);
}

void FrameRoutine::addListener(const Value& listener) {
  auto& named = namedListeners();
  for (const auto& entry : named)
    if (entry.first.same(listener)) return;
  named.emplace_back(listener, add(namedListener(listener)));
}

void FrameRoutine::removeListener(const Value& listener) {
  auto& named = namedListeners();
  for (auto it = named.begin(); it != named.end(); ++it) {
    if (!it->first.same(listener)) continue;
    platform::ListenerId id = it->second;
    named.erase(it);
    remove(id);
    return;
  }
}

// Monotonic seconds: epoch seconds as a double keep only about a quarter of a microsecond of
// precision, and a wall clock set back would stall every motion.
double FrameRoutine::getCurrentTime() { return platform::clock().now(); }

void FrameRoutine::applyPause(const Value& routine, const Value& pause) {
  auto* r = routine.as<FrameRoutine>();
  if (r && !r->dropped()) r->set_paused(toBool(pause));
}

FrameRoutine::FrameRoutine(const Value& routine) {
  if (routine.isNull()) return;
  routine_ = routine;
  enlist();
}

Ref<FrameRoutine> FrameRoutine::makeIdle(const Value& routine) {
  auto r = rt::make<FrameRoutine>(Value());
  r->routine_ = routine;
  return r;
}

void FrameRoutine::enlist() {
  previous_ = getCurrentTime();
  hasRun_ = false;
  held_ = resumed_ = false;
  // The registration keeps the routine alive until it ends.
  retain();
  listen();
  ++registered_;
  nextListed_ = first_;
  previousListed_ = nullptr;
  if (first_) first_->previousListed_ = this;
  first_ = this;
}

void FrameRoutine::listen() {
  // The listener holds a plain pointer, which the listener list stores without allocating.
  listener_ = add([this](platform::Event&) { step(); });
}

void FrameRoutine::unlist() {
  if (listener_ == 0) return;
  platform::ListenerId id = listener_;
  listener_ = 0;
  --registered_;
  if (previousListed_) previousListed_->nextListed_ = nextListed_;
  else first_ = nextListed_;
  if (nextListed_) nextListed_->previousListed_ = previousListed_;
  previousListed_ = nextListed_ = nullptr;
  remove(id);
  // A dead listener is never called again, and a running step holds its own reference.
  release();
}

void FrameRoutine::rewind() {
  if (listener_ != 0 || routine_.isNull()) return;
  paused_ = false;
  enlist();
}

FrameRoutine::~FrameRoutine() = default;

void FrameRoutine::step() {
  Ref<FrameRoutine> keep(this);
  double now = getCurrentTime();
  // Resumed after being held back: its clock would have read the frame before this one (when
  // resumed before its turn in this frame) or the frame it was resumed in (after its turn, or
  // between frames), which is the frame before this one too.
  if (resumed_) previous_ = theGenerator->frameBefore;
  resumed_ = false;
  double elapsed = now - previous_;
  previous_ = now;
  if (paused_ && hasRun_) {
    hold(true);
    return;
  }
  if (listener_ == 0) return;
  // Set first: the function may rewind this routine, which must then count as not yet run.
  hasRun_ = true;
  Value f = routine_;
  ++stepping_;
  struct Stepping {
    int& count;
    ~Stepping() { --count; }
  } stepping{stepping_};
  f(elapsed < kMaxStep ? elapsed : kMaxStep);
}

bool FrameRoutine::set_paused(bool value) {
  paused_ = value;
  // Paused before its first frame, it still runs once; it is held back from its next frame on.
  hold(value && hasRun_);
  return value;
}

void FrameRoutine::hold(bool held) {
  if (held == held_ || listener_ == 0) return;
  held_ = held;
  if (!held) resumed_ = true;
  if (generator()) generator()->hold(listener_, held);
}

void FrameRoutine::drop() { unlist(); }

void FrameRoutine::setFunction(const Value& routine) {
  if (routine.isNull()) {
    drop();
    return;
  }
  if (!routine.isFunction()) throw rt::Error("Invalid cast");
  routine_ = routine;
  rewind();
}

MultiRoutine::MultiRoutine(Value group) : FrameRoutine(Value(rt::fn([](double) {}))), routines(std::move(group)) {}

MultiRoutine::MultiRoutine(Value group, const Value& step) : FrameRoutine(step), routines(std::move(group)) {}

bool MultiRoutine::set_paused(bool value) {
  if (!dropped() && !routines.isNull()) {
    rt::forEachItem(routines, [&](const Value& r) {
      auto* routine = r.as<FrameRoutine>();
      if (routine && !routine->dropped()) routine->set_paused(value);
    });
  }
  return FrameRoutine::set_paused(value);
}

void MultiRoutine::drop() {
  Ref<MultiRoutine> keep(this);
  if (!routines.isNull()) {
    rt::forEachItem(routines, [](const Value& r) {
      if (auto* routine = r.as<FrameRoutine>()) routine->drop();
    });
  }
  FrameRoutine::drop();
}

}  // namespace orv
