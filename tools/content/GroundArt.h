#pragma once

#include <string>
#include <utility>
#include <vector>

#include "Picture.h"
#include "WaterShape.h"

namespace orv::tools::content {

/// What a level's ground picture is drawn from: the level as written, reduced to plain numbers so
/// that it can be painted on any thread.
struct GroundPlan {
  struct Spot {
    double x = 0, y = 0;
    std::string kind;
    std::string cls;  ///< the kind's class in the rules table ("Camp", "Building", ...)
    int node = -1;    ///< the graph node it is bound to, or -1
  };
  struct WaterCell {
    double x = 0, y = 0, size = 0;  ///< the tile's square on the map
  };
  std::string name;
  int episode = 1;
  double width = 1024, height = 768;
  std::vector<std::pair<double, double>> nodes;
  /// Edges a worker walks in sight; hidden edges are left out.
  std::vector<std::pair<int, int>> roads;
  std::vector<Spot> items;
  std::vector<WaterCell> water;
  /// The water as the ground shows it: see-through where it is wet.
  WaterShape shape;
};

/// The deck of the bridges the ground draws where a road crosses water.
inline const Color kBridgeWood = Color::hex(0x9A6A3A);

/// Reads a level file's text and the level's water tiles into a plan. Throws `rt::Error` naming the
/// level when its text is not a level.
[[nodiscard]] GroundPlan groundPlan(const std::string& level, int episode, const std::string& text);

/// Paints the ground of a level at its size: the episode's soil, the roads between its nodes with a
/// bridge where one crosses water (except where a bridge item stands, which is the bridge), a
/// trodden patch under each item, shores around its water and scenery away from all of them. The
/// water itself is left see-through, so the level's water tiles under the ground show there.
void paintGround(cairo_t* cr, const GroundPlan& plan);

/// A patch of ice on the cold land's ground around (x, y), `s` its size: a frozen puddle lying flat,
/// pale and cracked, nothing like the standing blue crystals a hero collects.
void icePatch(cairo_t* cr, double x, double y, double s);

/// Adds the ground picture "maps/<name>" of every generated level.
void addGroundArt(std::vector<Picture>& pictures);

}  // namespace orv::tools::content
