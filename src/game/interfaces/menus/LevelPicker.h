#pragma once

#include <array>
#include <vector>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The level map ("tests.orvathil.interfaces.LevelPicker"): the global map with its water, the
/// three episode figures and the 40 level marks in one y-ordered layer "mapItems", a frame hung
/// from the top centre, and the buttons "menuBtn" and "bookBtn".
///
/// The map content stays at fixed stage coordinates (0 to 1024); the frame and the buttons follow
/// the picker's `dimensions`, which follow its parent's. The map layer is visible exactly when the
/// picker is, so everything animated on it stands still while the picker is hidden. The figures'
/// glows follow "context.currentProfile.nextLevel": greek from 16, persian from 24, hyper from 32.
/// The picker fires nothing itself: the marks write "context.levelPicked" and the buttons fire
/// their clicks.
class LevelPicker : public display::Element {
  ORV_CLASS(LevelPicker, display::Element)

 public:
  void construct(const Value& params) override;

  /// One level mark's place on the map.
  struct Mark {
    int index;  ///< the level's number, 1 to 40
    const char* level;
    int episode;
    int x, y;
  };
  /// The 40 marks in index order, at their final positions.
  [[nodiscard]] static const std::array<Mark, 40>& marks();

  /// One episode figure's place on the map.
  struct Figure {
    const char* name;
    int x, y;
  };
  /// The three figures in the order they join the map layer.
  [[nodiscard]] static const std::array<Figure, 3>& figures();

  /// The sea under the map: tiles of "animations/custom/water/globalDark" at these [column, row]
  /// cells, each tile overlapping its neighbours by `kWaterOverlap` on every side.
  [[nodiscard]] static const std::vector<std::array<int, 2>>& waterCells();
  static constexpr int kWaterOverlap = 5;
};

}  // namespace orv::game::interfaces
