#pragma once

#include <optional>

#include "runtime/Enum.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// What the hover panel shows for a map item (enumeration "tests.orvathil.interfaces.HoverParams"):
/// `ItemReady`(item, text, hint, demands, emits, status), `ItemShortage`(shortages),
/// `ItemBusy`(item), `ItemBlocked`(item, text, hint, demands, emits, noPath). The level makes these
/// values and the panel reads them.
struct HoverParams {
  enum Index { kItemReady = 0, kItemShortage = 1, kItemBusy = 2, kItemBlocked = 3 };

  static const rt::EnumInfo& info();
  static Value ItemReady(Value item, Value text, Value hint, Value demands, Value emits, Value status);
  static Value ItemShortage(Value shortages);
  static Value ItemBusy(Value item);
  static Value ItemBlocked(Value item, Value text, Value hint, Value demands, Value emits, bool noPath);
};

/// The map overlay as the level reaches it: what is drawn over the map in answer to the pointer.
/// Defined here so that the level needs nothing of the interface package; `interfaces::MapInterface`
/// implements it, and tests put a stand-in that does into the level's `mapInterface`.
class MapOverlay {
 public:
  /// Where the ground ellipse under a picked item shows: the size the item names (its
  /// `groundMark`: "small", "medium" or "big"), "red" or "green", and the item's position.
  struct GroundSpot {
    Value size;
    Value color;
    Value pos;
  };

  /// The hover panel shows `hover` (a `HoverParams` value), then the ground ellipse shows at
  /// `ground`, or hides when there is none.
  virtual void show(const Value& hover, const std::optional<GroundSpot>& ground) = 0;
  /// Hides the ground ellipse, then the hover panel.
  virtual void hide() = 0;
  /// A job mark at the point `pos`; dropping the answered hook takes it away.
  virtual Value jobMark(const Value& pos) = 0;
  /// A task mark shown with {pos, size}; dropping the answered hook takes it away.
  virtual Value taskMark(const Value& where) = 0;
  /// Replaces the shown arrows by one over each element ({pos}) of `emitters`.
  virtual void demonstrateEmitters(const Value& emitters) = 0;
  /// Replaces the shown arrows by one over the blocker at `pos`.
  virtual void demonstrateBlocking(const Value& pos) = 0;
  /// Rising icons for {pos, resources, sound}.
  virtual void showEmission(const Value& params) = 0;
  /// The refusal mark (the overlay's `noMark`) at `pos`.
  virtual void refuseAt(const Value& pos) = 0;

 protected:
  MapOverlay() = default;
  MapOverlay(const MapOverlay&) = default;
  MapOverlay& operator=(const MapOverlay&) = default;
  ~MapOverlay() = default;
};

}  // namespace orv::game
