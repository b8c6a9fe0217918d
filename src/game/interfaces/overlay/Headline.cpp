#include "game/interfaces/overlay/Headline.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Glyphs.h"
#include "game/interfaces/widgets/RubberPanel.h"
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
  padding_ = Point{5, 3};
  Value content = Value(Entity::create<display::Glyphs>(
      Dynamo::m(Context::lookup(ORV_SYM("infoFont")),
                rt::record({{"name", "content"}, {"traits", rt::array({Value(Entity::create<Realtime>())})}}))));
  Value defaults = rt::record({
      {"padding", Value(Point{5, 3})},
      {"children", rt::array({Value(Entity::create<RubberPanel>(rt::record({{"name", "back"}}))), content})},
      {"on", rt::record({{"show", bound([](Element& e, const Value& v) { static_cast<Headline&>(e).showLine(v); })}})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

void Headline::showLine(const Value& v) {
  Ref<Headline> self(this);
  if (v.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  call(ORV_SYM("content.lines"), StatusBar::textLine(Dynamo::get(v, ORV_SYM("text"))));
  const Value measured = lookup(ORV_SYM("content.dimensions"));
  const double width = (measured.isPoint() ? measured.pointValue().x : 0.0) + 2 * padding_.x;
  const Value appear = Dynamo::get(v, ORV_SYM("appear"));
  if (appear.isNull() || toBool(appear)) {
    call(ORV_SYM("content.alpha"), Value(0));
    apply(rt::record({{"back.show", rt::record({{"width", width}})},
                      {"content.alpha", StatusBar::fadeIn()},
                      {"visible", true}}));
  } else {
    // At once, and without the margin the panel's own growth adds; a growth or fade under way ends.
    apply(rt::record({{"back.width", Tween::Now(Value(width))}, {"content.alpha", Tween::Now(Value(1))}, {"visible", true}}));
  }
}

}  // namespace orv::game::interfaces
