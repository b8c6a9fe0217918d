#pragma once

#include <cairo.h>

#include <string_view>

#include "Draw.h"

namespace orv::tools::content {

/// One frame of an animated water tile, `w` × `h`, for a water item that lays its tiles
/// `w - 2·overlap` apart (rows likewise), each a later one over the one before, each playing from
/// a frame of its own. So that no seam shows, the picture repeats with that step in both
/// directions, and the bands of `2·overlap` along its edges, where neighbours lie over one
/// another, are the same in every frame: the crests move only inside them, easing to rest before
/// an edge. `t` is the frame's phase, 0 up to but not including 1. Glints flare and fade in the
/// middle unless `glints` is false (water that stands still).
void waterTile(cairo_t* cr, const Color& color, double w, double h, double overlap, double t, bool glints = true);

/// The colour of the water of a tile sheet, by the sheet's name ("seaWater", "freshWater", ...):
/// what its tiles show between their crests.
[[nodiscard]] Color waterColor(std::string_view sheet);

}  // namespace orv::tools::content
