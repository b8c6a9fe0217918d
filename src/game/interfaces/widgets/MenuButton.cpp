/*
 * Builds a text button out of wires over two children, a stretchable panel and a line of glyphs.
 * The label's text feeds the glyphs, and their measured size feeds both the button's bounds and
 * the panel's width. The pointer never touches the panel directly: the `Button` trait's states
 * write `extraWidth`, and the wire on `back.width` then asks `panelWidth` for a new tween.
 * `construct` assembles all of this as one record and hands it to `Element::construct` together
 * with the caller's parameters.
 */
#include "game/interfaces/widgets/MenuButton.h"

#include <algorithm>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Glyphs.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using rt::Point;

ORV_DEFINE_CLASS(MenuButton, kMenuButtonClass) {
  // Registered by name because the wires and the states in `construct` reach these fields through
  // strings; renaming one here means renaming it there too.
  c.field("label", &MenuButton::label_)
      .field("minWidth", &MenuButton::minWidth_)
      .field("extraWidth", &MenuButton::extraWidth_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<MenuButton>(rt::arg(a, 0))); });
}

namespace {

// An explicit null counts as a missing key, so both give the fallback.
Value param(const Value& params, const char* key, const char* fallback) {
  const Value v = Dynamo::get(params, Sym(key));
  return v.isNull() ? Value(fallback) : v;
}

// Anything that is not a point measures (0, 0), so a width can be computed before the label has a
// size.
Point pointOf(const Value& v) { return v.isPoint() ? v.pointValue() : Point{}; }

}  // namespace

void MenuButton::construct(const Value& params) {
  Ref<MenuButton> self(this);
  // Set before `Element::construct`, since the wires installed there lead to `panelWidth`, which
  // reads `minWidth_` and `instantWidth_`.
  minWidth_ = 0;
  extraWidth_ = 0;
  instantWidth_ = true;
  Weak<MenuButton> weak(this);

  Value states = rt::record({{"states", rt::record({{"up", rt::record({{"apply", rt::record({{"extraWidth", 0}})}})},
                                                    {"over", rt::record({{"apply", rt::record({{"extraWidth", kHoverWidth}})}})}})}});
  // A label of 100 x 20 gives bounds of 120 x 30.
  Value size = Value(rt::fn([](Value args) {
    const Point label = pointOf(Dynamo::get(args, ORV_SYM("p0")));
    return Value(Point{label.x + kMarginX, label.y + kMarginY});
  }));
  // A null label becomes an empty list of lines, not a list holding one null.
  Value lines = Value(rt::fn([](Value args) {
    const Value label = Dynamo::get(args, ORV_SYM("p0"));
    return label.isNull() ? rt::array({}) : rt::array({label});
  }));
  // The capture is weak because the button holds this wire: a strong reference would keep the
  // button alive through its own wire. Once the button is gone the result is null.
  Value width = Value(rt::fn([weak](Value args) {
    MenuButton* b = weak.get();
    if (!b) return Value();
    return b->panelWidth(Dynamo::get(args, ORV_SYM("p0")), numericValue(Dynamo::get(args, ORV_SYM("p1"))));
  }));
  Value wires = rt::record({
      // A list under one key: each wire writes it; the click wire comes first.
      {"context.singleMenuSound", rt::array({Value(Wire::value(Value("click"), Value("buttonClick"))),
                                             Value(Wire::value(Value("mouseOver"), Value("buttonOver")))})},
      {"dimensions", Value(Wire::make(Value("mark.dimensions"), size))},
      {"mark.lines", Value(Wire::make(Value("label"), lines))},
      // `minWidth` too, so a creation record gives the same panel whatever order it lists its keys in.
      {"back.width", Value(Wire::make(rt::array({"mark.dimensions", "extraWidth", "minWidth"}), width))},
  });

  Value font = Context::lookup(Sym(toString(param(params, "labelFont", "comicsFont"))));
  Value back = Value(Entity::create<RubberPanel>(
      rt::record({{"alignment", Alignment::Center()}, {"name", "back"}, {"size", param(params, "back", "medium")}})));
  Value mark = Value(Entity::create<display::Glyphs>(
      Dynamo::m(font, rt::record({{"alignment", Alignment::Center()}, {"name", "mark"}}))));

  Value defaults = rt::record({
      {"pivot", Alignment::Center()},
      {"traits", rt::array({Value(Entity::create<display::ui::Button>(states))})},
      {"wires", wires},
      {"children", rt::array({back, mark})},
  });
  // Both keys are used up above, and `back` is also the name of the panel child, so neither is
  // passed on to the base.
  static const Value ownKeys = rt::array({"back", "labelFont"});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys)));
}

// With a label 70 wide, `minWidth_` 100 and `extra` 20 the target is max(70, 100) + 20 = 120,
// reached from 100 in 0.1 seconds. The flag is cleared before it is tested, so the first hover is
// itself animated.
Value MenuButton::panelWidth(const Value& labelSize, double extra) {
  const double target = std::max(pointOf(labelSize).x, minWidth_) + extra;
  // The first hover ends the instant phase for good: from then on the panel always animates.
  if (extra > 0) instantWidth_ = false;
  if (instantWidth_) return Tween::Now(Value(target));
  return Tween::To(Value(target), rt::record({{"rate", kWidthRate}}));
}

}  // namespace orv::game::interfaces
