#pragma once

#include <cairo.h>

#include <vector>

#include "Picture.h"

namespace orv::tools::content {

/// Paints the level map "globalMap/back" (w x h, the 1024 x 768 stage): a sea with five episode
/// islands laid out around the level marks' routes, the figures' islets, trails, and decoration.
/// The sea is slightly open, so the water animated under the picture shows through.
void drawPickerMap(cairo_t* cr, double w, double h);

/// Gives the level map's own pictures their drawing: the marks' badge, shadow, hover flames and
/// stars, the episode figures with their glows, and the frame over the map.
void addPickerArt(std::vector<Picture>& pictures);

}  // namespace orv::tools::content
