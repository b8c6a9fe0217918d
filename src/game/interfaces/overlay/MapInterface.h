#pragma once

#include <vector>

#include "framework/Entity.h"
#include "framework/closures/Externals.h"
#include "framework/containers/Pool.h"
#include "game/interfaces/overlay/GroundMark.h"
#include "game/interfaces/overlay/Hover.h"
#include "game/interfaces/overlay/MiniHint.h"
#include "game/interfaces/overlay/NoMark.h"
#include "game/level/MapOverlay.h"

namespace orv::game::interfaces {

using rt::Value;

/// The level's one entry point for what is drawn over the map in answer to the pointer: the hover
/// panel and ground ellipse of the item under it, the floating hint, the job, task and arrow marks
/// and the rising resource icons. The level makes one with no parameters; others reach it as
/// "context.level.mapInterface" (writing "context.level.mapInterface.hint" calls `hint`).
///
/// The context's "hover", "groundMark", "miniHint" and "noMark" are looked up once, at creation,
/// each as its own class; one that is absent or of another class is null and the calls that need
/// it do nothing. Marks and emissions come from five
/// pools, one per class, that only grow: a mark goes back to its pool when its hook is dropped or
/// when it frees itself, and a steady level makes none. The resource and blocker arrows share one
/// container of hooks, so every demonstration first takes away the last one's arrows.
class MapInterface : public Entity, public MapOverlay {
  ORV_CLASS(MapInterface, Entity)

 public:
  /// The time between two icons of one emission, in seconds.
  static constexpr double kEmissionStep = 0.45;

  void construct(const Value& params) override;

  /// Passes `p` ({text, pos}, or null to hide) to the mini hint; answers its hook.
  Value hint(const Value& p);
  /// A task mark shown with `x`; dropping the answered hook puts it back.
  Value taskMark(const Value& x) override;
  /// A job mark at the point `pos`; dropping the answered hook puts it back.
  Value jobMark(const Value& pos) override;
  /// Replaces the shown arrows by one resource arrow per element of `emitters`, in order.
  void demonstrateEmitters(const Value& emitters) override;
  /// Replaces the shown arrows by one blocker arrow over `pos`.
  void demonstrateBlocking(const Value& pos) override;
  /// One rising icon per positive amount of `params.resources`, 0.45 s apart, from `params.pos`,
  /// each with the sound "resourceCollected" when `params.sound` is true. Runs on wall-clock timers
  /// that nothing cancels; an icon due after the overlay is gone is skipped.
  void showEmission(const Value& params) override;
  /// The hover value to the panel, then the ground ellipse at `ground` (hidden without one).
  void show(const Value& hover, const std::optional<GroundSpot>& ground) override;
  /// Hides the ellipse, then the panel.
  void hide() override;
  /// The same by name ("show"): {hover, groundMark: the ellipse's {size, color, pos}, or absent};
  /// null hides both.
  void showPopup(const Value& popup);
  /// Passes `pos` to the refusal mark's `show`.
  void refuseAt(const Value& pos) override;

  Ref<GroundMark> groundMark;
  Ref<Hover> hover;
  Ref<MiniHint> miniHint;
  Ref<NoMark> noMark;
  Ref<containers::Pool> jobMarksPool;
  Ref<containers::Pool> emissionsPool;
  Ref<containers::Pool> taskMarksPool;
  Ref<containers::Pool> resourceMarksPool;
  Ref<containers::Pool> blockerMarksPool;
  /// The hooks of the arrows now shown ("_resourceMarksHooks").
  Ref<closures::Externals> resourceMarksHooks;

 private:
  /// Takes an emission from `pool` and shows `amount` of `resource` rising from `pos`.
  void allocateEmission(containers::Pool& pool, Sym resource, const Value& amount, const Value& pos);

  /// Asks the game's sound player for "resourceCollected" after `delay` seconds.
  void playCollected(double delay);

  Value emissionShown_;    // {resource, amount, pos}, reused by every icon
  Value emissionRequest_;  // {show: emissionShown_}
  Value collectedSound_;   // {name, delay}, reused while the player keeps none
  Value collectedName_;
};

}  // namespace orv::game::interfaces
