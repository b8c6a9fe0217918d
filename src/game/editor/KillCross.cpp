/*
 * Draws the cross through a painter that `construct` passes to `Shape` as a default parameter.
 * Construction only prepares values; the strokes are made by `paint` when that painter is called.
 */
#include "game/editor/KillCross.h"

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "platform/display/Graphics.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::editor {

ORV_DEFINE_CLASS(KillCross, "tests.orvathil.editor.KillCross") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<KillCross>(rt::arg(a, 0))); });
}

void KillCross::paint(const Value& graphics, const Value&) {
  auto* g = graphics.as<platform::Graphics>();
  if (!g) return;
  g->clear();
  g->lineStyle(5, 0xCC0000);
  // Two separate diagonals of a 10 by 10 square around the origin; the second `moveTo` lifts the
  // pen, or the strokes would be joined along one side.
  g->moveTo(-5, -5);
  g->lineTo(5, 5);
  g->moveTo(5, -5);
  g->lineTo(-5, 5);
}

void KillCross::construct(const Value& params) {
  // `params` goes on top in the merge, so a caller can replace the painter or the alignment.
  Value defaults = rt::record({{"pivot", Value()},
                               {"alignment", display::Alignment::Center()},
                               {"painter", Value(rt::fn([](Value g, Value d) { paint(g, d); }))}});
  Shape::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::editor
