#pragma once

#include "runtime/Object.h"
#include "runtime/Registry.h"
#include "runtime/Value.h"

namespace orv::game {

using rt::Value;

/// The animation tables built into the code: how every sprite sheet is stored (the layout table
/// the sprite-sheet library reads), the water tiles of each level, the bird flocks, and the aliases
/// that redirect animation names to their stored sheets.
///
/// Static operations only; never instantiated. Every call builds new maps, records and lists, so
/// callers own what they get. Registered as "tests.orvathil.AnimationLayouts" with the statics
/// `get`, `water`, `birds`, `birdSetups` and `frameProxies`, each callable with no arguments.
class AnimationLayouts final : public rt::Object {
  ORV_CLASS(AnimationLayouts, rt::Object)

 public:
  AnimationLayouts() = delete;

  /// The layout table: a new string-keyed map from animation name to layout record, 411 keys. A
  /// key is the image path below the frame loader's folder without extension (story pictures keep
  /// ".jpg"), except the worker aliases "animations/workers/" + hero + "_" + action + "_" + direction
  /// (1 to 8), whose record is {"proxy": {"name": sheet, "indices": frames}}. Records hold "columns",
  /// "rows" and "count" (grids), "parts", "big", "skipEven", "keepBits" and "loadDescription".
  static Value get();

  /// The water table: a new record from level name to its list of tile sets {"type", "shift" (a
  /// point), "reverse", "mirror", "list" of [column, row] cells}; 24 levels, 29 sets, 201 cells.
  /// Absent keys take the water item's defaults ("seaWater", no shift, false).
  static Value water();

  /// The bird theme table: a new record from level name to "plains", "mountains" or "seaShore"
  /// (28 levels).
  static Value birds();

  /// The flock setup table: a new record from theme to a function of no arguments that returns a
  /// new list of flock records {"item": "bird", "image", "mirror" (mirrored flocks only), "fPos":
  /// [x, y]}, each placed at random within 100 pixels of the map's centre (512, 384) on each axis.
  static Value birdSetups();

  /// The frame alias table: a new record from requested animation name to the name its images are
  /// stored under, 45 entries, all below "animations/heavy/".
  static Value frameProxies();
};

}  // namespace orv::game
