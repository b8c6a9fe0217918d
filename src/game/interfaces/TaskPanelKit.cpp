/*
 * Supplies the shared parts of task panels: tweens for sliding and flashing, the wires that feed
 * an icon and a counter, and the "body" element they act on. The functions keep no state; they
 * return values for a panel to put into its own description. The wire paths begin with "body.", so
 * they rely on the name that `body` gives its element.
 */
#include "game/interfaces/TaskPanelKit.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Filters.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game::interfaces::task_panel {

using rt::array;
using rt::Point;
using rt::record;

Value slide(double x, double seconds, Value complete) {
  Value params = complete.isNull() ? record({{"duration", seconds}}) : record({{"duration", seconds}, {"complete", std::move(complete)}});
  return Tween::To(Value(Point{x, 0}), params);
}

// The body brightens to 0.5 after a 0.3 s wait and 0.2 s of change, then the completion function
// takes it back to 0 in 0.3 s: 0.8 s in all.
Value flash() {
  Value back = Value(rt::fn([](Value body) {
    if (auto* e = body.as<Entity>()) e->call(ORV_SYM("brightness"), Tween::To(Value(0), record({{"duration", 0.3}})));
  }));
  return Tween::To(Value(0.5), record({{"duration", 0.2}, {"delay", 0.3}, {"complete", back}}));
}

Value playOnce() { return display::PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1))); }

// Answers a function that expects the body as its argument, so it can serve as the `complete` of
// another tween on that body. The panel is enabled only when the return movement ends, `delay` +
// `seconds` after the call, and is held weakly so that a waiting tween does not keep it alive.
Value returnHome(const Value& panel, double delay, double seconds) {
  rt::Weak<Entity> weak(panel.as<Entity>());
  Value enable = Value(rt::fn([weak](Value) {
    if (Entity* p = weak.get()) p->call(ORV_SYM("enabled"), Value(true));
  }));
  return Value(rt::fn([delay, seconds, enable](Value body) {
    if (auto* e = body.as<Entity>())
      e->call(ORV_SYM("pos"), Tween::To(Value(Point{0, 0}), record({{"duration", seconds}, {"delay", delay}, {"complete", enable}})));
  }));
}

Value sharedWires() {
  // The mark is drawn at 0.7 while `state` is "up" and at full alpha for any other value, null
  // included.
  Value alpha = Value(rt::fn([](Value args) {
    const Value state = Dynamo::get(args, ORV_SYM("p0"));
    return Value(state.isString() && state.str() == "up" ? 0.7 : 1.0);
  }));
  // The arguments arrive as "p0" and "p1" in the order of the wire's source list. Counts 3 and 10
  // give "3/10"; a null count reads as "0".
  Value lines = Value(rt::fn([](Value args) {
    const auto count = [&args](const char* p) {
      const Value v = Dynamo::get(args, Sym(p));
      return v.isNull() ? std::string("0") : toString(v);
    };
    return array({Value(count("p0") + "/" + count("p1"))});
  }));
  return record({{"body.icon.frame", "icon"},
                 {"body.mark.alpha", Value(Wire::make(Value("state"), alpha))},
                 {"body.mark.lines", Value(Wire::make(array({"actualCount", "targetCount"}), lines))}});
}

Value body(const Value& children) {
  return Value(Entity::create<display::Element>(record({{"name", "body"},
                                                        {"traits", array({Value(Entity::create<Realtime>()),
                                                                          Value(Entity::create<display::Filters>())})},
                                                        {"children", children}})));
}

Value withTaskFont(const Value& own) { return Dynamo::m(Context::lookup(ORV_SYM("taskFont")), own); }

}  // namespace orv::game::interfaces::task_panel
