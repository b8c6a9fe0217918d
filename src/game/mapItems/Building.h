#pragma once

#include "framework/Machine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A production building of the map (farm, garden, logger, quarry ...). Beside its job controller
/// it runs a second machine, `core`, that says what the building is and which job comes next:
///
///   "onFire" -extinguish-> "broken" -repair-> "working" -upgrade/boost-> "working"
///
/// A started job moves the core into the job's state at once ("repair" fades the picture in with
/// the job's progress, "upgrade" raises `upgradeLevel` then and there, "boost" plays the boost
/// frames); its completion moves the core on. While "working" the building adds `production` ×
/// `upgradeLevel` to the level on every "context.level.doEmit". The next job is "boost" unless the
/// pointer rests on the upgrade arrow, which shows while `upgradeLevel` < `maxUpgradeLevel`.
///
/// Each change of `nextCoreState` rebuilds the job keys the controller reads (`duration`,
/// `demands`, `workerMode`, `availableTo`, `extraEffects`, `returnMode`, `approachMode`, `sound`,
/// `emits`, `hint`) from the job record of that name ("repair", "upgrade", "extinguish", "boost"
/// in the configuration). Events: the job name + "Started" when a job starts, the core state +
/// "Complete" when it ends; a finished repair is reported to "context.level.level.repair".
///
/// Registered as "tests.orvathil.mapItems.Building"; `create` takes the configuration (`path`:
/// the asset key of the picture, `item`: the kind, `state`: the first core state, "broken" by
/// default).
class Building : public display::Element {
  ORV_CLASS(Building, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Building> create(const Value& params);

  /// True while the core is "working".
  [[nodiscard]] bool isWorking() const;

  Ref<Machine> core;
  Value nextCoreState;
  Value production;
  int boostMultiplier = 0;
  int upgradeLevel = 0;
  int maxUpgradeLevel = 0;

 private:
  [[nodiscard]] std::string coreState() const;
  /// The machine of the building's own states (`kCoreStates`), each entered by `enterCore`.
  void makeCore();
  /// What the building adds to its job controller's "ready" and "busy" states.
  Value controllerStates();
  /// The building's handlers by key.
  Value handlers();
  void enterCore(const std::string& name);
  void describeJob(const Value& name);
  void produce();
  void showAlphas(double broken, double normal);
  void refreshButtons();

  /// The job records set aside by the constructor, by job name.
  Value jobs_;
  /// The controller's state as last announced.
  Value controllerState_;
  /// What the last cycle produced, filled again for the next while nobody kept it.
  Value produced_;
};

}  // namespace orv::game::mapItems
