#include "game/interfaces/indicators/IndicatorBar.h"

#include <algorithm>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Clip.h"
#include "game/interfaces/indicators/IndicatorRowKit.h"
#include "game/interfaces/indicators/TimeIndicator.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces {

using rt::array;
using rt::record;

ORV_DEFINE_CLASS(IndicatorBar, "tests.orvathil.interfaces.IndicatorBar") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<IndicatorBar>(rt::arg(a, 0))); });
}

void IndicatorBar::construct(const Value& params) {
  Ref<IndicatorBar> self(this);
  indicators_.clear();
  std::vector<std::string> names;
  // Without a resource list (a bar made before the tables) the row is empty.
  const Value resources = Context::lookup(ORV_SYM("resources"));
  if (!resources.isNull()) rt::forEachItem(resources, [&](const Value& r) {
    names.push_back(toString(r));
    indicators_.push_back(Entity::create<ResourceIndicator>(record({{"resource", r}})));
  });
  // Reversed, so that each counter is drawn over those of the resources after it.
  std::reverse(indicators_.begin(), indicators_.end());
  auto counters = rt::Array::make();
  for (const auto& counter : indicators_) counters->push(Value(counter));

  Value panel = Value(Entity::create<display::Clip>(record({{"frames", "interface/topBackPanel"}, {"pivot", Value()}})));
  Value container = Value(Entity::create<display::Element>(
      record({{"name", "container"}, {"x", 140}, {"children", Value(counters)}, {"wires", rowChainWires(names)}})));
  Value timer = Value(Entity::create<TimeIndicator>(record({{"name", "timeIndicator"}, {"x", 200}})));
  Value defaults = record({
      {"on", record({{"reset", bound([](IndicatorBar& e, const Value&) { e.reset(); })}})},
      {"children", array({panel, container, timer})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

void IndicatorBar::reset() {
  // Held: a handler of a counter's reset may change the list of children.
  const std::vector<Ref<ResourceIndicator>> counters = indicators_;
  for (const auto& counter : counters) counter->call(ORV_SYM("reset"), Value());
}

}  // namespace orv::game::interfaces
