/*
 * Draws a panel of variable width from fixed pictures by clipping the middle strip and aligning
 * the ends to the panel's edges. A write to `width`, made directly or by the tween that
 * `showContent` starts, has two effects: a wire derives `dimensions` from it, and a handler runs
 * `layout`, which clips and centres the strip. `layout` also runs when the strip's own size
 * changes and once at the end of `construct`.
 */
#include "game/interfaces/widgets/RubberPanel.h"

#include <algorithm>
#include <string>

#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Point;

ORV_DEFINE_CLASS(RubberPanel, "tests.orvathil.interfaces.RubberPanel") {
  c.field("width", &RubberPanel::width_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<RubberPanel>(rt::arg(a, 0))); });
}

namespace {

/// The capitalised picture size of a creation record ("small" when it names none).
std::string sizeSuffix(const Value& params) {
  const Value size = Dynamo::get(params, ORV_SYM("size"));
  return Dynamo::capitalizeFirst(size.isNull() ? std::string("small") : toString(size));
}

}  // namespace

void RubberPanel::construct(const Value& params) {
  Ref<RubberPanel> self(this);
  width_ = kMinWidth;
  const std::string size = sizeSuffix(params);
  // For the size "small" the left end's picture is "interface/leftBrinkSmall". `size` is captured
  // by reference, so this lambda must not outlive `construct`.
  auto part = [&size](const char* name, Value alignment) {
    return Entity::create<display::Clip>(rt::record(
        {{"name", name}, {"alignment", std::move(alignment)}, {"frames", "interface/" + std::string(name) + size}}));
  };
  // Kept in the member before `Element::construct`, because the handlers installed there call
  // `layout`, which reads it.
  center_ = part("center", Alignment::Center());
  Value relayout = bound([](RubberPanel& e, const Value&) { e.layout(); });
  // Width 120 with a strip 40 high gives (120, 40). The height is 0 while the strip's size is not
  // a point.
  Value dimensions = Value(Wire::make(rt::array({"width", "center.dimensions"}), Value(rt::fn([](Value args) {
                                        const Value height = Dynamo::get(args, ORV_SYM("p1"));
                                        return Value(Point{numericValue(Dynamo::get(args, ORV_SYM("p0"))),
                                                           height.isPoint() ? height.pointValue().y : 0.0});
                                      }))));
  Value defaults = rt::record({
      {"width", kMinWidth},
      {"pivot", Alignment::Center()},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"on", rt::record({{"show", bound([](RubberPanel& e, const Value& r) { e.showContent(r); })},
                         {"width", relayout},
                         {"center.dimensions", relayout}})},
      {"wires", rt::record({{"dimensions", dimensions}})},
      {"children", rt::array({Value(center_), Value(part("leftBrink", Alignment::B(Horizontal::Left(), Vertical::VCenter()))),
                              Value(part("rightBrink", Alignment::B(Horizontal::Right(), Vertical::VCenter())))})},
  });
  static const Value ownKeys = rt::array({"size"});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys)));
  // Covers a strip that already has its size; otherwise this call returns early and the
  // "center.dimensions" handler does the work later.
  layout();
}

// Content 90 wide gives a target of 100, so the panel grows 70 pixels in about 0.12 seconds.
// Content 15 wide gives 25, raised to 30, and a width that is not a number counts as 0. A request
// without `animation` is animated.
void RubberPanel::showContent(const Value& request) {
  const Value content = Dynamo::get(request, ORV_SYM("width"));
  double target = (content.isNumber() ? content.floatValue() : 0) + kContentMargin;
  if (target <= kMinWidth) target = kMinWidth;
  const Value animation = Dynamo::get(request, ORV_SYM("animation"));
  if (animation.isNull() || toBool(animation)) {
    // Always from the narrowest panel, so every show grows the same way.
    call(ORV_SYM("width"), Tween::FromTo(Value(kMinWidth), Value(target), rt::record({{"rate", kGrowthRate}})));
  } else {
    call(ORV_SYM("width"), Tween::Now(Value(target)));
  }
}

void RubberPanel::layout() {
  display::Clip* center = center_.get();
  if (!center || !center->display()) return;
  const Point strip = center->dimensions();
  // Not loaded yet: the strip's size arrives with its picture and lays the panel out again.
  if (strip.x <= 0 || strip.y <= 0) return;
  // `width` can be written directly with a smaller value, so the minimum applied in `showContent`
  // is not enough here: 12 is drawn as 30.
  const double w = std::max(width_, kMinWidth);
  // A draw parameter only: the strip's picture is not redrawn, and its `dimensions` stay the picture's.
  center->display()->setScrollRect(platform::Rectangle{0, 0, w, strip.y});
  // The same width lays out with the same value: an alignment is never changed once made.
  const Pivot* pivot = nullptr;
  // Slots not filled yet have a null alignment and are passed over. Widths are compared exactly,
  // so only a repeat of the very same value finds its pivot.
  for (const Pivot& p : pivots_)
    if (!p.alignment.isNull() && p.width == w) pivot = &p;
  if (!pivot) {
    // The slots form a ring: after slot 7 the index returns to 0 and the oldest pivot is replaced.
    // The array is a fixed member, so `pivot` stays valid until the call below.
    Pivot& made = pivots_[nextPivot_];
    nextPivot_ = (nextPivot_ + 1) % kKeptPivots;
    // Half of the visible width, not of the whole picture: at 100 the pivot is at 50, which keeps
    // the clipped part centred.
    made = {w, Alignment::B(Horizontal::A(Value(w * 0.5)), Vertical::VCenter())};
    pivot = &made;
  }
  center->call(ORV_SYM("pivot"), pivot->alignment);
}

}  // namespace orv::game::interfaces
