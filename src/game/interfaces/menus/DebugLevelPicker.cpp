/*
 * Builds a plain grid of text buttons from a list of names and reports the chosen one through the
 * context. `construct` lays the backdrop first and then asks `cell` for one button per entry. A
 * click hides the whole screen before the delayed write of the text, and a `show` event brings the
 * screen back through a delayed call too.
 */
#include "game/interfaces/menus/DebugLevelPicker.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/closures/Call.h"
#include "framework/display/Alignment.h"
#include "framework/display/Filters.h"
#include "framework/display/Shape.h"
#include "framework/display/Text.h"
#include "framework/display/ui/Button.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Iterator.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using closures::Call;
using display::Alignment;
using rt::Point;

ORV_DEFINE_CLASS(DebugLevelPicker, "tests.orvathil.interfaces.DebugLevelPicker") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<DebugLevelPicker>(rt::arg(a, 0))); });
}

namespace {

Value brightness(const Value& tween) { return rt::record({{"apply", rt::record({{"brightness", tween}})}}); }

Value quick(double to, double seconds) { return Tween::To(Value(to), rt::record({{"duration", seconds}})); }

}  // namespace

Value DebugLevelPicker::cell(int row, int column, const std::string& text) {
  // Each state names the brightness it ends at, not where it starts, so a cell can leave any state
  // for another: it lightens within 0.15 s and settles back to 0 over 0.3 s.
  Value states = rt::record({
      {"up", brightness(quick(0, 0.3))},
      {"over", brightness(quick(0.25, 0.15))},
      {"down", brightness(quick(0.45, 0.15))},
      {"hidden", rt::record({{"apply", rt::record({{"brightness", Tween::Now(Value(0))}, {"alpha", 0}})}})},
  });
  Value onClick = rt::whileAlive(this, [text](DebugLevelPicker& picker, const Value&) {
    picker.call(ORV_SYM("visible"), Value(false));
    // The delayed function holds a copy of the text and nothing of the picker, so the pick does
    // not depend on the screen still existing when the 0.1 s are over.
    Call::delayed(Value(rt::fn([text] { Context::call(ORV_SYM("levelPicked"), Value(text)); })), Value(0.1));
  });
  // The 80 x 30 plate is centred in a 100 x 100 cell, which leaves 20 pixels between plates in a
  // row and 70 between rows. The text comes after the plate so that it is drawn on top.
  Value children = rt::array({
      Value(Entity::create<display::Shape>(rt::record({{"alignment", Alignment::Center()},
                                                       {"fillColor", 0xAAAAAA},
                                                       {"rect", Value(Point{80, 30})},
                                                       {"radius", 8}}))),
      Value(Entity::create<display::Text>(
          rt::record({{"alignment", Alignment::Center()},
                      {"text", text},
                      {"textFormat", rt::record({{"size", 16}, {"color", 0xFFFFFF}, {"bold", true}})}}))),
  });
  // Rows and columns count from 0: row 1, column 2 goes to (200, 100).
  return Value(Entity::create<display::Element>(
      rt::record({{"pos", Value(Point{100.0 * column, 100.0 * row})},
                  {"dimensions", Value(Point{100, 100})},
                  {"on", rt::record({{"click", onClick}})},
                  {"traits", rt::array({Value(Entity::create<Realtime>()), Value(Entity::create<display::Filters>()),
                                        Value(Entity::create<display::ui::Button>(rt::record({{"states", states}})))})},
                  {"children", children}})));
}

void DebugLevelPicker::construct(const Value& params) {
  auto children = rt::Array::make();
  children->push(Value(Entity::create<display::Shape>(
      rt::record({{"alignment", Alignment::Center()}, {"fillColor", 0x666666}, {"rect", Value(Point{1024, 768})}}))));
  const Value levels = Dynamo::get(params, ORV_SYM("levels"));
  // Without `levels` the screen is just its backdrop.
  if (!levels.isNull()) {
    // One iterator runs through both loops, so entries fill the grid row by row: the ninth lands
    // at row 1, column 0. A short list leaves the remaining cells empty, and a forty-ninth entry
    // is never read.
    Ref<rt::Iterator> it = rt::iteratorOf(levels);
    for (int i = 0; i < ROWS; ++i)
      for (int j = 0; j < COLUMNS; ++j)
        if (it->hasNext()) children->push(cell(i, j, toString(it->next())));
  }
  Value on = rt::record({{"show", rt::whileAlive(this, [](DebugLevelPicker& picker, const Value& delay) {
                            // The timer gets a weak reference, so a pending `show` does not keep a
                            // released screen alive and does nothing once it is gone.
                            Weak<DebugLevelPicker> weak(&picker);
                            Call::delayed(Value(rt::fn([weak] {
                                            if (DebugLevelPicker* p = weak.get())
                                              p->call(ORV_SYM("visible"), Value(true));
                                          })),
                                          Value(numericValue(delay)));
                          })}});
  // The parameters give the entries only; the screen's own look is not open to them.
  Element::construct(rt::record({{"dimensions", Value(Point{800, 600})},
                                 {"pivot", Alignment::Center()},
                                 {"alignment", Alignment::Center()},
                                 {"on", on},
                                 {"children", Value(children)}}));
}

}  // namespace orv::game::interfaces
