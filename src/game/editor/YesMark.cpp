/*
 * Draws the tick through a painter that `construct` hands to `Shape` among the default parameters,
 * so the strokes are made when the painter is called and not during construction.
 */
#include "game/editor/YesMark.h"

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "platform/display/Graphics.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

ORV_DEFINE_CLASS(YesMark, "tests.orvathil.editor.YesMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<YesMark>(rt::arg(a, 0))); });
}

void YesMark::paint(const Value& graphics, const Value&) {
  auto* g = graphics.as<platform::Graphics>();
  if (!g) return;
  g->clear();
  g->lineStyle(5, 0x006600);
  // One unbroken line: down from (-5, 0) to the low point (0, 5), then up to (5, -5), as y grows
  // downwards.
  g->moveTo(-5, 0);
  g->lineTo(0, 5);
  g->lineTo(5, -5);
}

// The defaults lie under `params`, so a caller's own painter or alignment wins.
void YesMark::construct(const Value& params) {
  Value defaults = rt::record({{"pivot", Value()},
                               {"alignment", display::Alignment::Center()},
                               {"painter", Value(rt::fn([](Value g, Value d) { paint(g, d); }))}});
  Shape::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::editor
