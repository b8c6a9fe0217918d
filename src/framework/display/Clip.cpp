#include "framework/display/Clip.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/PlayMode.h"
#include "framework/resources/Frames.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/display/Tilesheet.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"

namespace orv::display {

namespace {

constexpr double kClipFrameTime = 0.016666666666666666;
// Beyond this a frame lasts longer than any program runs; it keeps the arithmetic finite.
constexpr double kClipMaxSlowdown = 1e9;
// The runs a clip keeps for its tweened modes: one, and another for each mode played from a run's
// own step.
constexpr size_t kClipMaxRuns = 4;

// The slowdown the timing uses: one that is no positive number plays at the default speed, a huge
// or infinite one holds each frame.
double clipSlowdown(double s) {
  if (!(s > 0)) return 1;
  return s < kClipMaxSlowdown ? s : kClipMaxSlowdown;
}

// The index after "#": a leading integer, 0 when there is none.
int clipParseIndex(std::string_view s) {
  size_t i = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
  long long v = 0;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9' && v < 1000000000; ++i) v = v * 10 + (s[i] - '0');
  return static_cast<int>(negative ? -v : v);
}

// A frame number of a `Frames` tween against a set of n frames: negative counts from the end,
// null is n.
Value clipFrameNumber(const Value& v, int n) {
  if (v.isNull()) return Value(n);
  if (v.isNumber() && v.floatValue() < 0) return Value(v.floatValue() + n);
  return v;
}

}  // namespace

ORV_DEFINE_CLASS(Clip, "display.Clip") {
  c.field("_lock", &Clip::lock_)
      .field("_frameSequence", &Clip::frameSequence_)
      .field("_frames", &Clip::frames_, rt::keepsObject)
      .field("_hook", &Clip::hook_)
      .field("mirrorY", &Clip::mirrorY_)
      .field("mirrorX", &Clip::mirrorX_)
      .field("mirror", &Clip::mirror_)
      .property("frameKey", [](Clip& clip) { return clip.frameKey_; }, &Clip::set_frameKey)
      .field("frameSet", &Clip::frameSet_)
      // Writing `frames` changes no set; sets are added with `setFrames`.
      .property("frames", &Clip::get_frames, [](Clip&, Value) {})
      .field("source", &Clip::source_)
      .field("slowdown", &Clip::slowdown_)
      .field("paused", &Clip::paused_)
      .method("playing", &Clip::playing)
      .method("frame", &Clip::frame)
      .method("set_frameKey", &Clip::set_frameKey)
      .method("updateFrame", &Clip::updateFrame)
      .method("setFrames", &Clip::setFrames)
      .method("get_frames", &Clip::get_frames);
  c.staticFieldAt("LAST", []() -> int& { return Clip::LAST(); })
      .staticFieldAt("DEFAULT", []() -> std::string& { return Clip::DEFAULT(); });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Clip>(rt::arg(a, 0))); });
}

namespace {
struct ClipStatics {
  int last = -1;
  std::string defaultSet = "default";
};
rt::RunLocal<ClipStatics> clipStatics;
}  // namespace

int& Clip::LAST() { return clipStatics->last; }
std::string& Clip::DEFAULT() { return clipStatics->defaultSet; }

void Clip::construct(const Value& params) {
  Ref<Clip> self(this);
  frameKey_ = 0;
  frameSet_ = Value("default");
  slowdown_ = 1;
  paused_ = false;
  frames_ = rt::Dict::makeHash();

  Value stopHandler = bound([](Clip& e, const Value&) { e.stop(); });
  Value pauseHandler = bound([](Clip& c, const Value& v) {
    if (c.hook_ && !c.hook_->dropped()) c.hook_->set_paused(toBool(v));
  });
  Value frameHandler = bound([](Clip& e, const Value& v) { e.frame(v); });
  Value redraw = bound([](Clip& e, const Value&) { e.updateFrame(); });
  Value defaults = rt::record({
      {"display", Value(rt::make<platform::Shape>())},
      {"pivot", Alignment::Center()},
      {"autoBounds", true},
      {"applyOrder", rt::array({"frameSet", "frameKey"})},
      {"frame", "default"},
      {"on", rt::record({{"play", frameHandler},
                         {"mirrorX", redraw},
                         {"mirrorY", redraw},
                         {"dropped", rt::array({stopHandler})},
                         {"paused", rt::array({pauseHandler})}})},
      {"wires", rt::record({{"mirrorX", "mirror"}})},
      {"source", "frames"},
  });
  Value description = Dynamo::mergeTrees(rt::array({defaults, params}));
  static const Value ownKeys = rt::array({"source", "frames", "frame"});
  Element::construct(Dynamo::exclude(description, ownKeys));

  if (toBool(Context::lookup(ORV_SYM("g31_33"))) && toBool(Dynamo::get(description, ORV_SYM("big")))) slowdown_ *= 2;
  Value source = Dynamo::get(description, ORV_SYM("source"));
  if (source.isString()) source = Context::lookup(source.sym());
  if (!source.isNull()) source_ = source;
  Value frames = Dynamo::get(description, ORV_SYM("frames"));
  if (!frames.isNull()) setFrames(frames);
  Value first = Dynamo::get(description, ORV_SYM("frame"));
  if (!first.isNull()) call(ORV_SYM("frame"), first);
}

void Clip::drop() {
  stop();
  Element::drop();
  // What was kept for later runs may hold actions that hold this clip.
  for (Run& r : runs_) letGo(r);
  letGo(unkept_);
  for (Value& v : loopArgs_) v = Value();
  loopKind_ = -1;
  lapRoutine_ = nullptr;
}

void Clip::stop() {
  ++stoppedRuns_;
  if (Ref<FrameRoutine> h = std::move(hook_)) h->drop();
}

bool Clip::playing() { return hook_ && !hook_->dropped(); }

Value Clip::get_frames() const { return Value(frames_); }

// ---- Runs of tweened modes

// The start or the completion handler of a kept run. It serves whichever run its record is
// written for and finds the clip through a weak reference, as the run's routine does.
class Clip::RunAction final : public rt::Function {
 public:
  RunAction(Clip& clip, bool completes) : clip_(&clip), completes_(completes) {}

  void serve(Value action, Sym set, bool loop, uint64_t run) {
    action_ = std::move(action);
    set_ = set;
    loop_ = loop;
    run_ = run;
  }
  void letGo() { action_ = Value(); }

  Value invoke(rt::Args) override {
    Clip* c = clip_.get();
    if (!c) return {};
    Ref<Clip> keep(c);
    // Read first: the action may play another mode, which writes this record for its own run.
    const Value action = action_;
    const Sym set = set_;
    const bool loop = loop_;
    const uint64_t run = run_;
    Realtime::tryClosure(Value(c), action);
    if (!completes_) {
      c->call(ORV_SYM("frameSet"), Value(set));
      return {};
    }
    // The completion may have written `frame`, which stopped this run for another.
    if (loop && !c->isDropped() && c->stoppedRuns_ == run && c->loopKind_ >= 0) c->restartLoop();
    return {};
  }

 private:
  Weak<Clip> clip_;
  bool completes_;
  Value action_;
  Sym set_;
  bool loop_ = false;
  uint64_t run_ = 0;
};

Clip::RunAction& Clip::actionOf(const Value& handler) { return *static_cast<RunAction*>(handler.object()); }

Clip::Run& Clip::takeRun() {
  for (Run& r : runs_)
    if (!r.taken && (!r.routine || Realtime::rewinds(r.routine))) return r;
  Run& run = runs_.size() < kClipMaxRuns ? runs_.emplace_back() : (unkept_ = Run{});
  run.params = rt::Dict::makeHash();
  run.start = Value(rt::make<RunAction>(*this, false));
  run.complete = Value(rt::make<RunAction>(*this, true));
  return run;
}

void Clip::letGo(Run& run) {
  if (run.params) run.params->clearKeepingRoom();
  if (!run.start.isNull()) actionOf(run.start).letGo();
  if (!run.complete.isNull()) actionOf(run.complete).letGo();
  run.routine = nullptr;
}

// ---- Frame sets

bool Clip::addFrames(Sym name, const Value& x) {
  if (auto* bitmap = x.as<platform::BitmapData>()) {
    frames_->set(name, Value(resources::FrameSequence::single(Ref<platform::BitmapData>(bitmap))));
    return true;
  }
  if (x.as<resources::FrameSequence>()) {
    frames_->set(name, x);
    return true;
  }
  if (!x.isString()) return false;
  if (source_.isNull()) throw rt::Error("Frame source not defined");
  if (!lock_) lock_ = rt::make<closures::Lock>();
  lock_->add();
  Weak<Clip> weak(this);
  Ref<closures::Lock> lock = lock_;
  Value callback = Value(rt::fn([weak, name, lock](Value sequence) {
    if (Clip* c = weak.get()) c->frames_->set(name, sequence);
    lock->drop();
  }));
  Value hook;
  if (auto* library = source_.as<resources::Frames>()) {
    hook = Value(library->lookup(x.str(), callback));
  } else {
    hook = Dynamo::call(source_, ORV_SYM("lookup"), rt::array({x, callback}));
  }
  if (auto* h = closures::IHook::of(hook)) remember(HookRef(h));
  return true;
}

void Clip::setFrames(const Value& v) {
  Ref<Clip> self(this);
  if (addFrames(ORV_SYM("default"), v)) return;
  Dynamo::iterate(v, [&](Sym key, const Value& x) { addFrames(key, x); });
}

resources::FrameSequence* Clip::sequenceOf(const Value& name) const {
  // A loop's step reads its set name every frame: a String is interned already.
  const Sym key = name.isNull() ? ORV_SYM("default") : name.isString() ? name.sym() : Sym(toString(name));
  const Value* s = frames_->find(key);
  return s ? s->as<resources::FrameSequence>() : nullptr;
}

Sym Clip::setName(const Value& key) const {
  if (!key.isNull()) return Sym(toString(key));
  if (!frameSet_.isNull()) return Sym(toString(frameSet_));
  return ORV_SYM("default");
}

// ---- What to show

void Clip::frame(const Value& v) {
  Ref<Clip> self(this);
  // Sets that are still loading keep only the latest request, which waits for them.
  const bool loading = lock_ && lock_->keys() > 0;
  // Names and numbers play at once without a mode value of their own when nothing waits.
  if (v.isString()) {
    const std::string& s = v.str();
    size_t hash = s.find('#');
    if (hash != std::string::npos) {
      int index = clipParseIndex(std::string_view(s).substr(hash + 1));
      if (loading) frame(PlayMode::Frame(Value(s.substr(0, hash)), Value(index)));
      else showFrame(Sym(std::string_view(s).substr(0, hash)), index);
    } else {
      if (loading) frame(PlayMode::Loop(v));
      else playLoop(setName(v));
    }
    return;
  }
  if (v.isInt() || (v.isFloat() && std::trunc(v.floatValue()) == v.floatValue())) {
    if (loading) frame(PlayMode::Frame(frameSet_, Value(v.intValue())));
    else showFrame(setName(frameSet_), v.intValue());
    return;
  }
  if (!PlayMode::is(v)) return;
  if (loading) {
    lock_->dropRequests();
    lock_->request(rt::whileAlive(this, [v](Clip& c, const Value&) { c.runMode(v); }));
    return;
  }
  runMode(v);
}

int Clip::lengthOf(Sym name) const {
  resources::FrameSequence* set = sequenceOf(Value(name));
  return set ? set->get_length() : 0;
}

void Clip::showFrame(Sym name, int index) {
  Ref<Clip> self(this);
  int n = lengthOf(name);
  stop();
  call(ORV_SYM("frameSet"), Value(name));
  call(ORV_SYM("frameKey"), Value(index >= 0 ? index : n + index));
  // The writes' handlers may have started another animation.
  if (hook_ && !hook_->dropped()) hook_->set_paused(paused_);
}

void Clip::playLoop(Sym name) {
  Ref<Clip> self(this);
  int n = lengthOf(name);
  stop();
  call(ORV_SYM("frameSet"), Value(name));
  if (n < 2) call(ORV_SYM("frameKey"), Value(n));
  else startLap(n);
  if (hook_ && !hook_->dropped()) hook_->set_paused(paused_);
}

void Clip::runMode(const Value& mode) {
  Ref<Clip> self(this);
  rt::EnumValue* e = mode.enumValue();
  Sym name = setName(e->arg(0));
  switch (static_cast<PlayMode::Case>(e->index())) {
    case PlayMode::Case::Frame:
      showFrame(name, e->arg(1).intValue());
      return;
    case PlayMode::Case::Loop:
      playLoop(name);
      return;
    case PlayMode::Case::Frames: {
      stop();
      loopKind_ = -1;
      const Value& tween = e->arg(1);
      if (!Tween::is(tween)) break;
      const Tween::Case kind = Tween::caseOf(tween);
      if (kind == Tween::Case::Now) {
        hook_ = Realtime::tween(*this, ORV_SYM("frameKey"), tween);
        break;
      }
      startRun(kind, tween.enumValue(), name);
      break;
    }
  }
  if (hook_ && !hook_->dropped()) hook_->set_paused(paused_);
}

void Clip::startRun(Tween::Case kind, const rt::EnumValue* tween, Sym name) {
  // The tween's frame numbers against the set, then its parameters under the clip's timing and
  // handlers, written into a kept run: the engine reads them as they stand when the run starts.
  const int length = lengthOf(name);
  Value args[3];
  size_t count = 2;
  switch (kind) {
    case Tween::Case::To:
      args[0] = clipFrameNumber(tween->arg(0), length);
      break;
    case Tween::Case::FromTo:
      args[0] = clipFrameNumber(tween->arg(0), length);
      args[1] = clipFrameNumber(tween->arg(1), length);
      count = 3;
      break;
    case Tween::Case::Sequence:
      args[0] = tween->arg(0);
      break;
    case Tween::Case::Now:
      return;
  }
  const Value& p = tween->arg(count - 1);
  Run& run = takeRun();
  // Taken until the engine has it: outside code may run as the engine reads the tween's values (a
  // target given as a function) and play another mode meanwhile, which takes another run.
  run.taken = true;
  struct Release {
    Run& run;
    ~Release() { run.taken = false; }
  } release{run};
  rt::Dict& params = *run.params;
  params.clearKeepingRoom();
  const Value own = Dynamo::get(p, ORV_SYM("slowdown"));
  const double s = clipSlowdown(own.isNull() ? slowdown_ : own.floatValue());
  const double frameTime = s * kClipFrameTime;
  // The mode's own timing wins over the clip's.
  params.set(ORV_SYM("period"), Value(s > 1 ? frameTime : 0.0));
  params.set(ORV_SYM("rate"), Value(1 / frameTime));
  if (rt::Dict* d = p.dict()) {
    for (const auto& entry : d->entries()) params.set(entry.key, entry.value);
  } else if (!p.isNull()) {
    Dynamo::iterate(p, [&params](Sym key, const Value& v) { params.set(key, v); });
  }
  // A sequence's frames are shown as they are, never between.
  if (kind == Tween::Case::Sequence) params.set(ORV_SYM("interpolate"), Value(false));
  const bool loop = toBool(Dynamo::get(p, ORV_SYM("loop")));
  actionOf(run.start).serve(Dynamo::get(p, ORV_SYM("start")), name, false, stoppedRuns_);
  actionOf(run.complete).serve(Dynamo::get(p, ORV_SYM("complete")), name, loop, stoppedRuns_);
  params.set(ORV_SYM("start"), run.start);
  params.set(ORV_SYM("complete"), run.complete);
  args[count - 1] = Value(run.params);
  if (loop) {
    loopKind_ = static_cast<int>(kind);
    for (size_t i = 0; i < 3; ++i) loopArgs_[i] = i < count ? args[i] : Value();
  }
  hook_ = Realtime::tween(*this, ORV_SYM("frameKey"), kind, std::span<const Value>(args, count), run.routine);
  if (hook_) run.routine = hook_;
}

void Clip::restartLoop() {
  const auto kind = static_cast<Tween::Case>(loopKind_);
  const size_t count = kind == Tween::Case::FromTo ? 3 : 2;
  hook_ = Realtime::tween(*this, ORV_SYM("frameKey"), kind, std::span<const Value>(loopArgs_, count), hook_);
}

namespace {

// One loop's frame step: the routine time counted so far, wrapped at the loop's length.
class LapStep final : public rt::Function {
 public:
  Weak<Clip> clip;
  Weak<FrameRoutine> routine;
  double elapsed = 0;
  double frameTime = 0;
  int length = 0;

  Value invoke(rt::Args args) override {
    Clip* c = clip.get();
    if (!c || c->isDropped()) {
      if (Ref<FrameRoutine> r = routine.lock()) r->drop();
      return {};
    }
    Ref<Clip> keep(c);
    elapsed = std::fmod(elapsed + rt::arg(args, 0).floatValue(), frameTime * length);
    double at = std::floor(elapsed / frameTime + 1e-9);
    // Last: the write may start another loop on this step.
    c->stepFrame(at >= 0 && at < length ? static_cast<int>(at) : 0);
    return {};
  }
};

}  // namespace

void Clip::startLap(int length) {
  // The loop counts routine time itself rather than tweening `frameKey` lap by lap: the tween
  // engine writes its start value on its first frame and lets a value through only after more
  // than one period, so laps lost their second frame and a slowdown of 2 held frames for three
  // engine frames. Counting time keeps 60 / slowdown frames per second exactly, pauses without a
  // jump and stops with the routine.
  double frameTime = clipSlowdown(slowdown_) * kClipFrameTime;
  if (lapRoutine_ && lapRoutine_->dropped()) {
    auto* lap = static_cast<LapStep*>(lapRoutine_->function().object());
    lap->elapsed = 0;
    lap->frameTime = frameTime;
    lap->length = length;
    lapRoutine_->rewind();
  } else {
    auto lap = rt::make<LapStep>();
    lap->clip = this;
    lap->frameTime = frameTime;
    lap->length = length;
    lapRoutine_ = FrameRoutine::make(Value(lap));
    lap->routine = lapRoutine_;
  }
  hook_ = lapRoutine_;
  call(ORV_SYM("frameKey"), Value(0));
  if (paused_ && hook_) hook_->set_paused(true);
}

// ---- Drawing

void Clip::stepFrame(int index) {
  // Every looping clip steps every frame: without anyone to check or hear the write, the setter
  // alone does all the write would.
  const Value written(index);
  if (writesQuietly(ORV_SYM("frameKey"), written)) set_frameKey(written);
  else call(ORV_SYM("frameKey"), written);
}

Value Clip::set_visible(const Value& v) {
  Value answer = Element::set_visible(v);
  drawOwedFrame();
  return answer;
}

Value Clip::set_alpha(const Value& v) {
  Value answer = Element::set_alpha(v);
  drawOwedFrame();
  return answer;
}

void Clip::drawOwedFrame() {
  if (frameOwed_ && display_->visible()) updateFrame();
}

resources::Frame* Clip::currentFrame() {
  if (!frameSequence_) return nullptr;
  const int index = static_cast<int>(frameKey_);
  auto* big = dynamic_cast<resources::FrameSequenceBig*>(frameSequence_.get());
  if (big && big->triggers) {
    // Only a part's first frame decodes the part; the frames after it are the part's own. A clip
    // that stood hidden past the first frame asks for it now.
    int first = index;
    while (first > 0 && !big->triggers->find(first)) --first;
    resources::Frame* at = big->FrameSequence::frame(index);
    const bool live = at && at->bitmapData && at->bitmapData == big->prevAtlas;
    if (first != index && !live) static_cast<void>(big->frame(first));
  }
  return frameSequence_->frame(index);
}

Value Clip::set_frameKey(const Value& x) {
  resources::FrameSequence* set = sequenceOf(frameSet_);
  int last = set ? set->get_length() - 1 : 0;
  // Tweened values carry rounding noise (1.9999999 for 2); it must not hold the previous frame.
  double v = std::trunc(rt::Conv<double>::from(x) + 1e-9);
  // Past either end shows the first or last frame, infinities included; not-a-number the first.
  int i = std::isnan(v) ? 0 : static_cast<int>(std::fmax(-1e9, std::fmin(v, 1e9)));
  if (i > last) i = last;
  if (i < 0) i = 0;
  if (i == frameKey_ && set == frameSequence_.get()) return x;
  frameKey_ = i;
  frameSequence_ = Ref<resources::FrameSequence>(set);
  updateFrame();
  return x;
}

namespace {

/// Whether a clip can show `f`: a frame with a picture and a finite size.
bool showable(const resources::Frame* f) {
  return f && f->bitmapData && std::isfinite(f->width) && std::isfinite(f->height);
}

}  // namespace

void Clip::updateFrame(const Value&) {
  auto* shape = dynamic_cast<platform::Shape*>(display_.get());
  if (!shape) throw rt::Error("Invalid cast");
  if (!display_->visible()) {
    // Nothing of a hidden clip is drawn, and a big sequence's part would be decoded for nothing
    // (a glow kept in step with another while the other one shows): its frame waits.
    frameOwed_ = true;
    if (dynamic_cast<resources::FrameSequenceBig*>(frameSequence_.get())) return;
    resources::Frame* f = frameSequence_ ? frameSequence_->frame(static_cast<int>(frameKey_)) : nullptr;
    const Point size = showable(f) ? Point{f->width, f->height} : Point{0, 0};
    if (dimensions_ != size) call(ORV_SYM("dimensions"), Value(size));
    return;
  }
  frameOwed_ = false;
  platform::Graphics& g = shape->graphics();
  g.clear();
  resources::Frame* f = currentFrame();
  if (!showable(f)) {
    call(ORV_SYM("dimensions"), Value(Point{0, 0}));
    return;
  }
  // Only the part of the stored rectangle that lies inside the image is drawn: a descriptor that
  // cuts past the image's edge must not read outside its pixels.
  const platform::Rectangle shown = f->shownRect();
  if (shown.width > 0 && shown.height > 0) {
    double w = shown.width, h = shown.height;
    double offsetX = f->trimLeft + (shown.x - f->atlasLeft), offsetY = f->trimTop + (shown.y - f->atlasTop);
    // The frame keeps its sheet, and the drawing holds a reference to it.
    const platform::Tilesheet& sheet = f->tiles(shown);
    if (!mirrorX_ && !mirrorY_) {
      const double data[] = {offsetX, offsetY, 0};
      g.drawTiles(sheet, data, true, 0);
    } else {
      // Flipped around the tile's centre, so the picture keeps its place within the full frame.
      double x = mirrorX_ ? f->width - offsetX - w * 0.5 : offsetX + w * 0.5;
      double y = mirrorY_ ? f->height - offsetY - h * 0.5 : offsetY + h * 0.5;
      const double data[] = {x, y, 1, mirrorX_ ? -1.0 : 1.0, 0, 0, mirrorY_ ? -1.0 : 1.0};
      g.drawTiles(sheet, data, true, platform::Graphics::TILE_TRANS_2x2);
    }
  }
  Point size{f->width, f->height};
  if (dimensions_ != size) call(ORV_SYM("dimensions"), Value(size));
}

}  // namespace orv::display
