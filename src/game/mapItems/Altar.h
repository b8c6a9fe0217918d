#pragma once

#include "framework/Machine.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The altar of a god. Like a building it runs a `core` machine beside its job controller:
///
///   "broken" -repair-> "idle" -boost-> "idle"
///
/// While "idle" it adds its `production` (no multiplier) to the level on every
/// "context.level.doEmit" and offers the boost, whose completion yields `production` ×
/// `boostMultiplier`. Starting a boost invokes the god's effect once, through
/// "context.level.altarEffect" with the altar's `item`; a job cancelled before it starts invokes
/// nothing. A finished repair is reported to "context.level.level.repair" as its `taskGroup`
/// ("altar"). Events: the job name + "Started", the core state + "Complete". The picture (a `Decor`
/// named "button.normal") plays its idle animations picked by `dice` once the altar is idle, and its
/// "boost" animation during a boost; the kind's `pivot` goes to the pictures, not to the altar.
///
/// Registered as "tests.orvathil.mapItems.Altar"; `create` takes the configuration.
class Altar : public display::Element {
  ORV_CLASS(Altar, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<Altar> create(const Value& params);

  /// True while the core is "idle".
  [[nodiscard]] bool isWorking() const;

  int boostMultiplier = 0;
  Value production;
  Ref<Machine> core;
  Value nextCoreState;

 private:
  [[nodiscard]] std::string coreState() const;
  void enterCore(const std::string& name);
  void describeJob(const Value& name);
  void produce();
  void showAlphas(double broken, double normal);

  /// The job records set aside by the constructor, by job name.
  Value jobs_;
};

}  // namespace orv::game::mapItems
