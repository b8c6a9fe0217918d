#pragma once

#include "framework/closures/IHook.h"
#include "framework/display/Clip.h"
#include "platform/time/Timer.h"

namespace orv::game::interfaces {

using rt::Value;

/// The coloured ellipse under the hovered map item ("tests.orvathil.interfaces.GroundMark"), one
/// for the whole run, registered as "groundMark".
class GroundMark : public display::Clip {
  ORV_CLASS(GroundMark, display::Clip)

 public:
  void construct(const Value& params) override;

  /// With {size, color, pos}: plays "gm" + Color + Size there ("red", "green" or "blue"; "small",
  /// "medium" or "big"; either case of the first letter). A visible mark changes at once; a hidden
  /// one appears 0.05 s (real time) later. Null hides it and cancels a pending appearance.
  virtual void show(const Value& params);
  /// The same show with its three values apart.
  virtual void showAt(const Value& size, const Value& color, const Value& pos);

  /// The pending appearance; null when none.
  closures::HookRef visibleHook;
  Value size;
  Value color;

 private:
  static constexpr double kRevealDelayMs = 50;
  /// Plays the frame of the size and colour now set and starts the appearance over.
  void reveal();
  // The delayed "visible" write and its hook, made at the first show and used again at every one.
  rt::Ref<platform::Timer> revealTimer_;
  closures::HookRef revealHook_;
};

}  // namespace orv::game::interfaces
