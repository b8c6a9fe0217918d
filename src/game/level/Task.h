#pragma once

#include "framework/Entity.h"

namespace orv::game {

/// One goal of a level, made from an entry of the level file's "tasks" ({"task", "count", "item",
/// "order", "message", "icon"}). It shows itself in a task panel, counts the reports the map items
/// write to the level's values entity ("context.level.level.<task>" with the item name, or
/// "context.level.level.<task><Item>" with anything), and at its target count plays
/// "taskComplete", marks its panel done, tells the level and drops itself.
///
/// The bonus task (item "goldenWool") uses the bonus panel "context.bonusTaskIndicator."; the others
/// use "context.taskIndicators.indicator<order>.". A task drops itself when its key "level" becomes
/// null. Registered as "tests.orvathil.Task"; it has no fields of its own.
class Task : public Entity {
  ORV_CLASS(Task, Entity)

 public:
  void construct(const Value& entry) override;

 private:
  void count(const Value& report);

  std::string task_;
  Value item_;
  std::string panel_;
  std::string taskKey_;
  int target_ = 1;
  int counted_ = 0;
  bool bonus_ = false;
};

}  // namespace orv::game
