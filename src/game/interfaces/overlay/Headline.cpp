/*
 * Shows one line of text on a panel sized to fit it. A write of `show` reaches `showLine`, which
 * lets InfoLine set the text and measure it, then either animates the panel and text or sets both
 * at once.
 */
#include "game/interfaces/overlay/Headline.h"

#include "framework/Dynamo.h"
#include "framework/Tween.h"
#include "game/interfaces/overlay/InfoLine.h"
#include "game/interfaces/overlay/StatusBar.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::Point;

ORV_DEFINE_CLASS(Headline, "tests.orvathil.interfaces.Headline") {
  c.field("padding", &Headline::padding_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Headline>(rt::arg(a, 0))); });
}

void Headline::construct(const Value& params) {
  Ref<Headline> self(this);
  // Set before Element::construct applies the params, so a `padding` given there wins.
  padding_ = Point{5, 3};
  Element::construct(Dynamo::m(InfoLine::defaults({}, bound([](Headline& e, const Value& v) { e.showLine(v); })), params));
}

void Headline::showLine(const Value& v) {
  Ref<Headline> self(this);
  const std::optional<double> width = InfoLine::setText(*this, v, padding_);
  // Without a width there is no line to lay out, so panel and text stay untouched.
  if (!width) return;
  const Value appear = Dynamo::get(v, ORV_SYM("appear"));
  if (appear.isNull() || toBool(appear)) {
    // The fade-in starts after a delay; without this write the new text would stand there at the
    // old alpha until then.
    call(ORV_SYM("content.alpha"), Value(0));
    apply(rt::record({{"back.show", rt::record({{"width", *width}})},
                      {"content.alpha", StatusBar::fadeIn()},
                      {"visible", true}}));
  } else {
    // At once, and without the margin the panel's own growth adds; a growth or fade under way ends.
    apply(rt::record({{"back.width", Tween::Now(Value(*width))}, {"content.alpha", Tween::Now(Value(1))}, {"visible", true}}));
  }
}

}  // namespace orv::game::interfaces
