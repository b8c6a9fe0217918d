#pragma once

#include <cairo.h>

#include <string_view>

#include "Draw.h"

namespace orv::tools::content {

/// The map items' own shapes and the pictures made from them: each creature, statue, palace and
/// store looks like what it is, so that a player tells them apart without a word on them, and a
/// task picture shows its target the way the map draws it. Every painter draws into the box
/// (0, 0, w, h); `t` is the frame's phase in its animation, from 0 up to 1.
namespace itemArt {

/// A guard, creature or monster by its kind ("cyclops", "lion", "hydra", ...), in `color`.
void creature(cairo_t* cr, std::string_view kind, const Color& color, double w, double h, double t);

/// A big item by its kind at a stage of its building: 0 is the bare site, `stages` the finished
/// work (statues, temples, palaces, stores, houses, the carved rock, the bronze hands, the gate).
void bigItem(cairo_t* cr, std::string_view kind, int stage, int stages, double w, double h, double t);

/// The heroes' camp: tents round a fire pit and a banner. With `roofOnly`, only what stands in
/// front of the heroes in the camp (the front tent's canopy), drawn exactly where the whole camp
/// draws it, so that laid over the camp it changes nothing.
void camp(cairo_t* cr, double w, double h, double t, bool roofOnly);

/// A plank bridge whose deck runs across the picture; a broken one keeps a few planks and posts.
void bridge(cairo_t* cr, const Color& wood, bool broken, double w, double h);

/// A tree of a land: "leafy", "pine", "snowPine", "palm", "ash" (a charred one) or "cedar";
/// `felled` leaves its stump and a log.
void tree(cairo_t* cr, std::string_view kind, bool felled, double w, double h, double t);

/// The life on a level's water, which nobody picks up, unlike the fish the heroes collect: rings
/// spreading where a fish turned under the surface, or (`leaping`) a small silver fish jumping out
/// and back with a splash at each end. The water line lies at 80 % of the height.
void waterFish(cairo_t* cr, bool leaping, double w, double h, double t);

/// The crew of a burning ship, for a picture laid over the ship's so that its middle is the
/// ship's and its height `deck` the ship's deck: `pose` 0 three warriors idling on deck, 1 the
/// same with their leader brandishing his blade, 2 the three leaping overboard into the water
/// beside the hull, 3 their heads bobbing in it.
void shipCrew(cairo_t* cr, int pose, double deck, double w, double h, double t);

/// The sign of a god: "altarZeus" a bolt, "altarAphrodite" a heart, "altarHermes" a winged
/// sandal; anything else a flame. Drawn round (cx, cy) within radius r.
void godSign(cairo_t* cr, std::string_view god, double cx, double cy, double r);

/// The picture of a kind of work or of production, for the hover panel and the lower bar: "axe",
/// "build", "kiss", "pray", "production". False when the name is none of them.
bool workIcon(cairo_t* cr, std::string_view name, double w, double h);

/// A task picture: the subject of the task icon `name`, drawn as the map draws it, on a light disc
/// so that it reads on the task panel.
void taskIcon(cairo_t* cr, std::string_view name, double w, double h);

}  // namespace itemArt

}  // namespace orv::tools::content
