/*
 * Builds the screen as one tree of children and hands it, merged with the caller's params, to
 * Element::construct. After that wires do the work: the parent's size comes in, `progress` goes
 * down to the bar, and the bar's width goes back to the panel behind it.
 */
#include "game/interfaces/menus/LoadingScreen.h"

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "game/interfaces/widgets/ProgressBar.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;

ORV_DEFINE_CLASS(LoadingScreen, "tests.orvathil.interfaces.LoadingScreen") {
  // The wire on `progressBar.bar.progress` reads this field by the name given here, so the two
  // must change together.
  c.field("progress", &LoadingScreen::progress_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LoadingScreen>(rt::arg(a, 0))); });
}

void LoadingScreen::construct(const Value& params) {
  Ref<LoadingScreen> self(this);
  Value back = Value(Entity::create<display::Clip>(
      rt::record({{"name", "back"}, {"frames", "interface/loadingScreen.jpg"}, {"alignment", Alignment::Center()}})));
  // The panel follows the bar's size; a size that is not a point counts as width 0.
  Value barWidth = Value(Wire::make(Value("bar.dimensions"), Value(rt::fn([](Value args) {
                                      const Value size = Dynamo::get(args, ORV_SYM("p0"));
                                      return Value(size.isPoint() ? size.pointValue().x : 0.0);
                                    }))));
  // Wire paths start at the element that holds them, so `back.width` here is the panel's width,
  // not that of the picture one level up, which is also named "back".
  Value bar = Value(Entity::create<display::Element>(rt::record({
      {"name", "progressBar"},
      {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::R(Value(0.8)))},
      {"wires", rt::record({{"back.width", barWidth}})},
      {"children", rt::array({Value(Entity::create<RubberPanel>(rt::record({{"name", "back"}, {"size", "medium"}}))),
                              Value(Entity::create<ProgressBar>(rt::record({{"name", "bar"}, {"size", "big"}})))})},
  })));
  Value defaults = rt::record({
      {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
      {"wires", rt::record({{"dimensions", "parent.dimensions"}, {"progressBar.bar.progress", "progress"}})},
      {"children", rt::array({back, bar})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::interfaces
