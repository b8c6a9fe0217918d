#pragma once

#include <string>
#include <vector>

namespace orv::tools::content {

/// The water of a level as its ground shows it: a lake or river with a curved, wavering shore
/// that lies inside the squares of the level's water tiles. The tiles lie under the ground
/// picture, which is see-through exactly where this shape is wet, so no square edge is ever seen
/// and nothing but a tile ever shows through. A level may also have pools: water the ground paints
/// itself where no tile lies, shaped the same way (the sea a scene's ships lie on).
class WaterShape {
 public:
  /// One water tile on the map: its square's top-left corner and side, in map pixels, and the
  /// index of its tile set in the level's list (which sheet it plays, and before which tiles the
  /// water item draws it); a pool's square has no set.
  struct Square {
    double x = 0, y = 0, size = 0;
    int set = 0;
  };
  static constexpr int kNoSet = -1;

  /// The map's size; the shape is sampled on a grid over it.
  static constexpr double kWidth = 1024, kHeight = 768;
  /// A water tile's picture is this many pixels square and overlaps each neighbour by twice the
  /// overlap, as the water item lays tiles out.
  static constexpr double kTileSize = 148, kTileOverlap = 10;

  /// No water at all.
  WaterShape() = default;
  /// The shape inside `tiles` and `pools`; `seed` makes the shore's wavering the same for the same
  /// level. `types` names the sheet of each tile set.
  WaterShape(std::vector<Square> tiles, const std::string& seed, std::vector<std::string> types = {},
             std::vector<Square> pools = {});

  /// The shape of a level's water, from the game's table of water tiles, with the pool of the
  /// level's scene (its entry's "image"; empty for none).
  [[nodiscard]] static WaterShape ofLevel(const std::string& level, const std::string& scene = "");
  /// The squares of the pool a scene's figures lie on; none for a scene that stands on land.
  [[nodiscard]] static std::vector<Square> poolOf(const std::string& scene);

  [[nodiscard]] bool empty() const { return tiles_.empty() && pools_.empty(); }
  /// The water item's tiles, in the order it draws them.
  [[nodiscard]] const std::vector<Square>& tiles() const { return tiles_; }
  [[nodiscard]] const std::vector<Square>& pools() const { return pools_; }
  /// The sheet each tile set plays ("seaWater", "freshWater", ...), by set.
  [[nodiscard]] const std::vector<std::string>& types() const { return types_; }
  /// The set of the tile the water item draws on top at (x, y), or `kNoSet` where no tile lies.
  [[nodiscard]] int topSet(double x, double y) const;

  /// How deep into the water (x, y) lies, roughly in pixels: positive on the water, negative on
  /// land (the distance to the shore near it), 0 on the shoreline. Far from water it is a large
  /// negative number.
  [[nodiscard]] double depth(double x, double y) const;
  [[nodiscard]] bool wet(double x, double y) const { return depth(x, y) > 0; }
  /// Whether the disc of `radius` around (x, y) holds no water.
  [[nodiscard]] bool dryAround(double x, double y, double radius) const;
  /// Whether (x, y) lies on one of the tile squares.
  [[nodiscard]] bool onTile(double x, double y) const { return topSet(x, y) != kNoSet; }

 private:
  /// The blurred tile cover minus the shore's threshold, on the grid.
  [[nodiscard]] double field(double x, double y) const;
  /// Whether (x, y) lies on a tile's or a pool's square.
  [[nodiscard]] bool covered(double x, double y) const;

  std::vector<Square> tiles_;
  std::vector<std::string> types_;
  std::vector<Square> pools_;
  int columns_ = 0, rows_ = 0;
  std::vector<float> field_;
};

}  // namespace orv::tools::content
