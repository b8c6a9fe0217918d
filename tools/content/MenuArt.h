#pragma once

#include <cairo.h>

namespace orv::tools::content {

/// The title screen's and the loading screen's own pictures, drawn in one palette: a bright sky
/// over a sea horizon, green hills round a lake, and a marble terrace for the menu buttons. Each
/// draws the whole picture into (0, 0, w, h).
namespace menuArt {

/// "mainMenu/back.jpg": the sky, the sun, the sea and far mountains; everything the land in front
/// leaves open (the sky, and the lake through the water tiles' gaps).
void sky(cairo_t* cr, double w, double h);
/// "mainMenu/back": the land over the water tiles, open where the lake is and above the hills,
/// and the terrace the menu buttons stand on.
void land(cairo_t* cr, double w, double h);
/// The cliff round the waterfall, the title and the grass tufts in front, drawn into the foreground picture
/// ("mainMenu/front", 1024 × 600) before its figures.
void frontScenery(cairo_t* cr, double w, double h);
/// One of the menu's clouds, drawn between `top` and `bottom` of its picture and clear elsewhere:
/// the menu centres a cloud on its height, and a cloud must stay above the hills it drifts over.
void cloud(cairo_t* cr, double w, double top, double bottom, int variant);
/// The rows after which the side bars' picture repeats.
inline constexpr double kSidePeriod = 64;
/// "interface/side.jpg": the bars beside the stage in a window of another shape; the stage's edge
/// is its right edge (the game mirrors it for the right bar).
void side(cairo_t* cr, double w, double h);
/// "interface/loadingScreen.jpg": the title over the same landscape at dusk, with a plate where
/// the progress bar runs (centred, at 80 % of the height).
void loading(cairo_t* cr, double w, double h);

}  // namespace menuArt
}  // namespace orv::tools::content
