/*
 * Runs a hint through a one-way life: waiting, shown, done. `show` starts a delay, `appear` works
 * out the place, the arrow and the overlay's hole, and `hide` undoes the pause and the overlay.
 * `pending_` holds one routine at a time, first the delay and later the self-hiding timer, and
 * `onPaused` stops whichever is there along with the game. The overlay's click, the close button
 * and the timer all end in "hide".
 */
#include "game/mapItems/Hint.h"

#include <algorithm>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Text.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/shell/Localisation.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::game::mapItems {

using rt::Point;

using display::Alignment;
using display::Horizontal;
using display::Vertical;

namespace {

// The middle of a 1024 by 768 stage, used whenever a target gives no usable position.
constexpr Point kStageCentre{512, 384};

/// A point given as [x, y] (or as a point); `otherwise` for anything else.
Point pointOf(const Value& v, Point otherwise) {
  if (v.isPoint()) return v.pointValue();
  // Strings are turned away explicitly, so that text is never taken apart as a list of
  // coordinates.
  if (!rt::isIterable(v) || v.isString()) return otherwise;
  const std::vector<Value> xy = rt::itemsOf(v);
  // Items after the second are ignored: [100, 200, 7] gives (100, 200), while [100] gives
  // `otherwise`.
  if (xy.size() < 2) return otherwise;
  return {rt::numericValue(xy[0]), rt::numericValue(xy[1])};
}

Value clip(const Value& description) { return Value(Entity::create<display::Clip>(description)); }

Value infoText(const Value& description) {
  return Value(Entity::create<display::Text>(Dynamo::m(Context::lookup(ORV_SYM("infoFont")), description)));
}

/// The arrow's picture, place in the bubble and pivot for each side.
struct Side {
  const char* name;
  const char* picture;
};
// The side says where the bubble sits relative to its target, so the arrow points the opposite
// way: a bubble on top gets the down arrow. The names must match the strings tested in the two
// functions below and in `appear`.
constexpr Side kSides[] = {{"top", "interface/arrowDown"},
                           {"bottom", "interface/arrowUp"},
                           {"left", "interface/arrowRight"},
                           {"right", "interface/arrowLeft"}};

// The arrow sits on the bubble's edge that faces the target, so a bubble on the left carries it on
// its right edge. An unknown side gives null.
Value arrowAlignment(const std::string& side) {
  if (side == "top") return Alignment::B(Horizontal::HCenter(), Vertical::Bottom());
  if (side == "bottom") return Alignment::B(Horizontal::HCenter(), Vertical::Top());
  if (side == "left") return Alignment::B(Horizontal::Right(), Vertical::VCenter());
  if (side == "right") return Alignment::B(Horizontal::Left(), Vertical::VCenter());
  return Value();
}

Value arrowPivot(const std::string& side) {
  if (side == "top") return Alignment::B(Horizontal::HCenter(), Vertical::A(Value(25)));
  if (side == "bottom") return Alignment::B(Horizontal::HCenter(), Vertical::Z(Value(25)));
  if (side == "left") return Alignment::B(Horizontal::A(Value(25)), Vertical::VCenter());
  if (side == "right") return Alignment::B(Horizontal::Z(Value(25)), Vertical::VCenter());
  return Value();
}

/// The arrow pointing from the bubble at its target, one picture per side; its place follows the
/// side it shows.
Value sideArrow() {
  // Keying the pictures by side lets `appear` choose one by setting "arrow.frame" to the `align`
  // value itself.
  auto frames = rt::Dict::makeRecord();
  for (const Side& s : kSides) frames->set(Sym(s.name), Value(s.picture));
  const Value arrow = clip(rt::record({
      {"name", "arrow"},
      {"slowdown", 2},
      {"frames", Value(frames)},
      {"wires", rt::record({{"paused", "context.paused"}})},
  }));
  if (auto* a = arrow.as<Entity>()) {
    // The arrow holds this handler, so a strong reference to itself would never be released.
    Weak<Entity> weak(a);
    a->on(ORV_SYM("frame"), Value(rt::fn([weak](Value side) {
            Ref<Entity> e(weak.get());
            // A hint without `align` sets a null frame, which leaves the arrow's place alone.
            if (!e || !side.isString()) return;
            e->apply(rt::record({{"alignment", arrowAlignment(side.str())}, {"pivot", arrowPivot(side.str())}}));
          })));
  }
  return arrow;
}

/// The bubble's parts, bottom first: its three pictures, the message, the blinking "click to
/// continue" mark, `arrow` and the close button.
Value bubble(const Value& arrow) {
  // One blink takes 2 s: a second up to 0.9 and a second down to 0.1, so the mark never vanishes
  // completely.
  const Value blink = Tween::Now(Realtime::chain(rt::array({
      RTAction::Twn(Value("alpha"), Tween::To(Value(0.9), rt::record({{"duration", 1}}))),
      RTAction::Twn(Value("alpha"), Tween::To(Value(0.1), rt::record({{"duration", 1}}))),
      RTAction::Repeat(Value(0)),
  })));
  return rt::array({
      clip(rt::record({{"frames", "interface/hintCenter"}, {"pivot", Alignment::Center()}, {"alignment", Alignment::Center()}})),
      clip(rt::record({{"frames", "interface/hintBottom"},
                       {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::Z(Value(5)))},
                       {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Bottom())}})),
      clip(rt::record({{"frames", "interface/hintTop"},
                       {"pivot", Alignment::B(Horizontal::HCenter(), Vertical::A(Value(5)))},
                       {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Top())}})),
      infoText(rt::record({{"name", "message"},
                           {"interval", Value(Point{1, -10})},
                           {"multiAlign", Horizontal::Left()},
                           {"alignment", Alignment::B(Horizontal::A(Value(20)), Vertical::A(Value(20)))},
                           {"textAlign", Alignment::B(Horizontal::Left(), Vertical::Top())},
                           {"dimensions", Value(Point{220, 0})}})),
      infoText(rt::record({{"name", "continueMark"},
                           {"text", localisation::loc(Value("clickToContinue"))},
                           {"interval", Value(Point{1, 0})},
                           {"multiAlign", Horizontal::HCenter()},
                           {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Z(Value(15)))},
                           {"textAlign", Alignment::B(Horizontal::HCenter(), Vertical::Bottom())},
                           {"traits", rt::array({Value(Entity::create<Realtime>())})},
                           {"tween", blink}})),
      arrow,
      clip(rt::record({{"name", "closeBtn"},
                       {"frames", "interface/closeBtn"},
                       {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
                       {"alignment", Alignment::B(Horizontal::Right(), Vertical::Top())},
                       {"pivot", Alignment::B(Horizontal::Right(), Vertical::Top())}})),
  });
}

}  // namespace

ORV_DEFINE_CLASS(Hint, "tests.orvathil.mapItems.Hint") {
  c.field("freeze", &Hint::freeze).field("uid", &Hint::uid).field("zLayer", &Hint::zLayer);
  c.staticConstant("MARGIN", Hint::MARGIN);
  c.staticMethod("create", [](Value params) { return Value(Hint::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(Hint::create(rt::arg(a, 0))); });
}

Ref<Hint> Hint::create(const Value& params) { return Entity::create<Hint>(params); }

void Hint::construct(const Value& params) {
  Ref<Hint> self(this);
  const Value text = readParams(params);
  const Value children = bubble(sideArrow());
  // Follows the drawn text, so a longer translation gets a taller bubble. The width stays 260,
  // which is the 220 text column plus 20 on either side. A text 100 high gives 160; one 20 high
  // would give 80 and is raised to 90.
  const Value bubbleSize = Value(rt::fn([](Value args) {
    const Point drawn = Dynamo::get(args, ORV_SYM("p0")).pointValue();
    return Value(Point{260, std::max(drawn.y + 60, 90.0)});
  }));
  // `freeze` picks the way out that the player sees: the continue mark when it is set, the close
  // button when it isn't. The text key doubles as the uid, which also names the hint in the trace.
  const Value description = rt::record({
      {"uid", text},
      {"zLayer", "hints"},
      {"message.text", localisation::loc(text)},
      {"alpha", 0},
      {"freeze", true},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"on", rt::record({
                 {"show", bound([](Hint& e, const Value&) { e.show(); })},
                 {"hide", bound([](Hint& e, const Value&) { e.hide(); })},
                 {"context.paused", bound([](Hint& e, const Value& v) { e.onPaused(v); })},
             })},
      {"wires", rt::record({
                    {"hide", "closeBtn.click"},
                    {"dimensions", Value(Wire::make(Value("message.textDimensions"), bubbleSize))},
                    {"continueMark.visible", "freeze"},
                    {"closeBtn.visible", Value(Wire::not_(Value("freeze")))},
                })},
      {"children", children},
  });
  // `readParams` has already taken these into fields; left in, they would reach the element as
  // properties of its own.
  static const Value own = rt::array({"text", "align", "target", "hShift", "size", "noMove", "noFade", "duration", "delay"});
  Element::construct(Dynamo::m(description, Dynamo::exclude(params, own)));
}

Value Hint::readParams(const Value& params) {
  // A missing parameter and an explicit null both yield the default.
  auto read = [&](const char* key, const Value& otherwise) {
    const Value v = Dynamo::get(params, Sym(key));
    return v.isNull() ? otherwise : v;
  };
  // Has no default: null means that the bubble goes straight onto the target, without margin or
  // arrow side.
  align_ = Dynamo::get(params, ORV_SYM("align"));
  target_ = read("target", rt::array({512, 384}));
  hShift_ = pointOf(Dynamo::get(params, ORV_SYM("hShift")), Point{0, 0});
  size_ = read("size", Value("small"));
  noMove_ = toBool(Dynamo::get(params, ORV_SYM("noMove")));
  noFade_ = toBool(Dynamo::get(params, ORV_SYM("noFade")));
  duration_ = rt::numericValue(read("duration", Value(0)));
  delay_ = rt::numericValue(read("delay", Value(0)));
  return read("text", Value("hint"));
}

void Hint::own(Ref<FrameRoutine> routine) {
  // `pending_` is emptied before the old routine is dropped, so anything that runs during the drop
  // finds no half-replaced routine. Passing the current routine again doesn't drop it.
  if (Ref<FrameRoutine> old = std::move(pending_); old && old != routine) old->drop();
  pending_ = std::move(routine);
  if (pending_) remember(HookRef(pending_.get()));
}

void Hint::show() {
  if (done_) return;
  Ref<Hint> self(this);
  // Calling this again during the delay starts the delay afresh, because `own` drops the earlier
  // routine.
  own(Realtime::delayed(bound([](Hint& e, const Value&) { e.appear(); }), delay_));
  // `onPaused` handles changes from here on; a pause that is already in force has to be copied by
  // hand, or the delay would run through it.
  if (toBool(Context::lookup(ORV_SYM("paused")))) pending_->set_paused(true);
  call(ORV_SYM("alreadyFired"), Value(true));
}

void Hint::appear() {
  Ref<Hint> self(this);
  // The size from the parameters is only a starting value: a target item whose "groundMark" is a
  // string replaces it.
  Value holeSize = size_;
  Point target = kStageCentre;
  if (target_.isString()) {
    const std::string item = "level.level." + target_.str();
    const Value at = Context::lookup(Sym(item + ".pos"));
    // An unknown item isn't fatal: the hint is traced and appears at the stage centre, so the
    // tutorial can go on.
    if (at.isNull()) {
      ORV_TRACE("Hint " + toString(uid) + ": no item \"" + target_.str() + "\" to point at");
    } else {
      target = at.pointValue();
    }
    const Value mark = Context::lookup(Sym(item + ".groundMark"));
    if (mark.isString()) holeSize = mark;
  } else {
    target = pointOf(target_, kStageCentre);
  }
  // Taken before the margin is applied, so the hole stays on the target while the bubble moves
  // aside. `hShift` moves the hole alone, not the bubble.
  const Point hole = target + hShift_;
  Point start = target;
  Value pivot;
  const std::string side = align_.isString() ? align_.str() : std::string();
  // The bubble starts a third of the margin away and drifts out to the full margin. With target
  // (512, 384) and side "top" it goes from y 364 to y 324, while the hole stays at y 384 plus any
  // shift.
  constexpr double m = MARGIN;
  if (side == "top") {
    pivot = Alignment::B(Horizontal::HCenter(), Vertical::Bottom());
    start.y -= m / 3;
    target.y -= m;
  } else if (side == "bottom") {
    pivot = Alignment::B(Horizontal::HCenter(), Vertical::Top());
    start.y += m / 3;
    target.y += m;
  } else if (side == "left") {
    pivot = Alignment::B(Horizontal::Right(), Vertical::VCenter());
    start.x -= m / 3;
    target.x -= m;
  } else if (side == "right") {
    pivot = Alignment::B(Horizontal::Left(), Vertical::VCenter());
    start.x += m / 3;
    target.x += m;
  }
  call(ORV_SYM("pivot"), pivot);
  call(ORV_SYM("pos"), noMove_ ? Tween::Now(Value(target))
                               : Tween::FromTo(Value(start), Value(target), rt::record({{"duration", 0.5}})));
  call(ORV_SYM("alpha"), noFade_ ? Tween::Now(Value(1)) : Tween::To(Value(1), rt::record({{"duration", 0.3}})));
  // Setting the frame also fires the arrow's "frame" handler, which moves the arrow to the
  // matching edge.
  call(ORV_SYM("arrow.frame"), align_);
  shown_ = true;
  // A freezing hint ignores `duration`. For others the timer takes the place of the delay in
  // `pending_`, so `hide` can cancel it and a pause holds it.
  if (duration_ > 0 && !freeze) {
    own(Realtime::delayed(bound([](Element& e, const Value&) { e.call(ORV_SYM("hide"), Value()); }), duration_));
  }
  if (freeze) {
    clickHook_ = Context::on(ORV_SYM("hintBlockScreen.click"),
                             bound([](Element& e, const Value&) { e.call(ORV_SYM("hide"), Value()); }), true);
    // Set before the pause itself, so whoever reacts to "paused" can already see that it belongs
    // to the tutorial.
    call(ORV_SYM("context.level.level.tutorialPause"), Value(true));
    call(ORV_SYM("context.paused"), Value(true));
  }
  call(ORV_SYM("context.hintBlockScreen.show"), rt::record({{"pos", Value(hole)}, {"size", holeSize}}));
}

void Hint::hide() {
  Ref<Hint> self(this);
  // A hint still waiting out its delay has paused nothing and opened no overlay, so there is
  // nothing to undo. Clearing the flag first keeps a nested `hide` from undoing it twice.
  if (shown_) {
    shown_ = false;
    call(ORV_SYM("alpha"), Tween::To(Value(0), rt::record({{"duration", 0.3}})));
    call(ORV_SYM("context.hintBlockScreen.hide"), Value());
    call(ORV_SYM("context.paused"), Value(false));
  }
  // Both members are moved out before the drop, so a second `hide` finds them empty. Dropping the
  // pending delay keeps a hint hidden early from appearing afterwards.
  if (closures::HookRef click = std::move(clickHook_)) click->drop();
  if (Ref<FrameRoutine> pending = std::move(pending_)) pending->drop();
  done_ = true;
}

void Hint::onPaused(const Value& paused) {
  // Does nothing before the first `show`, after `hide`, or once the routine has been dropped.
  if (pending_ && !pending_->dropped()) pending_->set_paused(toBool(paused));
}

}  // namespace orv::game::mapItems
