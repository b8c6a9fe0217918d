#pragma once

#include <vector>

#include "framework/Machine.h"
#include "framework/display/Clip.h"
#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// A structure the heroes build or restore in a fixed series of stages, one job per stage. Stage i
/// shows the picture `path` + "Broken" + i and carries the job keys of `stages`[i]; the finished
/// structure shows `path`. The stage machine `core` runs "broken0", "broken1", ... and "repaired";
/// while a stage's work runs it is in "repair" and the work's `progress` cross-fades the old
/// picture into the next one.
///
/// Events: "startedStage" + (stage index + 1) when a hero begins a stage, "doneStage" + (stage
/// index) when its picture change has finished. On "repaired" the button is disabled, the job
/// controller goes to "disabled" and the item's `taskGroup` is written to the level's "repair".
/// Without stages the item is finished at construction.
///
/// Registered as "tests.orvathil.mapItems.BigItem"; `create` takes the parameter record.
class BigItem : public display::Element {
  ORV_CLASS(BigItem, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<BigItem> create(const Value& params);

  /// The stage machine; its `master` is the item.
  Ref<Machine> core;
  /// At the end of a stage the new picture loops "default" instead of playing it once.
  bool loopAnimation = false;
  /// The old and the new picture cross-fade with the work's progress.
  bool alphaTransition = true;
  /// The stage state the next completed job leads to.
  Value nextCoreState;

 private:
  void startStage();
  void startRepair();
  void finish();
  void progressed(const Value& p);
  [[nodiscard]] std::string coreState() const;

  Value stages_;
  std::vector<std::string> names_;
  std::vector<Ref<display::Clip>> pictures_;
  /// The picture the next stage change reveals.
  size_t cursor_ = 0;
};

}  // namespace orv::game::mapItems
