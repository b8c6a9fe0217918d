#pragma once

#include <cairo.h>

#include <string>
#include <utility>

#include "Draw.h"

namespace orv::tools::content {

/// The kinds of drawing. Each item kind, widget and effect maps to one of them, with a
/// colour, a label and a variant, so every picture of the set comes from a small, consistent
/// vocabulary of shapes.
enum class Look {
  Figure,     ///< a hero: variant = direction 1..8, label = action
  Creature,   ///< a guard or animal: variant = body plan
  Building,   ///< a house; `broken` for the ruin
  Field,      ///< crop rows in front of a building
  Altar,
  Bridge,     ///< variant 0 slants left, 1 slants right
  Fire,
  Rocks,
  Logs,
  Hole,
  Mine,
  Crystal,
  Ship,
  Tree,       ///< variant 0 leafy, 1 pine, 2 palm
  Temple,     ///< big items: variant = stage built (0 ruin .. 3 complete)
  Icon,       ///< resource icon: label = resource name
  TaskIcon,   ///< a round badge with a glyph and a short name
  Panel,      ///< a dialog back or a plaque
  Brink,      ///< a plaque end: variant 0 left, 1 right
  Strip,      ///< a plaque's stretchable middle
  Bar,        ///< a progress bar
  Tick,
  Cross,
  Ring,       ///< a ground ellipse
  Arrow,      ///< variant: 0 down, 1 up, 2 right, 3 left
  Star,
  Shard,      ///< a timer shard
  Diamond,
  Glow,
  Sparkles,
  Dust,
  Lightning,
  Rain,
  Hearts,
  Swirl,
  Water,
  Cloud,
  Bird,
  Sign,
  Confetti,
  Scene,      ///< a landscape picture with a caption: backgrounds, story pictures, big scenes
  Merchant,
  Sheep,
  Orb,        ///< a boost pickup or an emblem
  Particles,
  Caret,
  Slider,
  Knob,
  Check,
  Plate,
  Eyes,       ///< a pair of eyes: variant 0 shut (colour: the face), 1 open
  Mask,
  Roof,       ///< a tiled roof seen from the front
  Grille,     ///< iron bars in a frame; variant 1 raised
  Counter,    ///< a plaque with a thin rim, for a number on it; variant 1 leaves its right end clear
  Bubble,     ///< a piece of the tutorial's bubble: variant 0 its middle, 1 its top, 2 its bottom
  Label,      ///< a labelled rounded box: anything without a shape of its own
};

/// What one picture shows.
struct Art {
  Art() = default;
  Art(Look l, Color c, std::string text = {}, int v = 0, bool isBroken = false)
      : look(l), color(c), label(std::move(text)), variant(v), broken(isBroken) {}

  Look look = Look::Label;
  Color color = Color::hex(0x8A6A4A);
  std::string label;
  int variant = 0;
  bool broken = false;
};

/// Draws one frame of `art` into the box (0, 0, w, h) of `cr`; `t` is the frame's phase in the
/// animation, 0 (first frame) up to but not including 1.
void paintArt(cairo_t* cr, const Art& art, double w, double h, double t);

}  // namespace orv::tools::content
