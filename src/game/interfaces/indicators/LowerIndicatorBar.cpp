/*
 * Builds the bottom bar from two groups: the chained altar indicators and, drawn over them, the
 * production display. An altar's effect flag changes its tail, the change runs along the chain to
 * the last altar, and that tail sets the bar's width. As the bar is aligned and pivoted at its
 * horizontal centre, a new width also shifts the row to keep it centred.
 */
#include "game/interfaces/indicators/LowerIndicatorBar.h"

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
#include "game/interfaces/indicators/IndicatorRowKit.h"
#include "game/interfaces/indicators/ProductionIndicator.h"
#include "game/interfaces/widgets/RubberPanel.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(LowerIndicatorBar, "tests.orvathil.interfaces.LowerIndicatorBar") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LowerIndicatorBar>(rt::arg(a, 0))); });
}

void LowerIndicatorBar::construct(const Value& params) {
  Ref<LowerIndicatorBar> self(this);
  altarIndicators_.clear();
  // This order is the layout order and also feeds `rowChainWires`. The width wire below names the
  // last entry, altarHermes, so adding or reordering altars means changing that path too.
  const std::vector<std::string> altars = {"altarZeus", "altarAphrodite", "altarHermes"};
  for (const std::string& a : altars) altarIndicators_.push_back(Entity::create<AltarIndicator>(record({{"altar", Value(a)}})));
  // Reversing affects only which indicator is drawn on top, as the chain goes by name; Zeus ends
  // up over Aphrodite, and Aphrodite over Hermes.
  std::reverse(altarIndicators_.begin(), altarIndicators_.end());
  auto row = rt::Array::make();
  for (const auto& indicator : altarIndicators_) row->push(Value(indicator));

  Value container = Value(Entity::create<display::Element>(
      record({{"name", "container"}, {"x", 25}, {"y", -20}, {"children", Value(row)}, {"wires", rowChainWires(altars)}})));
  Value production = Value(Entity::create<display::Element>(
      record({{"y", -20},
              {"children", array({Value(Entity::create<RubberPanel>(record({{"width", 180}, {"size", "medium"}}))),
                                  Value(Entity::create<display::Clip>(record({{"x", -65}, {"frames", "interface/icons/production"}}))),
                                  Value(Entity::create<ProductionIndicator>(record({{"x", -30}})))})}})));
  // The last tail equals the room taken by the active altars at 120 each: with only Aphrodite
  // active the tails are 0, 120 and 120, so the width becomes 120; with all three it is 360. The
  // height is set to 0 throughout.
  Value width = Value(Wire::make(Value("container.altarHermes.tailPos"), Value(rt::fn([](Value args) {
                                   return Tween::To(Value(Point{numericValue(Dynamo::get(args, ORV_SYM("p0"))), 0}),
                                                    record({{"duration", 0.3}}));
                                 }))));
  Value defaults = record({
      {"traits", array({Value(Entity::create<Realtime>())})},
      {"alignment", Alignment::B(Horizontal::HCenter(), Vertical::Bottom())},
      {"pivot", Alignment::H(Horizontal::HCenter())},
      {"wires", record({{"dimensions", width}})},
      {"children", array({container, production})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::interfaces
