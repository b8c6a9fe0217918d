/*
 * Drives the panel that hovers over a map item: a row of costs and gains, a hint, two warnings and
 * a status bar. `show` picks one of four looks by the HoverParams case. `fill` writes the row and
 * the hint, and `place` moves the panel, which for the ready and blocked looks happens just when
 * the item differs from `item_`. `fill` also leaves the cost keys in `demandKeys_`, which the
 * shortage look reads, so a shortage builds on the ready or blocked show before it.
 */
#include "game/interfaces/overlay/Hover.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/FilterMode.h"
#include "framework/display/Filters.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Row.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "game/interfaces/overlay/ResourceIcon.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "game/interfaces/overlay/StatusBar.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/ReuseLone.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::Point;

ORV_DEFINE_CLASS(Hover, "tests.orvathil.interfaces.Hover") {
  c.property("_demandKeys", [](Hover& h) {
     // Copies the keys into a new array, so a reader cannot change the panel's own list through
     // it.
     auto list = rt::Array::make();
     for (const Value& k : h.demandKeys_) list->push(k);
     return Value(list);
   })
      .property("_item", [](Hover& h) { return h.item(); })
      .property("_progressHook", [](Hover& h) { return Value(h.progressHook_); })
      .method("show", &Hover::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Hover>(rt::arg(a, 0))); });
}

namespace {

// A size that is not a point counts as width 0.
double widthOf(const Value& size) { return size.isPoint() ? size.pointValue().x : 0.0; }

Value icon(const char* name, const Value& list, bool emitIcon) {
  return Value(Entity::create<ResourceIcon>(rt::record({{"name", name}, {"iconList", list}, {"emitIcon", emitIcon}})));
}

/// A red glowing warning line of "flyingFont".
Value warning(const char* name, const char* text, double y) {
  // The warnings are permanent children that start transparent; the looks switch them through
  // `alpha` and leave `visible` alone, so their sizes can be read at any time.
  return Value(Entity::create<display::Glyphs>(Dynamo::m(
      Context::lookup(ORV_SYM("flyingFont")),
      rt::record({{"name", name},
                  {"alpha", 0},
                  {"y", y},
                  {"traits", rt::array({Value(Entity::create<display::Filters>()), Value(Entity::create<Realtime>())})},
                  {"filterColor", 0xFF0000},
                  {"filterStrength", 4},
                  {"filterQuality", 4},
                  {"blur", Value(Point{10, 10})},
                  {"filterMode", display::FilterMode::Glow()},
                  {"lines", StatusBar::textLine(Value(text))}}))));
}

const Value& hideAtOnce() {
  // One shared tween of no time serves all these writes; unlike a plain 0, it also ends a fade
  // still under way.
  static const Value hide = Tween::Now(Value(0));
  return hide;
}

/// The show keys of the two plus or minus icons.
const Sym* plusShow() {
  // The paths become symbols once, at the first call, instead of on each hover. The pointer leads
  // to exactly two entries.
  static const Sym keys[2] = {Sym("main.content.plus0.show"), Sym("main.content.plus1.show")};
  return keys;
}

const Sym* minusShow() {
  static const Sym keys[2] = {Sym("main.content.minus0.show"), Sym("main.content.minus1.show")};
  return keys;
}

// Starts from 0 each time, so a warning already showing fades in afresh.
Value fadeIn(Value params) { return Tween::FromTo(Value(0), Value(1), std::move(params)); }

}  // namespace

void Hover::construct(const Value& params) {
  Ref<Hover> self(this);
  // With no keys stored yet, a shortage shown before any `fill` finds no amounts and clears both
  // minus icons.
  demandKeys_.clear();
  item_ = nullptr;
  progressHook_ = nullptr;

  const Value resources = Context::lookup(ORV_SYM("resources"));
  const Value names = resources.isNull() ? rt::array({}) : Value(rt::Array::make(rt::itemsOf(resources)));
  // A copy, so that the works added below do not reach the other icons, which share `names`. Only
  // `plus0` gets the longer list, because `fill` sends a yield given as a plain string to that
  // icon.
  auto works = rt::Array::make(rt::itemsOf(names));
  for (const char* work : {"axe", "build", "kiss", "pray", "goldenWool"}) works->push(Value(work));

  // The order of the children is the order in the row: costs, arrow, gains.
  Value content = Value(Entity::create<display::Row>(rt::record(
      {{"name", "content"},
       {"y", -8},
       {"pivot", Alignment::Center()},
       {"children", rt::array({icon("minus0", names, false), icon("minus1", names, false),
                               Value(Entity::create<display::Clip>(
                                   rt::record({{"name", "transit"}, {"frames", "interface/icons/transit"}}))),
                               icon("plus0", Value(works), true), icon("plus1", names, true)})}})));
  // The hint sits 15 pixels down to leave room for the row and moves to the middle when the row is
  // hidden.
  Value hintY = Value(Wire::make(Value("parent.content.visible"), Value(rt::fn([](Value args) {
                                   return Value(toBool(Dynamo::get(args, ORV_SYM("p0"))) ? 15 : 0);
                                 }))));
  Value hint = Value(Entity::create<display::Glyphs>(Dynamo::m(
      Context::lookup(ORV_SYM("infoFont")),
      rt::record({{"name", "hint"}, {"interval", Value(Point{1, 0})}, {"wires", rt::record({{"y", hintY}})}}))));
  Value main = Value(Entity::create<display::Element>(rt::record(
      {{"name", "main"},
       {"children", rt::array({Value(Entity::create<RubberPanel>(
                                   rt::record({{"name", "back"}, {"size", "big"}, {"pivot", Alignment::Center()}}))),
                               content, hint, warning("shortageMark", "shortage", 12),
                               warning("noPathMark", "noPath", 0)})}})));

  // The back spans the row and whichever text under it can be seen.
  Value backWidth = Value(Wire::make(
      rt::array({"main.content.dimensions", "main.hint.dimensions", "main.shortageMark.dimensions", "main.hint.visible"}),
      Value(rt::fn([](Value args) {
        // p0 to p3 follow the order of the paths above: row size, hint size, shortage size, hint
        // visibility.
        const bool hintShown = toBool(Dynamo::get(args, ORV_SYM("p3")));
        const double under = widthOf(Dynamo::get(args, hintShown ? ORV_SYM("p1") : ORV_SYM("p2")));
        const double w = std::max(widthOf(Dynamo::get(args, ORV_SYM("p0"))), under);
        // With a row of 120 and a visible hint of 150 the width is 150 - 10 = 140. Small contents
        // stop at the panel's minimum width.
        return Value(std::max(w - 10, RubberPanel::kMinWidth));
      }))));
  // The arrow only between something paid and something gained.
  Value transit = Value(Wire::make(rt::array({"main.content.plus0.visible", "main.content.plus1.visible",
                                              "main.content.minus0.visible", "main.content.minus1.visible"}),
                                   Value(rt::fn([](Value args) {
                                     // Capturing `args` by reference is fine because the helper
                                     // does not outlive this call.
                                     auto on = [&args](Sym p) { return toBool(Dynamo::get(args, p)); };
                                     return Value((on(ORV_SYM("p0")) || on(ORV_SYM("p1"))) &&
                                                  (on(ORV_SYM("p2")) || on(ORV_SYM("p3"))));
                                   }))));
  // The panel as a whole is hidden and shown through `alpha`, starting transparent; `main.visible`
  // is a separate switch that the busy look uses.
  Value defaults = rt::record({
      {"alpha", 0},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"children", rt::array({Value(Entity::create<StatusBar>(rt::record({{"name", "statusBar"}}))), main})},
      {"wires", rt::record({{"main.back.width", backWidth}, {"main.content.transit.visible", transit}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

// Compares object identity, not contents. The test for null comes first because an item that is no
// object would otherwise equal an empty `item_` and count as shown.
bool Hover::isShown(const Value& item) const {
  const Object* last = item_.get();
  return last && item.object() == last;
}

void Hover::show(const Value& params) {
  // Keeps the panel alive through the call, whatever the writes below set off.
  Ref<Hover> self(this);
  if (params.isNull()) {
    call(ORV_SYM("alpha"), hideAtOnce());
    // Forgetting the item makes the next show count as a change, so the panel is placed and
    // brightened again even over the same item.
    item_ = nullptr;
    return;
  }
  const rt::EnumValue* v = params.enumValue();
  // The index means something only within its own enum, so a value of another enum is refused as
  // well as a value that is no enum.
  if (!v || &v->info() != &HoverParams::info())
    throw rt::Error(Value("Hover.show: not a HoverParams value: " + toString(params)));
  switch (v->index()) {
    case HoverParams::kItemReady:
      // Arguments go by position, and position 1 is not used for this case or the blocked one.
      // Reordering the constructor's arguments would mix up the values here without an error.
      showReady(v->arg(0), v->arg(2), v->arg(3), v->arg(4), v->arg(5));
      break;
    case HoverParams::kItemShortage:
      // This case hands over the shortages and no item, so the panel stays where it is and `item_`
      // is unchanged.
      showShortage(v->arg(0));
      break;
    case HoverParams::kItemBusy:
      showBusy(v->arg(0));
      break;
    case HoverParams::kItemBlocked:
      showBlocked(v->arg(0), v->arg(2), v->arg(3), v->arg(4), toBool(v->arg(5)));
      break;
    default:
      break;
  }
}

void Hover::showReady(const Value& item, const Value& hint, const Value& demands, const Value& emits,
                      const Value& status) {
  // Must be asked before `item_` is overwritten at the end.
  const bool changed = !isShown(item);
  // Runs before `place`, which reads the back's width, and that width follows the contents written
  // here.
  fill(hint, demands, emits);
  call(ORV_SYM("main.noPathMark.alpha"), hideAtOnce());
  call(ORV_SYM("main.shortageMark.alpha"), hideAtOnce());
  if (changed) {
    place(item, kReadyOffset);
    call(ORV_SYM("statusBar.show"), Value());
  } else if (status.isNull()) {
    // Over the same item a status that is not null leaves the status bar as it stands; null clears
    // it. A new item clears it in either case.
    call(ORV_SYM("statusBar.show"), Value());
  }
  item_ = item.object();
}

// Turns the panel already on show into its warning look. The two minus icons keep the keys of the
// last `fill`: if those were food and gold and the shortages name just gold, `minus0` is cleared
// and `minus1` shows the missing gold.
void Hover::showShortage(const Value& shortages) {
  for (size_t i = 0; i < 2; ++i) {
    const Sym key = minusShow()[i];
    const Value amount = i < demandKeys_.size() ? Dynamo::get(shortages, demandKeys_[i].sym()) : Value();
    if (amount.isNull()) {
      call(key, Value());
    } else {
      call(key, rt::record({{"key", demandKeys_[i]}, {"value", amount}, {"shortage", true}}));
    }
  }
  call(ORV_SYM("main.content.transit.visible"), Value(false));
  call(ORV_SYM("main.content.plus0.show"), Value());
  call(ORV_SYM("main.content.plus1.show"), Value());
  // Hiding the hint also switches the back's width over to the shortage text, through the wire set
  // in `construct`.
  call(ORV_SYM("main.hint.visible"), Value(false));
  call(ORV_SYM("main.shortageMark.alpha"), fadeIn(rt::record({{"duration", 0.3}})));
  // The glow rises from 0 to 5 in 0.3 s, and its completion starts the way back to 0 in another
  // 0.3 s, so the warning flashes once while the text stays.
  call(ORV_SYM("main.shortageMark.filterStrength"),
       Tween::FromTo(Value(0), Value(5),
                     rt::record({{"duration", 0.3},
                                 {"complete", rt::record({{"filterStrength",
                                                           Tween::To(Value(0), rt::record({{"duration", 0.3}}))}})}})));
  call(ORV_SYM("main.noPathMark.alpha"), hideAtOnce());
}

void Hover::showBusy(const Value& item) {
  // Placed on each call, even over the same item, unlike the ready and blocked looks.
  place(item, kBusyOffset);
  // Hides row, hint and warnings together, so the status bar stands alone and moves up to 30;
  // `fill` undoes both writes.
  call(ORV_SYM("main.visible"), Value(false));
  call(ORV_SYM("statusBar.y"), Value(30));
  // The earlier item's listener must go first, or its progress would keep moving the bar. Moving
  // it out of the member beforehand leaves no old hook there while `drop` runs.
  if (closures::HookRef old = std::move(progressHook_)) old->drop();
  // An item that is not an Entity gets no listener, so nothing updates the bar's progress for it.
  if (auto* e = item.as<Entity>()) {
    Ref<Entity> keep(e);
    progressHook_ = e->on(ORV_SYM("progress"), bound([](Element& h, const Value& p) {
                            h.call(ORV_SYM("statusBar.progressBar.progress"), Value(numericValue(p)));
                          }));
  }
  call(ORV_SYM("statusBar.show"), rt::record({{"text", ""}, {"progressBar", true}}));
  call(ORV_SYM("main.noPathMark.alpha"), hideAtOnce());
  item_ = item.object();
}

// Shows the same row and hint as the ready look, unless there is no path: then the warning takes
// their place.
void Hover::showBlocked(const Value& item, const Value& hint, const Value& demands, const Value& emits, bool noPath) {
  const bool changed = !isShown(item);
  fill(hint, demands, emits);
  call(ORV_SYM("main.shortageMark.alpha"), hideAtOnce());
  if (noPath) {
    // These two writes have to follow `fill`, which makes the hint visible, and the row too when
    // there is something to show.
    call(ORV_SYM("main.content.visible"), Value(false));
    call(ORV_SYM("main.hint.visible"), Value(false));
    call(ORV_SYM("main.noPathMark.alpha"), fadeIn(rt::record({{"duration", 0.3}, {"complete", rt::record({})}})));
  } else {
    call(ORV_SYM("main.noPathMark.alpha"), hideAtOnce());
  }
  call(ORV_SYM("statusBar.show"), Value());
  // Comes last so that the width read by `place` reflects what was hidden above.
  if (changed) place(item, kReadyOffset);
  item_ = item.object();
}

void Hover::fill(const Value& hint, const Value& demands, const Value& emits) {
  // With nothing to show the row hides; its icons keep what they showed.
  if (demands.isNull() && emits.isNull()) {
    // Hiding the row also moves the hint to the middle, through the wire on its `y`.
    call(ORV_SYM("main.content.visible"), Value(false));
  } else {
    // A plain string names a single yield without an amount, so the second icon is cleared.
    if (emits.isString()) {
      call(plusShow()[1], Value());
      call(plusShow()[0], iconRecord(0, emits, Value()));
    } else {
      // The first two yields, taken before any icon is written; a map or record is read in place.
      Sym keys[2];
      // Yields after the second are ignored. With null `emits` the count stays 0 and both plus
      // icons are cleared.
      size_t count = 0;
      if (const rt::Dict* d = emits.dict()) {
        for (const auto& e : d->entries())
          if (count < 2) keys[count++] = e.key;
      } else if (!emits.isNull()) {
        for (const Sym k : Dynamo::keyList(emits))
          if (count < 2) keys[count++] = k;
      }
      for (size_t i = 0; i < 2; ++i) {
        const Sym path = plusShow()[i];
        call(path, i < count ? iconRecord(i, Value(keys[i]), Dynamo::get(emits, keys[i])) : Value());
      }
    }
    // Kept beyond this call, because `showShortage` looks up its amounts under the same keys and
    // in the same order.
    demandKeys_.clear();
    if (!demands.isNull()) {
      Dynamo::iterate(demands, [this](Sym key, const Value& amount) {
        // Demands of null or 0 take no icon: food 0, wood 5, gold 2 puts wood in `minus0` and gold
        // in `minus1`. Keys past the second are stored but not shown.
        if (!amount.isNull() && numericValue(amount) != 0) demandKeys_.emplace_back(key);
      });
    }
    for (size_t i = 0; i < 2; ++i) {
      const Sym path = minusShow()[i];
      call(path, i < demandKeys_.size() ? iconRecord(2 + i, demandKeys_[i], Dynamo::get(demands, demandKeys_[i].sym()))
                                        : Value());
    }
    call(ORV_SYM("main.content.visible"), Value(true));
  }
  // This and the `main.visible` write at the end restore what the busy look changed, so they run
  // whether or not there is a row.
  call(ORV_SYM("statusBar.y"), Value(42));
  call(ORV_SYM("main.hint.lines"), StatusBar::textLine(hint));
  call(ORV_SYM("main.hint.visible"), Value(true));
  call(ORV_SYM("main.visible"), Value(true));
}

// Reuses a record kept per icon instead of making one for each write, with `reuseLone` calling the
// maker when it needs a new one. Slots 0 and 1 belong to the plus icons and 2 and 3 to the minus
// icons, so the icons of one `fill` do not share a record.
Value Hover::iconRecord(size_t slot, const Value& key, const Value& value) {
  rt::Dict& r = rt::reuseLone<rt::Dict>(iconRecords_[slot], [] { return Ref<rt::Dict>(rt::record().dict()); });
  r.set(ORV_SYM("key"), key);
  if (!value.isNull()) r.set(ORV_SYM("value"), value);
  return Value(Ref<rt::Dict>(&r));
}

void Hover::place(const Value& item, double dy) {
  const Value at = Dynamo::get(item, ORV_SYM("pos"));
  // An item without a usable position counts as standing at the origin; the limits below then push
  // the panel into the layer.
  Point p = at.isPoint() ? at.pointValue() : Point{};
  p.y += dy;
  const Value back = lookup(ORV_SYM("main.back.width"));
  double w = back.isNumber() ? back.floatValue() : 0.0;
  // Narrow panels are kept from the edges as if they had this width; the panel itself is not
  // widened.
  if (w < kMinPlacedWidth) w = kMinPlacedWidth;
  const double half = w * 0.5;
  const Value layer = Context::lookup(ORV_SYM("gameLayer.dimensions"));
  // Whole pixels, rounded inwards: a position tween aims at the integer part of its target.
  if (p.x - half - kSideMargin < 0) {
    // A width of 151 gives a half of 75.5; rounding up here, and down at the right edge, keeps the
    // margin whole. The left edge is tested first, so it wins when a panel is too wide for both.
    p.x = std::ceil(half + kSideMargin);
  } else if (layer.isPoint() && p.x + half + kSideMargin > layer.pointValue().x) {
    p.x = std::floor(layer.pointValue().x - half - kSideMargin);
  }
  if (p.y - kTopMargin < 0) p.y = kTopMargin;
  // Stored before the tweens are written, since their end points are read from here.
  placedAt_ = p;
  // Made once and used for all later placements: the end points are functions that read
  // `placedAt_` when asked, so the same tween leads to a new place. For a place of (300, 200) the
  // panel rises from (300, 215) in 0.2 s, after a wait of 0.07 s.
  if (arrive_.isNull()) {
    const Value timing = rt::record({{"duration", 0.2}, {"delay", 0.07}});
    // Weak: the panel keeps these tweens.
    auto placedBelow = [weak = rt::Weak<Hover>(this)](double below) {
      return Value(rt::fn([weak, below](Value) {
        const Hover* h = weak.get();
        // If the panel is gone, the function still has to return a point, so it falls back to the
        // origin.
        const Point to = h ? h->placedAt_ : Point{};
        return Value(Point{to.x, to.y + below});
      }));
    };
    arrive_ = Tween::FromTo(placedBelow(15), placedBelow(0), timing);
    // Shares the timing of the rise, so the panel reaches full alpha just as it arrives.
    brighten_ = Tween::FromTo(Value(0.8), Value(1), timing);
  }
  call(ORV_SYM("pos"), arrive_);
  call(ORV_SYM("alpha"), brighten_);
}

}  // namespace orv::game::interfaces
