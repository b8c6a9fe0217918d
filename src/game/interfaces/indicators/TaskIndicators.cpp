/*
 * Creates a fixed column of task panels as its children and offers one event that hides them
 * together. Showing and filling a panel is the panel's own affair.
 */
#include "game/interfaces/indicators/TaskIndicators.h"

#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "game/interfaces/indicators/SingleTaskIndicator.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(TaskIndicators, "tests.orvathil.interfaces.TaskIndicators") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<TaskIndicators>(rt::arg(a, 0))); });
}

void TaskIndicators::construct(const Value& params) {
  Ref<TaskIndicators> self(this);
  auto panels = rt::Array::make();
  // Name and height come from the same index: i = 2 gives "indicator2" at y 30 + 60 × 2 = 150.
  for (int i = 0; i < kPanels; ++i)
    panels->push(Value(Entity::create<SingleTaskIndicator>(record({{"name", Value("indicator" + std::to_string(i))}, {"y", 30 + 60 * i}}))));
  Value defaults = record({
      {"on", record({{"hideAll", bound([](TaskIndicators& e, const Value&) { e.hideAll(); })}})},
      {"children", Value(panels)},
  });
  Element::construct(Dynamo::m(defaults, params));
}

// Works on whatever children there are at the time, not on the panels made in `construct`, and
// passes over children that are not entities.
void TaskIndicators::hideAll() {
  if (!children()) return;
  // Collected first: a listener of `visible` may change the children.
  std::vector<Value> panels;
  children()->forEachItem([&](const Value& child) { panels.push_back(child); });
  for (const Value& panel : panels)
    if (auto* e = panel.as<Entity>()) e->call(ORV_SYM("visible"), Value(false));
}

}  // namespace orv::game::interfaces
