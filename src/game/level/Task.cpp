/*
 * Counts the reports written to a level goal's keys and announces when the goal is met.
 * Construction reads the entry, shows the panel and then subscribes. With an item, a report on the
 * combined key is rewritten as the item's name on the plain task key, so both routes end in the
 * same counting method. When the count equals the target, the sound plays, the panel and the level
 * are told, and the task drops itself.
 */
#include "game/level/Task.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/resources/Sounds.h"
#include "runtime/Function.h"
#include "runtime/Trace.h"

namespace orv::game {

ORV_DEFINE_CLASS(Task, "tests.orvathil.Task") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Task>(rt::arg(a, 0))); });
}

namespace {

Sym sym(const std::string& s) { return Sym(s); }

}  // namespace

void Task::construct(const Value& entry) {
  const Value dropWhenGone = rt::whileAlive(this, [](Task& t, const Value& v) {
    if (v.isNull()) t.drop();
  });
  Entity::construct(rt::record({{"on", rt::record({{"level", dropWhenGone}})}}));

  task_ = toString(Dynamo::get(entry, ORV_SYM("task")));
  item_ = Dynamo::get(entry, ORV_SYM("item"));
  if (!item_.isNull()) item_ = Value(toString(item_));
  const std::string item = item_.isNull() ? std::string() : toString(item_);
  // Task "collect" with item "wool" gives the key "collectWool"; without an item the key stays
  // "collect".
  taskKey_ = item_.isNull() ? task_ : task_ + Dynamo::capitalizeFirst(item);
  const Value count = Dynamo::get(entry, ORV_SYM("count"));
  target_ = count.isNull() ? 1 : count.intValue();
  bonus_ = item == "goldenWool";
  const Value order = Dynamo::get(entry, ORV_SYM("order"));
  panel_ = bonus_ ? std::string("context.bonusTaskIndicator.")
                  : "context.taskIndicators.indicator" + std::to_string(order.intValue()) + ".";

  call(ORV_SYM("context.level.taskAdded"), Value(bonus_));
  Value icon = Dynamo::get(entry, ORV_SYM("icon"));
  // An entry without an icon shows its item, and one without a message uses the task key to find
  // its text.
  if (icon.isNull()) icon = item_;
  Value message = Dynamo::get(entry, ORV_SYM("message"));
  const Sym messageKey = sym(message.isNull() ? taskKey_ : toString(message));
  const Value text = Dynamo::get(Context::lookup(ORV_SYM("loc")), messageKey);
  call(sym(panel_ + "show"), rt::record({{"icon", icon},
                                         {"taskItem", item_},
                                         {"targetCount", target_},
                                         {"actualCount", 0},
                                         {"message", Value(toString(text))}}));

  // Without an item the task key is the task itself: forwarding would write to the very key it
  // listens to, so such a task only counts.
  if (!item_.isNull()) {
    const Sym counted = sym("context.level.level." + task_);
    on(sym("context.level.level." + taskKey_),
       rt::whileAlive(this, [counted](Task& t, const Value&) { t.call(counted, t.item_); }));
  }
  on(sym("context.level.level." + task_), rt::whileAlive(this, [](Task& t, const Value& v) { t.count(v); }));
  on(ORV_SYM("level"), dropWhenGone);
}

void Task::count(const Value& report) {
  // With an item, reports naming another one are ignored; without, each report counts whatever its
  // value.
  if (!item_.isNull() && toString(report) != toString(item_)) return;
  // Listeners run by the calls below may drop the task before its own `drop()` does; the reference
  // keeps its members readable until the method returns.
  Ref<Task> keep(this);
  ++counted_;
  const Sym state = sym(panel_ + "state");
  // A cancelled panel keeps that state, though the count still goes on.
  if (toString(lookup(state)) != "cancelled") call(state, Value("fulfilled"));
  call(sym(panel_ + "actualCount"), Value(counted_));
  // With a target of 3, the first two reports stop here and the third completes the goal.
  if (counted_ != target_) return;
  ORV_TRACE("- taskComplete - " + task_ + " - " + toString(item_));
  resources::Sounds::play(ORV_SYM("gameSounds"), Value("taskComplete"));
  call(sym(panel_ + "done"), Value(true));
  call(ORV_SYM("context.level.taskComplete"), Value(bonus_));
  if (bonus_) call(ORV_SYM("context.level.level.bonusTaskComplete"), Value(true));
  call(sym("context.level.level." + taskKey_ + "Complete"), Value());
  drop();
}

}  // namespace orv::game
