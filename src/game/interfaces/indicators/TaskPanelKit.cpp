#include "game/interfaces/indicators/TaskPanelKit.h"

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Realtime.h"
#include "framework/Tween.h"
#include "framework/Wire.h"
#include "framework/display/Filters.h"
#include "framework/display/PlayMode.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Run.h"

namespace orv::game::interfaces::task_panel {

using rt::array;
using rt::Point;
using rt::record;

Value slide(double x, double seconds, Value complete) {
  Value params = complete.isNull() ? record({{"duration", seconds}}) : record({{"duration", seconds}, {"complete", std::move(complete)}});
  return Tween::To(Value(Point{x, 0}), params);
}

// These tweens hold no state of their own, so one of each serves every panel.

Value flash() {
  static const Value dim = Tween::To(Value(0), record({{"duration", 0.3}}));
  static const Value back = Value(rt::fn([](Value body) {
    if (auto* e = body.as<Entity>()) e->call(ORV_SYM("brightness"), dim);
  }));
  static const Value brighten = Tween::To(Value(0.5), record({{"duration", 0.2}, {"delay", 0.3}, {"complete", back}}));
  return brighten;
}

Value playOnce() {
  static const Value once = display::PlayMode::Frames(Value("default"), Tween::FromTo(Value(0), Value(-1)));
  return once;
}

Value returnHome(const Value& panel, double delay, double seconds) {
  rt::Weak<Entity> weak(panel.as<Entity>());
  Value enable = Value(rt::fn([weak](Value) {
    if (Entity* p = weak.get()) p->call(ORV_SYM("enabled"), Value(true));
  }));
  Value home = Tween::To(Value(Point{0, 0}), record({{"duration", seconds}, {"delay", delay}, {"complete", enable}}));
  return Value(rt::fn([home](Value body) {
    if (auto* e = body.as<Entity>()) e->call(ORV_SYM("pos"), home);
  }));
}

namespace {

/// Targets up to this have their count lines shared: a task's counts are a few dozen at most.
constexpr int kSharedTarget = 100;

/// The count lines of one run (see `rt::Run`): for each target, "0/target" .. "target/target".
rt::RunLocal<std::vector<std::vector<Value>>> countRows;

/// A count as the panels show it, when it is a whole number from 0 on (null counts as 0).
std::optional<int> wholeCount(const Value& v) {
  if (v.isNull()) return 0;
  if (!v.isNumber()) return std::nullopt;
  const double d = v.floatValue();
  if (!(d >= 0) || d > kSharedTarget || std::floor(d) != d) return std::nullopt;
  return static_cast<int>(d);
}

}  // namespace

Value countLine(const Value& actual, const Value& target) {
  const std::optional<int> a = wholeCount(actual), t = wholeCount(target);
  if (a && t && *a <= *t) {
    // A task's row is made whole the first time one of its counts shows, so counting up in the
    // middle of a level makes nothing.
    std::vector<std::vector<Value>>& rows = *countRows;
    if (rows.size() <= static_cast<size_t>(*t)) rows.resize(static_cast<size_t>(*t) + 1);
    std::vector<Value>& row = rows[static_cast<size_t>(*t)];
    if (row.empty())
      for (int i = 0; i <= *t; ++i) row.push_back(array({Value(std::to_string(i) + "/" + std::to_string(*t))}));
    return row[static_cast<size_t>(*a)];
  }
  const auto count = [](const Value& v) { return v.isNull() ? std::string("0") : toString(v); };
  return array({Value(count(actual) + "/" + count(target))});
}

Value sharedWires() {
  Value alpha = Value(rt::fn([](Value args) {
    const Value state = Dynamo::get(args, ORV_SYM("p0"));
    return Value(state.isString() && state.str() == "up" ? 0.7 : 1.0);
  }));
  // The counts are written far more often than they change: the last line is kept for them.
  struct Shown {
    Value actual, target, lines;
  };
  Value lines = Value(rt::fn([shown = std::make_shared<Shown>()](Value args) {
    const Value actual = Dynamo::get(args, ORV_SYM("p0"));
    const Value target = Dynamo::get(args, ORV_SYM("p1"));
    if (!shown->lines.isNull() && actual.same(shown->actual) && target.same(shown->target)) return shown->lines;
    *shown = {actual, target, countLine(actual, target)};
    return shown->lines;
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
