#pragma once

#include <optional>

#include "framework/Machine.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Rectangle.h"
#include "platform/time/Timer.h"
#include "runtime/Point.h"

namespace orv::display::ui {

class Layer;
using rt::Point;

/// The trait that makes a display element clickable.
///
/// A state machine on its key "state": "up", "over", "down" (switched by the pointer events the
/// input layers write into it) and "disabled" (while `enabled` is false). As a trait, every
/// pointer event written into the button is also an event of its host element, so game code
/// listens to "click" on the element.
///
/// The button registers its area in the tile index of the layer that shows its element (found by
/// walking up the element's parents). Tile updates are postponed by 50 ms and merged, at most ten
/// in a row, and a tile set equal to the current one is not written again, so a moving element
/// rarely rewrites the index.
///
/// Ownership: `layer` is weak; the pending tile update holds the button weakly.
class Button : public Machine {
  ORV_CLASS(Button, Machine)

 public:
  /// How long a tile update waits for further requests, in seconds.
  static constexpr double TILE_UPDATE_DELAY = 0.05;
  /// Postponements in a row before an update runs at once.
  static constexpr int MAX_POSTPONED = 10;

  void construct(const Value& params) override;
  /// Also leaves the layer when a description replaced the "dropped" handler.
  void drop() override;

  // ---- Operations, reachable by name

  /// The host's display object when the stage point hits the button, else null. A disabled or
  /// invisible button is never hit; a point within `trapRadius` of the pivot always is; otherwise
  /// it must lie in the global bounds and, when `pixelWise`, on a pixel that is not 0.
  [[nodiscard]] virtual platform::DisplayObject* touched(Point stagePoint);

  /// How a stage point hits the button: what `touched` answers, and whether the point lies on the
  /// picture (in the global bounds, on a pixel that is not 0 when `pixelWise`) rather than only
  /// within the reach of `trapRadius`.
  struct Hit {
    platform::DisplayObject* display = nullptr;
    bool onPicture = false;
    /// For a hit by reach alone: how far the point lies from the pivot, in stage pixels.
    double distance = 0;
  };
  /// The hit test the input layers use; `touched` answers its display object.
  [[nodiscard]] virtual Hit hit(Point stagePoint);
  /// Cancels a pending tile update and leaves the layer.
  virtual void onDropped(const Value& ignored = Value());
  /// Finds the layer again after the element's ancestry changed.
  virtual void updateLayer(const Value& ignored = Value());
  /// Requests a tile update.
  virtual void updateTiles(const Value& ignored = Value());

  /// Runs the tile update now: computes the covered tiles and writes `tiles` when they changed.
  void refreshTiles();

  [[nodiscard]] Layer* layer() const;
  [[nodiscard]] bool enabled() const { return enabled_; }
  [[nodiscard]] bool mouseOverFlag() const { return mouseOverFlag_; }
  [[nodiscard]] const Value& tiles() const { return tiles_; }
  [[nodiscard]] int tileUpdateRequests() const { return tileUpdateRequests_; }
  /// Whether a tile update is waiting for its delay.
  [[nodiscard]] bool tileUpdatePending() const { return tileTimer_ && tileTimer_->running(); }

 protected:
  int tileUpdateRequests_ = 0;
  // The delay of the pending tile update, made by the first request and restarted by later ones.
  rt::Ref<platform::Timer> tileTimer_;
  Value tiles_;
  bool pixelWise_ = false;
  rt::Weak<Layer> layer_;
  bool mouseOverFlag_ = false;
  double trapRadius_ = 0;
  bool selected_ = false;
  bool enabled_ = true;

 private:
  /// The host's global bounds, and whether there is a host that has them.
  [[nodiscard]] std::optional<platform::Rectangle> hostBounds();
  /// Whether `tiles` already holds exactly these keys, in this order.
  [[nodiscard]] bool sameTiles(const std::vector<int>& keys) const;

  // The keys of the last tile update; kept for its room.
  std::vector<int> tileKeys_;
  [[nodiscard]] platform::DisplayObject* hostDisplay();
};

}  // namespace orv::display::ui
