/*
 * Exposes the level object to the runtime under "tests.orvathil.Level" and sets up its pause
 * handling. The class definition binds names to fields and methods, so code that works by name
 * reaches the same members as C++ callers. construct runs the Entity set-up and then subscribes to
 * "context.paused"; the two handlers it calls are defined in LevelEconomy.cpp and
 * LevelPicking.cpp. levelValue reads single values from the entity held in level.
 */
#include "game/Level.h"

#include "framework/Context.h"
#include "runtime/Array.h"
#include "runtime/Function.h"

namespace orv::game {

ORV_DEFINE_CLASS(Level, "tests.orvathil.Level") {
  // The bound names are text, so renaming a C++ member does not change them. Several carry an
  // underscore that the member lacks, as "_jobs" for jobs.
  c.field("_jobs", &Level::jobs)
      .field("shortageStatus", &Level::shortageStatus)
      .field("connectedStatus", &Level::connectedStatus)
      .field("_item", &Level::item)
      .field("_pickHook", &Level::pickHook)
      .property("_altarHermesEffectHook", [](Level& l) { return Value(l.altarHermesEffectHook); })
      .property("_altarAphroditeEffectHook", [](Level& l) { return Value(l.altarAphroditeEffectHook); })
      .property("_altarZeusEffectHook", [](Level& l) { return Value(l.altarZeusEffectHook); })
      .property("_productionCycleHook", [](Level& l) { return Value(l.productionCycleHook); })
      .property("_restartHook", [](Level& l) { return Value(l.restartHook); })
      .field("_bonusTasksToDo", &Level::bonusTasksToDo)
      .field("_mainTasksToDo", &Level::mainTasksToDo)
      .property("_timerHook", [](Level& l) { return Value(l.timerHook); })
      .field("resourceEmitters", &Level::resourceEmitters)
      .field("bonusItems", &Level::bonusItems)
      .field("tasks", &Level::tasks)
      .field("classMap", &Level::classMap)
      .field("workers", &Level::workers)
      .field("items", &Level::items)
      .field("level", &Level::level)
      .field("extraEffects", &Level::extraEffects)
      .field("mapInterface", &Level::mapInterface)
      .field("map", &Level::map)
      .field("campNode", &Level::campNode)
      .field("camp", &Level::camp);
  c.method("demonstrateBlocker", &Level::demonstrateBlocker)
      .method("demonstrateEmitters", &Level::demonstrateEmitters)
      .method("initTimer", &Level::initTimer)
      .method("chargeResources", &Level::chargeResources)
      .method("taskMark", &Level::taskMark)
      .method("enoughResources", &Level::enoughResources)
      .method("resourceShortage", &Level::resourceShortage)
      .method("dispatchJobs", &Level::dispatchJobs)
      .method("addJob", &Level::addJob)
      .method("resetJobQueue", &Level::resetJobQueue)
      .method("showExtraEffects", &Level::showExtraEffects)
      .method("addResources", &Level::addResources)
      .method("connected", &Level::connected)
      .method("shortestPathOrObstacle", &Level::shortestPathOrObstacle)
      .method("updatePopup", &Level::updatePopup)
      .method("dropRoutine", &Level::dropRoutine)
      .method("itemPick", &Level::itemPick)
      .method("altarEffect", &Level::altarEffect)
      .method("levelComplete", &Level::levelComplete)
      .method("massProductionCycle", &Level::massProductionCycle)
      .method("reset", &Level::reset);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Level>(rt::arg(a, 0))); });
}

Level::~Level() = default;

void Level::construct(const Value& params) {
  // The subscriptions' order matters: several handlers share "context.paused".
  Entity::construct(params);
  // One subscription calls both handlers, which fixes their order: effects first, then picking.
  // Two separate subscriptions would leave that order to the dispatcher.
  on(ORV_SYM("context.paused"), rt::whileAlive(this, [](Level& l, const Value& v) {
       l.onPausedEffects(v);
       l.onPausedPick(v);
     }));
}

void Level::reset(const Value&) {}

// Answers null when level holds no Entity, so callers need no check of their own before asking but
// have to expect null.
Value Level::levelValue(rt::Sym key) {
  auto* values = level.as<Entity>();
  return values ? values->lookup(key) : Value();
}

}  // namespace orv::game
