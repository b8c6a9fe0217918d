/*
 * Builds a hoverable arrow button as nested elements: the outer element carries the button trait,
 * "wrapper" holds the background and "body", and "body" holds the arrow clip "btn". The button's
 * states reach the clip by the path "wrapper.body.btn.frame", so renaming or moving a level breaks
 * the hover picture.
 */
#include "game/mapItems/UpgradeBtn.h"

#include "framework/Dynamo.h"
#include "framework/RTAction.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Filters.h"
#include "framework/display/PlayMode.h"
#include "framework/display/ui/Button.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using display::Alignment;

ORV_DEFINE_CLASS(UpgradeBtn, "tests.orvathil.mapItems.UpgradeBtn") {
  c.staticMethod("create", [](Value params) { return Value(UpgradeBtn::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(UpgradeBtn::create(rt::arg(a, 0))); });
}

Ref<UpgradeBtn> UpgradeBtn::create(const Value& params) { return Entity::create<UpgradeBtn>(params); }

void UpgradeBtn::construct(const Value& params) {
  Ref<UpgradeBtn> self(this);
  // Runs from the first frame to the last at slowdown 2. With no loop or completion entry, the
  // arrow stays on its last "over" frame until the state changes.
  const Value overFrames =
      display::PlayMode::Frames(Value("over"), Tween::FromTo(Value(0), Value(-1), rt::record({{"slowdown", 2}})));
  const Value button = Value(Entity::create<display::ui::Button>(rt::record({
      {"pixelWise", false},
      {"states", rt::record({{"up", rt::record({{"apply", rt::record({{"wrapper.body.btn.frame", "up"}})}})},
                             {"over", rt::record({{"apply", rt::record({{"wrapper.body.btn.frame", overFrames}})}})}})},
  })));
  const Value arrow = Value(Entity::create<display::Clip>(rt::record({
      {"name", "btn"},
      {"rounded", false},
      {"frames", rt::record({{"up", "interface/upgradeBtn0"}, {"over", "interface/upgradeBtn1"}})},
  })));
  // The second leg starts at 3, where the first one ends, and ends at -3, where the first begins,
  // so the repeat shows no jump.
  const Value bobbing = Tween::Now(Realtime::chain(rt::array({
      RTAction::Twn(Value("y"), Tween::FromTo(Value(-3), Value(3), rt::record({{"rate", 20}}))),
      RTAction::Twn(Value("y"), Tween::FromTo(Value(3), Value(-3), rt::record({{"rate", 20}}))),
      RTAction::Repeat(Value(0)),
  })));
  // The tween moves this element rather than the clip, so bobbing and frame changes never write to
  // the same object, and the background beside it stays still. Its own Realtime trait runs the
  // tween.
  const Value body = Value(Entity::create<display::Element>(rt::record({
      {"name", "body"},
      {"traits", rt::array({Value(Entity::create<Realtime>())})},
      {"children", rt::array({arrow})},
      {"tween", bobbing},
  })));
  const Value back = Value(Entity::create<display::Clip>(rt::record({{"frames", "interface/buttonBack"}})));
  const Value wrapper = Value(Entity::create<display::Element>(rt::record({
      {"name", "wrapper"},
      {"rounded", false},
      {"alignment", Alignment::Center()},
      {"children", rt::array({back, body})},
  })));
  // The fixed size sits on the outer element, so the button's area does not depend on the bobbing
  // arrow or on whether the wrapper is visible.
  const Value defaults = rt::record({
      {"traits", rt::array({Value(Entity::create<display::Filters>()), Value(Entity::create<Realtime>()), button})},
      {"pivot", Alignment::Center()},
      {"dimensions", rt::Point{50, 60}},
      {"wires", rt::record({{"paused", "context.paused"}})},
      {"children", rt::array({wrapper})},
  });
  Element::construct(Dynamo::m(defaults, params));
}

}  // namespace orv::game::mapItems
