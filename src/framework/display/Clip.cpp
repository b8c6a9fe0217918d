#include "framework/display/Clip.h"

#include <algorithm>
#include <cmath>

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

namespace orv::display {

namespace {

constexpr double kClipFrameTime = 0.016666666666666666;
// Beyond this a frame lasts longer than any program runs; it keeps the arithmetic finite.
constexpr double kClipMaxSlowdown = 1e9;
// The modes a clip keeps prepared; beyond them the oldest entries are built again in turn.
constexpr size_t kClipMaxPrepared = 32;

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
      .field("_frames", &Clip::frames_)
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
  c.staticField("LAST", &Clip::LAST).staticField("DEFAULT", &Clip::DEFAULT);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Clip>(rt::arg(a, 0))); });
}

void Clip::construct(const Value& params) {
  Ref<Clip> self(this);
  frameKey_ = 0;
  frameSet_ = Value("default");
  slowdown_ = 1;
  paused_ = false;
  frames_ = rt::Dict::makeHash();

  Value stopHandler = bound([](Element& e, const Value&) { static_cast<Clip&>(e).stop(); });
  Value pauseHandler = bound([](Element& e, const Value& v) {
    auto& c = static_cast<Clip&>(e);
    if (c.hook_ && !c.hook_->dropped()) c.hook_->set_paused(toBool(v));
  });
  Value frameHandler = bound([](Element& e, const Value& v) { static_cast<Clip&>(e).frame(v); });
  Value redraw = bound([](Element& e, const Value&) { static_cast<Clip&>(e).updateFrame(); });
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
  // What was kept for later runs may hold handlers that hold this clip.
  // Emptied in place: a run that drops its clip still holds its entry.
  for (Prepared& p : prepared_) p = Prepared{};
  lapRoutine_ = nullptr;
  loopTween_ = Value();
}

void Clip::stop() {
  ++stoppedRuns_;
  if (Ref<FrameRoutine> h = std::move(hook_)) h->drop();
}

bool Clip::playing() { return hook_ && !hook_->dropped(); }

Value Clip::get_frames() const { return Value(frames_); }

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
      if (!Tween::is(e->arg(1))) break;
      Prepared& prepared = prepare(mode, name, lengthOf(name));
      Value tween = prepared.tween;
      // Kept by the clip, not by the handler inside it, which would make a cycle.
      if (Tween::caseOf(tween) != Tween::Case::Now) loopTween_ = prepared.loop ? tween : Value();
      hook_ = Realtime::tween(*this, ORV_SYM("frameKey"), tween, prepared.routine);
      // The write of a `Now` may have played another mode over this entry.
      if (hook_ && prepared.mode.same(mode)) prepared.routine = hook_;
      break;
    }
  }
  if (hook_ && !hook_->dropped()) hook_->set_paused(paused_);
}

Clip::Prepared& Clip::prepare(const Value& mode, Sym name, int length) {
  Prepared* slot = nullptr;
  for (Prepared& p : prepared_) {
    if (!p.mode.same(mode)) continue;
    // The mode as prepared for another slowdown stays for when the clip goes back to it.
    if (!p.ownPace && p.slowdown != slowdown_) continue;
    // Its handlers may serve this run only once its last run is over for good.
    if (p.set == name && p.length == length && (!p.routine || Realtime::rewinds(p.routine))) {
      *p.run = stoppedRuns_;
      return p;
    }
    slot = &p;
    break;
  }
  if (!slot && prepared_.size() < kClipMaxPrepared) slot = &prepared_.emplace_back();
  if (!slot) {
    slot = &prepared_[nextPrepared_];
    nextPrepared_ = (nextPrepared_ + 1) % prepared_.size();
  }
  if (!Realtime::rewinds(slot->routine)) slot->routine = nullptr;
  slot->mode = mode;
  slot->set = name;
  slot->length = length;
  slot->slowdown = slowdown_;
  slot->run = std::make_shared<uint64_t>(stoppedRuns_);

  Value tween = mode.enumValue()->arg(1);
  rt::EnumValue* t = tween.enumValue();
  Value p = Tween::params(tween);
  switch (Tween::caseOf(tween)) {
    case Tween::Case::To:
      tween = Tween::To(clipFrameNumber(t->arg(0), length), p);
      break;
    case Tween::Case::FromTo:
      tween = Tween::FromTo(clipFrameNumber(t->arg(0), length), clipFrameNumber(t->arg(1), length), p);
      break;
    case Tween::Case::Sequence:
      tween = Tween::Sequence(t->arg(0), Dynamo::m(p, rt::record({{"interpolate", false}})));
      p = Tween::params(tween);
      break;
    case Tween::Case::Now:
      break;
  }
  slot->loop = false;
  slot->ownPace = true;
  if (Tween::caseOf(tween) != Tween::Case::Now) {
    Value own = Dynamo::get(p, ORV_SYM("slowdown"));
    slot->ownPace = !own.isNull();
    double s = clipSlowdown(own.isNull() ? slowdown_ : own.floatValue());
    double frameTime = s * kClipFrameTime;
    Value timing = rt::record({{"period", s > 1 ? frameTime : 0.0}, {"rate", 1 / frameTime}});
    Value start = Dynamo::get(p, ORV_SYM("start"));
    Value complete = Dynamo::get(p, ORV_SYM("complete"));
    bool loop = toBool(Dynamo::get(p, ORV_SYM("loop")));
    Weak<Clip> weak(this);
    std::shared_ptr<uint64_t> run = slot->run;
    Value handlers = rt::record({
        {"start", Value(rt::fn([weak, start, name](Value) {
           if (Clip* c = weak.get()) {
             Ref<Clip> keep(c);
             Realtime::tryClosure(Value(c), start);
             c->call(ORV_SYM("frameSet"), Value(name));
           }
         }))},
        {"complete", Value(rt::fn([weak, complete, loop, run](Value) {
           if (Clip* c = weak.get()) {
             Ref<Clip> keep(c);
             const uint64_t ours = *run;
             Realtime::tryClosure(Value(c), complete);
             // The completion may have written `frame`, which stopped this run for another.
             if (loop && !c->isDropped() && c->stoppedRuns_ == ours)
               c->hook_ = Realtime::tween(*c, ORV_SYM("frameKey"), c->loopTween_, c->hook_);
           }
         }))},
    });
    tween = Tween::withParams(tween, Dynamo::mergeTrees(rt::array({timing, p, handlers})));
    slot->loop = loop;
  }
  slot->tween = tween;
  return *slot;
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
  if (writesQuietly(ORV_SYM("frameKey"))) set_frameKey(Value(index));
  else call(ORV_SYM("frameKey"), Value(index));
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

void Clip::updateFrame(const Value&) {
  auto* shape = dynamic_cast<platform::Shape*>(display_.get());
  if (!shape) throw rt::Error("Invalid cast");
  platform::Graphics& g = shape->graphics();
  g.clear();
  resources::Frame* f = frameSequence_ ? frameSequence_->frame(static_cast<int>(frameKey_)) : nullptr;
  if (!f || !f->bitmapData || !std::isfinite(f->width) || !std::isfinite(f->height)) {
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
