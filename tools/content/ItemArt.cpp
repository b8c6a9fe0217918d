/*
 * Paints the tool's vector pictures with cairo: creatures, ship crews, fish, staged buildings,
 * camps, bridges, trees and icons. A painter derives a unit such as `s` from the picture's width
 * and height, picks a branch by comparing the kind's name, and draws back to front, so later
 * shapes hide the joints of earlier ones. Small helpers either paint at once or leave a path on
 * the context for the next fill, so the order of calls matters. Time `t` is a phase where 0 and 1
 * meet, which lets the animations loop. The task icons reuse the larger painters as stills, scaled
 * into a disc.
 */
#include "ItemArt.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Art.h"
#include "runtime/Angles.h"

namespace orv::tools::content::itemArt {

namespace {

using draw::ellipse;
using draw::fillStroke;
using draw::kOutline;
using draw::kSkin;
using draw::roundedRect;
using draw::set;
using draw::shadow;
using rt::kPi;
using rt::kTau;

// The match is case-sensitive and may fall anywhere in the name. "persianHouse" holds both
// "persian" and "House", so a caller that tells such kinds apart has to mind the order of its
// tests or exclude one part.
bool has(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

// Paints at once and empties the path. A shape still waiting on the context would be stroked along
// with the segment, so callers fill or stroke it first. The colour, the width and the round cap
// stay set afterwards; the cap adds half the width beyond each end.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Color& c) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

/// A limb: an outlined stroke.
void limb(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Color& c) {
  // The wider outline goes down first and the colour on top, which leaves 1.1 units of outline
  // showing on either side. The 2.2 is not multiplied by the callers' `s`, so a limb's outline
  // keeps its thickness when the picture grows.
  line(cr, x0, y0, x1, y1, width + 2.2, kOutline);
  line(cr, x0, y0, x1, y1, width, c);
}

// A filled disc with no outline. Like line(), it uses up the current path, so it can't be called
// in the middle of building another shape.
void dot(cairo_t* cr, double x, double y, double r, const Color& c) {
  ellipse(cr, x, y, r, r);
  set(cr, c);
  cairo_fill(cr);
}

// Leaves a closed path and paints nothing: the caller fills it. Calls made one after another
// gather into one path, which the hydra's back ridge uses to fill four triangles with a single
// cairo_fill.
void polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (const auto& [x, y] : points) {
    // The first point starts a new subpath, so no stray edge joins this polygon to whatever was on
    // the path before it.
    if (first) cairo_move_to(cr, x, y);
    else cairo_line_to(cr, x, y);
    first = false;
  }
  cairo_close_path(cr);
}

const Color kBronze = Color::hex(0xC8902A);
const Color kStone = Color::hex(0xE6E0D2);
const Color kWood = Color::hex(0x8B5A2B);

// ---- Creatures

/// A body on four legs facing right; answers the head's centre.
std::pair<double, double> fourLegs(cairo_t* cr, double cx, double ground, double s, const Color& body, double b, double bulk,
                                   double legLength) {
  // The height where legs meet the body. With `s` and `bulk` 1, ground 70 and legs 15 long, the
  // tops lie at y 55, the body is centred at 47 and the head's centre comes out at y 37 plus the
  // bob `b`.
  const double top = ground - legLength * s;
  for (int i = 0; i < 4; ++i) {
    // The hips sit at -16, -5.5, 5 and 15.5 units from `cx`, scaled by `bulk`, all within the
    // body's half width of 24.
    const double lx = cx - 16 * s * bulk + i * 10.5 * s * bulk;
    // Even legs swing their feet one way and odd legs the other, by up to 2 units as `b` runs from
    // -1 to 1, which reads as walking on the spot. The hips and the ground line stay put.
    limb(cr, lx, top, lx + b * (i % 2 ? 2 : -2) * s, ground, 4 * s * bulk, body.shade(-0.25));
  }
  // Drawn after the legs to cover their upper ends. The half height goes from 12.4 to 13.6 units
  // with `b`, so the body seems to breathe in step with the legs.
  ellipse(cr, cx, top - 8 * s * bulk, 24 * s * bulk, (13 + b * 0.6) * s * bulk);
  fillStroke(cr, body, 2 * s);
  return {cx + 22 * s * bulk, top - 18 * s * bulk + b * s};
}

// The pupil sits a quarter of the radius to the right, so the eye looks the way the four-legged
// creatures face.
void eye(cairo_t* cr, double x, double y, double r) {
  ellipse(cr, x, y, r, r);
  fillStroke(cr, Color::hex(0xFFFFFF), r * 0.4);
  dot(cr, x + r * 0.25, y, r * 0.5, kOutline);
}

/// A man-shaped figure: legs, tunic, arms; answers the head's centre.
std::pair<double, double> upright(cairo_t* cr, double cx, double ground, double s, const Color& tunic, const Color& skin,
                                  double b, double size) {
  // Proportions of the figure follow `k`, while the tunic's outline follows `s` alone, so giants
  // and men get the same line thickness there.
  const double k = s * size;
  limb(cr, cx - 6 * k, ground - 18 * k, cx - 8 * k, ground, 5 * k, skin.shade(-0.2));
  limb(cr, cx + 6 * k, ground - 18 * k, cx + 8 * k, ground, 5 * k, skin.shade(-0.2));
  // Between the tunic's lower edge at 14 `k` above the ground and the legs' tops at 18 `k` lies an
  // overlap that hides the hips. The tunic bobs with `b` while the feet stay where they are.
  roundedRect(cr, cx - 13 * k, ground - 44 * k + b * k, 26 * k, 30 * k, 8 * k);
  fillStroke(cr, tunic, 2 * s);
  // Neither head nor arms are drawn here. The caller hangs them from this point, which carries the
  // same bob as the tunic, so they move together.
  return {cx, ground - 52 * k + b * k};
}

// Takes a centre such as fourLegs() or upright() returns. The outline is a fixed 1.8 units, not
// scaled with the radius.
void head(cairo_t* cr, double x, double y, double r, const Color& skin) {
  ellipse(cr, x, y, r, r);
  fillStroke(cr, skin, 1.8);
}

// Chooses the drawing by exact kind name; a name with no branch of its own falls through to the
// last one and becomes a person in a tunic of colour `c`. It changes the context's colour, line
// width and cap without restoring them, so its callers wrap it in a save and restore.
void creatureBody(cairo_t* cr, std::string_view kind, const Color& c, double w, double h, double t) {
  // Shapes are laid out for an 80 by 80 picture, where `s` is 1 and the ground lies at y 70.
  // shipCrew() depends on that 70 to set feet on the deck, so the two must change together.
  const double s = std::min(w, h) / 80;
  const double cx = w / 2, ground = h - 10 * s;
  // One full sine over `t` from 0 to 1, which makes the last frame run on into the first. It
  // drives the limbs, the bob and the weapon hand.
  const double b = std::sin(t * kTau);
  shadow(cr, cx, ground, 26 * s, 6 * s);
  if (kind == "elephant") {
    const auto [hx, hy] = fourLegs(cr, cx - 4 * s, ground, s, c, b, 1.15, 16);
    ellipse(cr, hx - 2 * s, hy - 2 * s, 11 * s, 13 * s);  // ear
    fillStroke(cr, c.shade(-0.1), 1.8 * s);
    ellipse(cr, hx + 6 * s, hy, 9 * s, 9 * s);
    fillStroke(cr, c, 1.8 * s);
    cairo_move_to(cr, hx + 13 * s, hy + 2 * s);
    // The trunk's root is fixed to the head, while its middle and tip take 2 and 3 units of the
    // swing, so it bends more towards the end.
    cairo_curve_to(cr, hx + 20 * s, hy + 8 * s, hx + 18 * s + b * 2 * s, hy + 20 * s, hx + 22 * s + b * 3 * s, hy + 24 * s);
    set(cr, kOutline);
    cairo_set_line_width(cr, 6.5 * s);
    // Keeping the path lets the same curve be stroked twice: 6.5 wide in the outline colour, then
    // 4 wide in the body colour, leaving a rim of 1.25 on each side. The other curved limbs, horns
    // and blades are built the same way.
    cairo_stroke_preserve(cr);
    set(cr, c);
    cairo_set_line_width(cr, 4 * s);
    cairo_stroke(cr);
    line(cr, hx + 10 * s, hy + 7 * s, hx + 16 * s, hy + 11 * s, 2.5 * s, Color::hex(0xF4EEDD));
    dot(cr, hx + 8 * s, hy - 3 * s, 1.6 * s, kOutline);
  } else if (kind == "centaur") {
    // The returned head point serves as the place where the man's torso rises instead of as a
    // horse's head.
    const auto [hx, hy] = fourLegs(cr, cx - 6 * s, ground, s, c, b, 1.0, 18);
    // A man's body rises from the horse's shoulders, a bow in hand.
    const double sx = hx - 4 * s, sy = hy + 2 * s;
    roundedRect(cr, sx - 6 * s, sy - 20 * s, 12 * s, 22 * s, 5 * s);
    fillStroke(cr, kSkin.shade(-0.05), 1.8 * s);
    head(cr, sx, sy - 26 * s, 6.5 * s, kSkin);
    dot(cr, sx, sy - 31 * s, 6 * s, Color::hex(0x4A2A1A));
    limb(cr, sx + 4 * s, sy - 16 * s, sx + 14 * s, sy - 18 * s, 2.5 * s, kSkin);
    // An arc of about 82 degrees to either side of straight right, centred on the hand, so the bow
    // bulges away from the archer. limb() has already emptied the path; otherwise cairo_arc would
    // first draw a line from the current point.
    cairo_arc(cr, sx + 14 * s, sy - 18 * s, 12 * s, -kPi / 2.2, kPi / 2.2);
    set(cr, Color::hex(0x6B4423));
    cairo_set_line_width(cr, 2.2 * s);
    cairo_stroke(cr);
    line(cr, cx - 30 * s, ground - 32 * s, cx - 36 * s, ground - 22 * s + b * 3 * s, 3 * s, Color::hex(0x3A2A1A));
  } else if (kind == "lion" || kind == "dog" || kind == "wolf" || kind == "bear" || kind == "elk" || kind == "cerberus") {
    // `bulk` widens the body, spreads the legs and enlarges the head below. The elk differs by
    // longer legs, 20 units against 15, and keeps the ordinary bulk.
    const double bulk = kind == "bear" ? 1.15 : kind == "dog" ? 0.85 : 1.0;
    const auto [hx, hy] = fourLegs(cr, cx - 4 * s, ground, s, c, b, bulk, kind == "elk" ? 20 : 15);
    const int heads = kind == "cerberus" ? 3 : 1;
    for (int k = 0; k < heads; ++k) {
      // Three heads sit at offsets (-9, -7), (0, 0) and (9, -1) units for `k` 0, 1 and 2. They are
      // painted left to right, so each overlaps the one before it. A single head takes no offset.
      const double dx = heads > 1 ? (k - 1) * 9 * s : 0, dy = heads > 1 ? -std::abs(k - 1) * 4 * s + (k - 1) * 3 * s : 0;
      const double x = hx + dx, y = hy + dy;
      if (kind == "lion") {
        // Ten circles 36 degrees apart form the mane. They are gathered into one path and filled
        // before the face, which then covers the middle and leaves a scalloped rim.
        for (int i = 0; i < 10; ++i) {
          const double a = i * kTau / 10;
          ellipse(cr, x + std::cos(a) * 9 * s, y + std::sin(a) * 9 * s, 5 * s, 5 * s);
        }
        set(cr, Color::hex(0x9A5A1A));
        cairo_fill(cr);
      }
      ellipse(cr, x, y, 9 * s * bulk, 8 * s * bulk);
      fillStroke(cr, c.shade(0.1), 1.8 * s);
      if (kind == "wolf" || kind == "dog" || kind == "cerberus") {
        // One ear and the snout go on top of the head for the canine kinds. Both are placed from
        // this head's own `x` and `y`, so each of the three heads gets its pair.
        polygon(cr, {{x - 5 * s, y - 5 * s}, {x - 2 * s, y - 14 * s}, {x + 1 * s, y - 6 * s}});
        fillStroke(cr, c.shade(-0.1), 1.4 * s);
        ellipse(cr, x + 8 * s, y + 2 * s, 5 * s, 3.5 * s);  // snout
        fillStroke(cr, c.shade(0.2), 1.4 * s);
      }
      if (kind == "bear") {
        dot(cr, x - 5 * s, y - 7 * s, 3 * s, c.shade(-0.2));
        ellipse(cr, x + 6 * s, y + 2 * s, 4 * s, 3 * s);
        fillStroke(cr, c.shade(0.3), 1.2 * s);
      }
      if (kind == "elk") {
        // `side` mirrors the antlers about the point 2 units left of the head's centre. The second
        // line starts near the middle of each main beam and forms the tine.
        for (int side = -1; side <= 1; side += 2) {
          line(cr, x - 2 * s, y - 6 * s, x - 2 * s + side * 8 * s, y - 18 * s, 2.5 * s, Color::hex(0xC8A878));
          line(cr, x - 2 * s + side * 5 * s, y - 13 * s, x - 2 * s + side * 12 * s, y - 14 * s, 2 * s, Color::hex(0xC8A878));
        }
      }
      dot(cr, x + 3 * s, y - 2 * s, 1.6 * s, kind == "cerberus" ? Color::hex(0xFF4020) : kOutline);
    }
    // A tail.
    line(cr, cx - 26 * s, ground - 26 * s, cx - 34 * s, ground - 32 * s + b * 4 * s, 3 * s, c.shade(-0.3));
    // The tuft repeats the end point of the tail's line, with the same swing, so it stays
    // attached. Changing the tail's end means changing it here too.
    if (kind == "lion") dot(cr, cx - 34 * s, ground - 32 * s + b * 4 * s, 3 * s, Color::hex(0x9A5A1A));
  } else if (kind == "octopus" || kind == "kraken") {
    for (int i = 0; i < 6; ++i) {
      // Six arms fan out from 0.08 to 0.92 of a half turn, about 14 to 166 degrees, so they spread
      // from right to left below the head.
      const double ang = kPi * (0.08 + 0.168 * i);
      // Adding the arm's index to the sine's angle puts the arms out of step with one another.
      // Since it is a constant shift, each arm still returns to its start when `t` reaches 1.
      const double wave = std::sin(t * kTau + i) * 5 * s;
      cairo_move_to(cr, cx, ground - 16 * s);
      cairo_curve_to(cr, cx + std::cos(ang) * 18 * s, ground - 10 * s + wave, cx + std::cos(ang) * 28 * s, ground - 2 * s - wave,
                     cx + std::cos(ang) * 34 * s, ground - 6 * s);
      set(cr, kOutline);
      cairo_set_line_width(cr, 7 * s);
      cairo_stroke_preserve(cr);
      set(cr, c.shade(-0.1));
      cairo_set_line_width(cr, 4.5 * s);
      cairo_stroke(cr);
    }
    // The head comes after the arms to cover the point they all start from. Head, spots and eyes
    // share the term `b * 2 * s`, so they bob as one piece.
    ellipse(cr, cx, ground - 34 * s + b * 2 * s, 17 * s, 21 * s);
    fillStroke(cr, c, 2 * s);
    for (int i = 0; i < 4; ++i) dot(cr, cx - 8 * s + i * 5 * s, ground - 44 * s + b * 2 * s + (i % 2) * 3 * s, 1.8 * s, c.shade(0.35));
    eye(cr, cx - 6 * s, ground - 32 * s + b * 2 * s, 3.5 * s);
    eye(cr, cx + 6 * s, ground - 32 * s + b * 2 * s, 3.5 * s);
  } else if (kind == "crabe") {
    // Three legs a side, painted before the shell so that it hides their roots. The feet go out to
    // 22, 26 and 30 units and rise to 2, 4 and 6 above the ground, so the farther feet look set
    // further back.
    for (int i = 0; i < 3; ++i)
      for (int side = -1; side <= 1; side += 2)
        limb(cr, cx + side * 10 * s, ground - 12 * s, cx + side * (22 + i * 4) * s, ground - (2 + i * 2) * s, 2.5 * s, c.shade(-0.2));
    ellipse(cr, cx, ground - 16 * s, 20 * s, 11 * s);
    fillStroke(cr, c, 2 * s);
    for (int side = -1; side <= 1; side += 2) {
      // Multiplying the swing by `side` lifts one claw while the other sinks. The arm's end and
      // the claw both start from this point and so stay joined.
      const double px = cx + side * 26 * s, py = ground - 32 * s + b * side * 2 * s;
      limb(cr, cx + side * 14 * s, ground - 20 * s, px, py + 6 * s, 3 * s, c);
      polygon(cr, {{px - 6 * s, py + 4 * s}, {px, py - 8 * s}, {px + 6 * s, py + 4 * s}, {px, py}});
      fillStroke(cr, c.shade(0.1), 1.5 * s);
      line(cr, cx + side * 5 * s, ground - 24 * s, cx + side * 6 * s, ground - 30 * s, 1.5 * s, kOutline);
      dot(cr, cx + side * 6 * s, ground - 31 * s, 2 * s, kOutline);
    }
  } else if (kind == "soul" || kind == "firewall") {
    cairo_move_to(cr, cx - 16 * s, ground - 6 * s);
    cairo_curve_to(cr, cx - 22 * s, ground - 50 * s, cx + 22 * s, ground - 50 * s, cx + 16 * s, ground - 6 * s);
    // Walks back along the hem from right to left through x offsets 12, 4, -4 and -12. Even steps
    // lie 6 units higher than odd ones, which gives the ragged edge; closing the path then returns
    // to the left corner.
    for (int i = 0; i < 4; ++i)
      cairo_line_to(cr, cx + 16 * s - (i + 0.5) * 8 * s, ground - 6 * s - ((i % 2) ? 0 : 6 * s) - b * 2 * s);
    cairo_close_path(cr);
    // The body is slightly see-through, so the shadow already on the ground shows through its
    // lower part.
    fillStroke(cr, c.withAlpha(0.85), 2 * s);
    for (int e = -1; e <= 1; e += 2) {
      ellipse(cr, cx + e * 6 * s, ground - 30 * s, 3 * s, 4 * s);
      set(cr, kOutline);
      cairo_fill(cr);
    }
  } else if (kind == "hydra" || kind == "dragon") {
    // The wings come first so the neck and body cover where they meet. Their tips beat between 43
    // and 53 units above the ground, while the roots stay still.
    if (kind == "dragon") {
      for (int side = -1; side <= 1; side += 2) {
        polygon(cr, {{cx, ground - 30 * s},
                     {cx + side * 34 * s, ground - (48 + b * 5) * s},
                     {cx + side * 26 * s, ground - 30 * s},
                     {cx + side * 30 * s, ground - 22 * s}});
        fillStroke(cr, c.shade(-0.2), 1.6 * s);
      }
    }
    const int heads = kind == "hydra" ? 3 : 1;
    for (int i = 0; i < heads; ++i) {
      // The hydra's necks lean by -1, 0 and 1. The dragon's single neck gets 0.6, so it runs from
      // 3.6 to 9.6 units right of centre, before the sway, instead of standing straight up.
      const double k = heads > 1 ? i - 1 : 0.6;
      const double sway = std::sin(t * kTau + i) * 4 * s;
      const double tx = cx + k * 16 * s + sway, ty = ground - 52 * s;
      limb(cr, cx + k * 6 * s, ground - 16 * s, tx, ty, 6 * s, c.shade(0.1));
      ellipse(cr, tx + 3 * s, ty - 2 * s, 8 * s, 5.5 * s);
      fillStroke(cr, c.shade(0.2), 1.5 * s);
      dot(cr, tx + 4 * s, ty - 4 * s, 1.5 * s, Color::hex(0xFFE040));
      line(cr, tx + 10 * s, ty, tx + 14 * s, ty + 2 * s, 1.2 * s, Color::hex(0xC02020));
    }
    // Painted over the necks' lower ends, which would otherwise show as round stumps.
    ellipse(cr, cx, ground - 14 * s, 22 * s, 11 * s);
    fillStroke(cr, c, 2 * s);
    // Four triangles 9 units apart are collected on the path here; the colour and the one fill
    // follow after the loop.
    for (int i = 0; i < 4; ++i)
      polygon(cr, {{cx - 14 * s + i * 9 * s, ground - 23 * s}, {cx - 10 * s + i * 9 * s, ground - 29 * s}, {cx - 6 * s + i * 9 * s, ground - 23 * s}});
    set(cr, c.shade(-0.3));
    cairo_fill(cr);
  } else if (kind == "griffin" || kind == "phoenix") {
    // A second swing, at half the size of `b`, moves the wings. Larger factors towards the tip,
    // 10, 12 and 14, make the tip travel furthest, from 37 to 51 units above the ground.
    const double flap = std::sin(t * kTau) * 0.5;
    for (int side = -1; side <= 1; side += 2) {
      cairo_move_to(cr, cx, ground - 34 * s);
      cairo_curve_to(cr, cx + side * 14 * s, ground - (54 + flap * 10) * s, cx + side * 30 * s, ground - (58 + flap * 12) * s,
                     cx + side * 36 * s, ground - (44 + flap * 14) * s);
      cairo_curve_to(cr, cx + side * 26 * s, ground - 40 * s, cx + side * 14 * s, ground - 34 * s, cx, ground - 28 * s);
      // The caller's colour reaches the griffin's wings and nothing else in this branch: its body,
      // head and beak are fixed, and the phoenix ignores `c` altogether.
      fillStroke(cr, kind == "phoenix" ? Color::hex(0xF59A1E) : c.shade(0.15), 1.6 * s);
    }
    if (kind == "griffin") {
      const auto [hx, hy] = fourLegs(cr, cx - 4 * s, ground, s, Color::hex(0xD9A441), b, 0.85, 12);
      ellipse(cr, hx, hy - 6 * s, 7 * s, 7 * s);
      fillStroke(cr, Color::hex(0xF4EEDD), 1.6 * s);
      polygon(cr, {{hx + 5 * s, hy - 8 * s}, {hx + 13 * s, hy - 4 * s}, {hx + 5 * s, hy - 2 * s}});
      fillStroke(cr, Color::hex(0xF2C230), 1.2 * s);
      dot(cr, hx + 2 * s, hy - 8 * s, 1.4 * s, kOutline);
    } else {
      ellipse(cr, cx, ground - 30 * s, 10 * s, 14 * s);
      fillStroke(cr, Color::hex(0xE04A1A), 1.8 * s);
      // Tail feathers start 3 units apart and end 8 apart, fanning out downwards, and their tips
      // lift with the bob.
      for (int i = 0; i < 3; ++i)
        line(cr, cx - 3 * s + i * 3 * s, ground - 18 * s, cx - 8 * s + i * 8 * s, ground - 2 * s - b * 3 * s, 3 * s, Color::hex(0xFFC040));
      ellipse(cr, cx + 4 * s, ground - 46 * s, 6 * s, 6 * s);
      fillStroke(cr, Color::hex(0xF07020), 1.5 * s);
      polygon(cr, {{cx + 8 * s, ground - 48 * s}, {cx + 15 * s, ground - 45 * s}, {cx + 8 * s, ground - 43 * s}});
      fillStroke(cr, Color::hex(0xF2C230), 1 * s);
      for (int i = 0; i < 3; ++i) line(cr, cx + 2 * s, ground - 51 * s, cx - 2 * s + i * 4 * s, ground - 60 * s, 2 * s, Color::hex(0xFFC040));
    }
  } else {
    // People and giants on two legs.
    const bool giant = kind == "cyclops" || kind == "troll" || kind == "minotaur" || kind == "colossus" || kind == "atlant";
    // Giants are drawn 1.12 times the layout size and people 0.95, so at the same picture size a
    // cyclops stands about 18 percent taller than a warrior.
    const double size = giant ? 1.12 : 0.95;
    const Color skin = kind == "cyclops" ? Color::hex(0x9ABA6A)
                       : kind == "troll" ? Color::hex(0x7A9A5A)
                       : kind == "minotaur" ? Color::hex(0x8A5A3A)
                       : kind == "colossus" ? kBronze
                       : kind == "atlant" ? Color::hex(0x9AAAB8)
                       : kSkin;
    // People wear the caller's colour as given. Giants wear a darker shade of it, and their kind
    // shows in the skin colour instead.
    const Color tunic = giant ? c.shade(-0.35) : c;
    const auto [hx, hy] = upright(cr, cx, ground, s, tunic, skin, b, size);
    const double k = s * size;
    // Arms, one raised with the weapon.
    limb(cr, hx - 12 * k, hy + 14 * k, hx - 20 * k, hy + 32 * k + b * 2 * k, 4.5 * k, skin);
    limb(cr, hx + 12 * k, hy + 14 * k, hx + 22 * k, hy + 24 * k - b * 2 * k, 4.5 * k, skin);
    // The raised hand's position again, swing included. Weapons are drawn from it and so follow
    // the hand; a kind with no weapon branch, such as the colossus, stays empty-handed.
    const double wx = hx + 22 * k, wy = hy + 24 * k - b * 2 * k;
    if (kind == "cyclops" || kind == "troll") {
      line(cr, wx, wy, wx + 6 * k, wy - 26 * k, 5 * k, kOutline);
      line(cr, wx, wy, wx + 6 * k, wy - 26 * k, 3.5 * k, Color::hex(0x7A4E2A));
      dot(cr, wx + 6 * k, wy - 26 * k, 5 * k, Color::hex(0x6A4422));
    } else if (kind == "minotaur" || kind == "persianWarrior" || kind == "warrior") {
      // A curved blade.
      cairo_move_to(cr, wx, wy);
      cairo_curve_to(cr, wx + 10 * k, wy - 8 * k, wx + 12 * k, wy - 18 * k, wx + 6 * k, wy - 26 * k);
      set(cr, kOutline);
      cairo_set_line_width(cr, 4 * k);
      cairo_stroke_preserve(cr);
      set(cr, Color::hex(0xD8DCE0));
      cairo_set_line_width(cr, 2.4 * k);
      cairo_stroke(cr);
    } else if (kind == "greekWarrior" || kind == "caveGuard" || kind == "guard" || kind == "rcBlockage") {
      line(cr, wx + 2 * k, wy + 10 * k, wx + 2 * k, wy - 30 * k, 2.2 * k, Color::hex(0x6B4423));
      polygon(cr, {{wx - 1 * k, wy - 30 * k}, {wx + 2 * k, wy - 38 * k}, {wx + 5 * k, wy - 30 * k}});
      fillStroke(cr, Color::hex(0xC8CCD0), 1 * k);
    } else if (kind == "greekProtester") {
      line(cr, wx, wy, wx, wy - 28 * k, 2.2 * k, Color::hex(0x6B4423));
      roundedRect(cr, wx - 10 * k, wy - 40 * k, 20 * k, 14 * k, 2 * k);
      fillStroke(cr, Color::hex(0xF4EEDD), 1.2 * k);
    }
    // Shields.
    if (kind == "greekWarrior") {
      ellipse(cr, hx - 16 * k, hy + 26 * k, 10 * k, 10 * k);
      fillStroke(cr, kBronze, 1.8 * k);
      ellipse(cr, hx - 16 * k, hy + 26 * k, 4 * k, 4 * k);
      fillStroke(cr, Color::hex(0xB03A2A), 1 * k);
    } else if (kind == "persianWarrior") {
      // From a quarter to three quarters of a turn is the left half of the circle; closing the
      // path adds the straight edge on the right, making a half-moon shield.
      cairo_arc(cr, hx - 16 * k, hy + 26 * k, 10 * k, kPi * 0.5, kPi * 1.5);
      cairo_close_path(cr);
      fillStroke(cr, Color::hex(0xD8B040), 1.8 * k);
    }
    // The head and what tells the kind.
    const double hr = (giant ? 10 : 8) * k;
    // The head comes after the weapon and shield but before faces and headgear, which are laid
    // over it and sized from the same radius `hr`.
    head(cr, hx, hy, hr, skin);
    if (kind == "cyclops") {
      eye(cr, hx, hy - 1 * k, 4.2 * k);
    } else if (kind == "minotaur") {
      for (int side = -1; side <= 1; side += 2) {
        cairo_move_to(cr, hx + side * 7 * k, hy - 5 * k);
        cairo_curve_to(cr, hx + side * 16 * k, hy - 6 * k, hx + side * 17 * k, hy - 14 * k, hx + side * 12 * k, hy - 18 * k);
        set(cr, kOutline);
        cairo_set_line_width(cr, 3.6 * k);
        cairo_stroke_preserve(cr);
        set(cr, Color::hex(0xF4EEDD));
        cairo_set_line_width(cr, 2 * k);
        cairo_stroke(cr);
      }
      ellipse(cr, hx, hy + 5 * k, 5 * k, 3.5 * k);
      fillStroke(cr, skin.shade(0.2), 1 * k);
      dot(cr, hx - 3.5 * k, hy - 2 * k, 1.3 * k, Color::hex(0xFF4020));
      dot(cr, hx + 3.5 * k, hy - 2 * k, 1.3 * k, Color::hex(0xFF4020));
    } else if (kind == "troll") {
      ellipse(cr, hx + 3 * k, hy + 2 * k, 4 * k, 5 * k);
      fillStroke(cr, skin.shade(0.1), 1 * k);
      dot(cr, hx - 3 * k, hy - 3 * k, 1.5 * k, kOutline);
      dot(cr, hx + 5 * k, hy - 3 * k, 1.5 * k, kOutline);
      // Each hair leans one unit to the left as it rises 4 units, starting from points 4 units
      // apart across the top of the head.
      for (int i = 0; i < 4; ++i) line(cr, hx - 6 * k + i * 4 * k, hy - 9 * k, hx - 7 * k + i * 4 * k, hy - 13 * k, 1.4 * k, Color::hex(0x3A5A2A));
    } else {
      dot(cr, hx - 3 * k, hy - 1 * k, 1.3 * k, kOutline);
      dot(cr, hx + 3 * k, hy - 1 * k, 1.3 * k, kOutline);
    }
    if (kind == "greekWarrior") {
      // With y growing downwards, the arc from half a turn to a full turn is the upper half of the
      // circle. One unit more than the head's radius lets the helmet overlap the hair line. The
      // crest is stroked after it.
      cairo_arc(cr, hx, hy - 1 * k, hr + 1 * k, kPi, 2 * kPi);
      cairo_close_path(cr);
      fillStroke(cr, kBronze, 1.5 * k);
      cairo_move_to(cr, hx - 10 * k, hy - 9 * k);
      cairo_curve_to(cr, hx - 6 * k, hy - 20 * k, hx + 6 * k, hy - 20 * k, hx + 10 * k, hy - 9 * k);
      set(cr, Color::hex(0xC8302A));
      cairo_set_line_width(cr, 4 * k);
      cairo_stroke(cr);
    } else if (kind == "persianWarrior") {
      ellipse(cr, hx, hy - 6 * k, hr + 1.5 * k, 6 * k);
      fillStroke(cr, Color::hex(0xF4EEDD), 1.4 * k);
      dot(cr, hx, hy - 8 * k, 2 * k, Color::hex(0xC8302A));
      line(cr, hx - 4 * k, hy + 6 * k, hx + 4 * k, hy + 6 * k, 2.5 * k, Color::hex(0x2A1A10));
    } else if (kind == "caveGuard" || kind == "guard" || kind == "rcBlockage") {
      // This cap spans 216 degrees, so its ends come slightly below the head's middle at both
      // sides instead of stopping at a half circle.
      cairo_arc(cr, hx, hy, hr + 2 * k, kPi * 0.9, kPi * 2.1);
      cairo_close_path(cr);
      fillStroke(cr, c.shade(-0.2), 1.4 * k);
    } else if (kind == "colossus" || kind == "atlant") {
      // Five rays leave the top of the head and end at offsets of -10, -5, 0, 5 and 10 units, like
      // a crown.
      for (int i = 0; i < 5; ++i) line(cr, hx, hy - hr, hx + (i - 2) * 5 * k, hy - hr - 8 * k, 1.8 * k, Color::hex(0xF2C230));
    } else if (!giant) {
      // Ordinary people without headgear get hair over the upper half of the head. Cyclops, troll
      // and minotaur are giants with features of their own and are left bare here.
      cairo_arc(cr, hx, hy, hr, kPi, 2 * kPi);
      set(cr, Color::hex(0x4A2A1A));
      cairo_fill(cr);
    }
  }
}

// ---- Big items

/// Scaffold poles and a plank: a site being built.
void scaffold(cairo_t* cr, double cx, double ground, double s, double height, double width) {
  // `height` and `width` arrive already scaled, while `s` sets the thickness and the lean. The
  // outer poles tilt outwards by 4 units at the top and the middle one stands upright.
  for (int i = 0; i < 3; ++i) {
    const double x = cx - width / 2 + i * width / 2;
    line(cr, x, ground, x + (i - 1) * 4 * s, ground - height, 2.5 * s, kWood);
  }
  line(cr, cx - width / 2 - 4 * s, ground - height * 0.55, cx + width / 2 + 4 * s, ground - height * 0.55, 2.5 * s, kWood);
}

/// Stones and beams lying on an unbuilt site.
void rubble(cairo_t* cr, double cx, double ground, double s) {
  // Five stones 20 units apart; the odd ones lie 4 units higher and are darker, so the row looks
  // uneven. The beam is painted across them afterwards.
  for (int i = 0; i < 5; ++i) {
    const double x = cx - 40 * s + i * 20 * s;
    roundedRect(cr, x - 8 * s, ground - 10 * s - (i % 2) * 4 * s, 16 * s, 10 * s, 2 * s);
    fillStroke(cr, kStone.shade(-0.15 - (i % 2) * 0.1), 1.5 * s);
  }
  line(cr, cx - 44 * s, ground - 3 * s, cx + 10 * s, ground - 12 * s, 4 * s, kWood);
}

// Two blocks that end 30 units above the ground. statue() starts its figure at that height, so a
// taller plinth needs the same change there.
void plinth(cairo_t* cr, double cx, double ground, double s, const Color& stone) {
  roundedRect(cr, cx - 34 * s, ground - 12 * s, 68 * s, 12 * s, 2 * s);
  fillStroke(cr, stone.shade(-0.12), 2 * s);
  roundedRect(cr, cx - 24 * s, ground - 30 * s, 48 * s, 19 * s, 2 * s);
  fillStroke(cr, stone, 2 * s);
}

/// A god's statue on its plinth, up to `part` of 1 raised; its colour and what it holds tell the god.
void statue(cairo_t* cr, std::string_view kind, double part, bool finished, double cx, double ground, double s, double t) {
  Color robe = kStone;
  Color tint = Color::hex(0xE8C040);
  if (kind == "poseidon") tint = Color::hex(0x3A9AB0);
  if (kind == "thor") tint = Color::hex(0x7A8AA0);
  if (kind == "hermes") tint = Color::hex(0x40B0A0);
  if (kind == "aphrodite") tint = Color::hex(0xE870A0);
  if (kind == "angryZeus") tint = Color::hex(0xC03A2A);
  // Until it is finished the figure stays plain stone; then a quarter of the god's colour is mixed
  // in. "zeus" has no line above and keeps the gold that `tint` starts with.
  if (finished) robe = kStone.mix(tint, 0.25);
  plinth(cr, cx, ground, s, kStone);
  if (part <= 0) return;
  const double base = ground - 30 * s;
  // The figure is drawn whole and a clip shows it from the base up to this height, so it seems to
  // rise. With `s` 1 and a part of one third, the lowest 30 of its 90 units show, which is half of
  // the robe.
  const double top = base - 90 * s * part;
  cairo_save(cr);
  // The clip is meant to cut by height alone, so it is very wide. It starts at x 0, which assumes
  // the picture lies to the right of the origin. The extra 1 keeps a little of the outline along
  // the base.
  cairo_rectangle(cr, 0, top, 10000, base - top + 1);
  cairo_clip(cr);
  // The figure: robe, arms, head.
  polygon(cr, {{cx - 16 * s, base}, {cx - 11 * s, base - 60 * s}, {cx + 11 * s, base - 60 * s}, {cx + 16 * s, base}});
  fillStroke(cr, robe, 2 * s);
  limb(cr, cx - 10 * s, base - 56 * s, cx - 20 * s, base - 36 * s, 5 * s, robe.shade(0.05));
  limb(cr, cx + 10 * s, base - 56 * s, cx + 22 * s, base - 72 * s, 5 * s, robe.shade(0.05));
  ellipse(cr, cx, base - 70 * s, 9 * s, 10 * s);
  fillStroke(cr, robe.shade(0.1), 2 * s);
  if (kind == "zeus" || kind == "angryZeus" || kind == "poseidon" || kind == "thor")
    polygon(cr, {{cx - 8 * s, base - 66 * s}, {cx, base - 52 * s}, {cx + 8 * s, base - 66 * s}});  // beard
  set(cr, robe.shade(-0.1));
  cairo_fill(cr);
  // What the god holds, raised in the right hand.
  const double hx = cx + 22 * s, hy = base - 72 * s;
  // An unfinished statue holds its emblem in stone, slightly darker than the robe; the god's
  // colour appears on the last stage.
  const Color held = finished ? tint : kStone.shade(-0.1);
  if (kind == "zeus" || kind == "angryZeus") {
    polygon(cr, {{hx - 2 * s, hy - 22 * s}, {hx - 7 * s, hy - 8 * s}, {hx, hy - 9 * s}, {hx - 4 * s, hy + 6 * s},
                 {hx + 7 * s, hy - 12 * s}, {hx, hy - 11 * s}, {hx + 4 * s, hy - 22 * s}});
    fillStroke(cr, held, 1.4 * s);
  } else if (kind == "poseidon") {
    line(cr, hx, hy + 30 * s, hx, hy - 20 * s, 3 * s, held.shade(-0.2));
    for (int i = -1; i <= 1; ++i) line(cr, hx + i * 6 * s, hy - 12 * s, hx + i * 6 * s, hy - 24 * s, 2.5 * s, held.shade(-0.2));
    line(cr, hx - 6 * s, hy - 12 * s, hx + 6 * s, hy - 12 * s, 2.5 * s, held.shade(-0.2));
  } else if (kind == "thor") {
    line(cr, hx, hy + 6 * s, hx, hy - 8 * s, 3 * s, kWood);
    roundedRect(cr, hx - 9 * s, hy - 18 * s, 18 * s, 11 * s, 2 * s);
    fillStroke(cr, held, 1.6 * s);
  } else if (kind == "hermes") {
    line(cr, hx, hy + 20 * s, hx, hy - 18 * s, 2.5 * s, held.shade(-0.2));
    for (int side = -1; side <= 1; side += 2) {
      polygon(cr, {{hx, hy - 16 * s}, {hx + side * 10 * s, hy - 22 * s}, {hx + side * 8 * s, hy - 14 * s}});
      fillStroke(cr, Color::hex(0xFFFFFF), 1 * s);
    }
    // Wings on the head.
    for (int side = -1; side <= 1; side += 2) {
      polygon(cr, {{cx + side * 8 * s, base - 74 * s}, {cx + side * 18 * s, base - 84 * s}, {cx + side * 14 * s, base - 72 * s}});
      fillStroke(cr, Color::hex(0xFFFFFF), 1 * s);
    }
  } else if (kind == "aphrodite") {
    // godSign() looks for "Aphrodite" with a capital letter, which the lower-case `kind` does not
    // contain. The longer name passed here selects the heart.
    godSign(cr, "altarAphrodite", hx, hy - 8 * s, 8 * s);
  }
  // Lifts the clip before the stars, which float around and above the figure and would otherwise
  // be cut off.
  cairo_restore(cr);
  if (finished) {
    for (int i = 0; i < 4; ++i) {
      // The four stars run a quarter of a cycle apart. Each climbs 24 units and its alpha falls to
      // 0 on the way, so its jump back to the start can't be seen. At `t` 0.5 the last one is at
      // 0.25.
      const double p = std::fmod(t + i / 4.0, 1.0);
      draw::star(cr, cx + (i - 1.5) * 24 * s, base - 80 * s - p * 24 * s, 4 * s, 1.6 * s);
      set(cr, Color::hex(0xFFF3A0, 1 - p));
      cairo_fill(cr);
    }
  }
}

/// The wine god's temple: columns wound with vines, grapes on the pediment.
void wineTemple(cairo_t* cr, double part, bool finished, double cx, double ground, double s, double t) {
  // `part` sets how much stands, while `finished` adds colour, vines and stars. A caller may pass
  // part 1 with `finished` false to get a complete temple in plain stone, as the shrine and the
  // town icons do.
  roundedRect(cr, cx - 60 * s, ground - 14 * s, 120 * s, 14 * s, 2 * s);
  fillStroke(cr, kStone.shade(-0.1), 2 * s);
  const int columns = 4;
  for (int i = 0; i < columns; ++i) {
    const double x = cx - 42 * s + i * 28 * s;
    const double full = 70 * s;
    // From half way on, columns stand at their full 70 units. Before that they end at uneven
    // heights, by factors 0.5, 0.75, 1 and 0.625 from left to right: at a part of one third that
    // gives about 23, 35, 47 and 29 units. The 0.25 keeps stumps visible at the very start.
    const double height = part >= 0.5 ? full : full * std::max(0.25, part * 2) * (0.5 + 0.5 * ((i * 7) % 5) / 4.0);
    cairo_rectangle(cr, x - 6 * s, ground - 14 * s - height, 12 * s, height);
    fillStroke(cr, kStone, 2 * s);
    if (finished) {
      cairo_move_to(cr, x - 6 * s, ground - 20 * s);
      // The vine zigzags between the column's edges in six steps of 10 units, ending 4 units below
      // the column's top.
      for (int k = 1; k <= 6; ++k) cairo_line_to(cr, x + (k % 2 ? 6 : -6) * s, ground - 20 * s - k * 10 * s);
      set(cr, Color::hex(0x4A8A2A));
      cairo_set_line_width(cr, 2.5 * s);
      cairo_stroke(cr);
    }
  }
  // A little below 1, so a complete part doesn't depend on the division coming out exact. The roof
  // and the scaffold exclude each other.
  if (part >= 0.99) {
    polygon(cr, {{cx - 62 * s, ground - 84 * s}, {cx, ground - 114 * s}, {cx + 62 * s, ground - 84 * s}});
    fillStroke(cr, finished ? Color::hex(0x8A4AA0) : kStone.shade(-0.05), 2 * s);
    // A bunch of grapes in the pediment.
    for (int r = 0; r < 3; ++r)
      for (int k = 0; k <= 2 - r; ++k) {
        ellipse(cr, cx - (2 - r) * 3.5 * s + k * 7 * s, ground - 104 * s + r * 6 * s, 3.6 * s, 3.6 * s);
        fillStroke(cr, Color::hex(0x6A2A8A), 1 * s);
      }
    line(cr, cx, ground - 110 * s, cx + 5 * s, ground - 114 * s, 1.6 * s, Color::hex(0x4A8A2A));
  } else {
    scaffold(cr, cx, ground - 14 * s, s, 96 * s, 110 * s);
  }
  if (finished) {
    for (int i = 0; i < 3; ++i) {
      const double p = std::fmod(t + i / 3.0, 1.0);
      draw::star(cr, cx + (i - 1) * 36 * s, ground - 120 * s - p * 18 * s, 4 * s, 1.6 * s);
      set(cr, Color::hex(0xFFF3A0, 1 - p));
      cairo_fill(cr);
    }
  }
}

/// A Persian palace: a wide hall with an arched gate under onion domes; the ornamented one with
/// blue tiles and two towers; the gate alone for the arch.
void palace(cairo_t* cr, std::string_view kind, double part, bool finished, double cx, double ground, double s, double t) {
  // Kinds other than these two names get the plain palace with pink domes and no towers.
  const bool ornamented = kind == "persianOrnamentedBuilding";
  const bool arch = kind == "persianArc1";
  const Color wall = Color::hex(0xF0DEB8);
  const Color dome = ornamented ? Color::hex(0x3A8AC0) : Color::hex(0xE87AA0);
  roundedRect(cr, cx - 64 * s, ground - 10 * s, 128 * s, 10 * s, 2 * s);
  fillStroke(cr, wall.shade(-0.2), 2 * s);
  // With nothing built yet there are only the base, stones and poles. Returning here also keeps
  // the gate from being drawn.
  if (part <= 0) {
    rubble(cr, cx, ground, s);
    scaffold(cr, cx, ground - 10 * s, s, 80 * s, 100 * s);
    return;
  }
  const double hallTop = ground - 10 * s - 56 * s;
  if (!arch) {
    cairo_rectangle(cr, cx - 54 * s, hallTop, 108 * s, 56 * s);
    fillStroke(cr, wall, 2 * s);
    // The windows stand 34 units to either side of the gate, each a rectangle closed by a half
    // circle on top.
    for (int i = -1; i <= 1; i += 2) {
      cairo_move_to(cr, cx + i * 34 * s - 7 * s, ground - 10 * s - 12 * s);
      cairo_line_to(cr, cx + i * 34 * s - 7 * s, ground - 10 * s - 34 * s);
      cairo_arc(cr, cx + i * 34 * s, ground - 10 * s - 34 * s, 7 * s, kPi, 2 * kPi);
      cairo_line_to(cr, cx + i * 34 * s + 7 * s, ground - 10 * s - 12 * s);
      cairo_close_path(cr);
      fillStroke(cr, Color::hex(0x4A3A5A), 1.5 * s);
    }
  }
  // The gate: an arch.
  const double gw = arch ? 30 : 16;
  cairo_move_to(cr, cx - gw * s, ground - 10 * s);
  cairo_line_to(cr, cx - gw * s, ground - 10 * s - (arch ? 56 : 30) * s);
  cairo_arc(cr, cx, ground - 10 * s - (arch ? 56 : 30) * s, gw * s, kPi, 2 * kPi);
  cairo_line_to(cr, cx + gw * s, ground - 10 * s);
  // The path has just gone up one side of the opening and down the other; it now continues around
  // the outside, so the fill covers the frame and leaves the opening see-through. The opening
  // peaks 96 units above the ground and the frame ends at 106, which leaves a lintel 10 thick.
  if (arch) {
    cairo_line_to(cr, cx + (gw + 14) * s, ground - 10 * s);
    cairo_line_to(cr, cx + (gw + 14) * s, ground - 10 * s - 96 * s);
    cairo_line_to(cr, cx - (gw + 14) * s, ground - 10 * s - 96 * s);
    cairo_line_to(cr, cx - (gw + 14) * s, ground - 10 * s);
    cairo_close_path(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    fillStroke(cr, finished ? wall.mix(Color::hex(0x3A8AC0), 0.3) : wall, 2 * s);
    // The fill rule belongs to the context and would change how later overlapping shapes are
    // filled, so the default is put back at once.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  } else {
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0x5A3A2A), 1.5 * s);
  }
  // Domes, towers and the star need the whole part, so an unfinished palace ends here with poles
  // above the hall.
  if (part < 0.99) {
    scaffold(cr, cx, hallTop, s, 40 * s, 90 * s);
    return;
  }
  if (!arch) {
    // Domes: a great one in the middle, small ones (or towers) at the sides.
    auto onion = [&](double x, double y, double r) {
      // Takes scaled coordinates: `y` is the rim the dome sits on and `r` its half width at that
      // rim. The control points bulge beyond the rim before the sides draw in to a tip `2 * r`
      // above it, and the gold spike adds another half radius.
      cairo_move_to(cr, x - r, y);
      cairo_curve_to(cr, x - r * 1.3, y - r * 1.0, x - r * 0.2, y - r * 1.3, x, y - r * 2.0);
      cairo_curve_to(cr, x + r * 0.2, y - r * 1.3, x + r * 1.3, y - r * 1.0, x + r, y);
      cairo_close_path(cr);
      fillStroke(cr, dome, 2 * s);
      line(cr, x, y - r * 2.0, x, y - r * 2.5, 1.5 * s, Color::hex(0xF2C230));
    };
    onion(cx, hallTop, 22 * s);
    if (ornamented) {
      for (int side = -1; side <= 1; side += 2) {
        // A tower is 96 units high and starts 40 above the hall's top, so its foot meets the base
        // 56 below that top, level with the hall's own foot.
        cairo_rectangle(cr, cx + side * 56 * s - 6 * s, hallTop - 40 * s, 12 * s, 96 * s);
        fillStroke(cr, wall.shade(-0.05), 1.8 * s);
        onion(cx + side * 56 * s, hallTop - 40 * s, 7 * s);
      }
      // Nine tiles 8 wide at steps of 11.5 cover -50 to 50 units, the same margin at both ends of
      // the hall.
      for (int i = 0; i < 9; ++i) {
        cairo_rectangle(cr, cx - 50 * s + i * 11.5 * s, hallTop + 4 * s, 8 * s, 6 * s);
        set(cr, Color::hex(0x3A8AC0));
        cairo_fill(cr);
      }
    } else {
      onion(cx - 38 * s, hallTop, 10 * s);
      onion(cx + 38 * s, hallTop, 10 * s);
    }
  }
  if (finished) {
    const double p = std::fmod(t, 1.0);
    draw::star(cr, cx + 20 * s, hallTop - 30 * s - p * 16 * s, 4 * s, 1.6 * s);
    set(cr, Color::hex(0xFFF3A0, 1 - p));
    cairo_fill(cr);
  }
}

/// A rock face with three heads carved in it, carved one by one.
void carvedRock(cairo_t* cr, double part, bool finished, double cx, double ground, double s) {
  cairo_move_to(cr, cx - 70 * s, ground);
  cairo_line_to(cr, cx - 62 * s, ground - 70 * s);
  cairo_line_to(cr, cx - 30 * s, ground - 110 * s);
  cairo_line_to(cr, cx + 10 * s, ground - 118 * s);
  cairo_line_to(cr, cx + 50 * s, ground - 100 * s);
  cairo_line_to(cr, cx + 70 * s, ground - 60 * s);
  cairo_line_to(cr, cx + 72 * s, ground);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0xA09888), 2 * s);
  // Whole heads are counted by cutting off the fraction, and the 0.01 keeps a product just under a
  // whole number from losing one. With 3 stages, stage 2 gives 2.01 and so two heads; with 5
  // stages, stage 2 gives 1.21 and so one.
  const int carved = finished ? 3 : static_cast<int>(part * 3 + 0.01);
  for (int i = 0; i < 3; ++i) {
    const double x = cx - 36 * s + i * 36 * s, y = ground - 64 * s - (i == 1 ? 10 : 0) * s;
    // Heads appear from left to right. A place not yet carved shows a single chisel stroke, so the
    // three positions can be told from the first stage.
    if (i < carved) {
      ellipse(cr, x, y, 13 * s, 17 * s);
      fillStroke(cr, Color::hex(0xC8C0B0), 1.8 * s);
      dot(cr, x - 5 * s, y - 4 * s, 2 * s, Color::hex(0x5A5248));
      dot(cr, x + 5 * s, y - 4 * s, 2 * s, Color::hex(0x5A5248));
      line(cr, x, y - 2 * s, x + 1 * s, y + 5 * s, 1.6 * s, Color::hex(0x5A5248));
      line(cr, x - 5 * s, y + 9 * s, x + 5 * s, y + 9 * s, 1.6 * s, Color::hex(0x5A5248));
    } else {
      line(cr, x - 8 * s, y - 8 * s, x + 6 * s, y + 6 * s, 1.5 * s, Color::hex(0x7A7268));
    }
  }
  if (!finished) scaffold(cr, cx, ground, s, 80 * s, 100 * s);
}

/// A store of food: a granary's round silo, or a shed; full, its produce stands before it.
void store(cairo_t* cr, std::string_view kind, int stage, int stages, double cx, double ground, double s, double t) {
  const Color wall = Color::hex(0xD8B880), roof = Color::hex(0xA0502A);
  // The building stands complete from stage 1 on. Later stages change nothing until the last, when
  // the goods appear.
  if (stage == 0) {
    rubble(cr, cx, ground, s);
    scaffold(cr, cx, ground, s, 70 * s, 90 * s);
    return;
  }
  if (kind == "granary") {
    roundedRect(cr, cx - 34 * s, ground - 70 * s, 68 * s, 70 * s, 8 * s);
    fillStroke(cr, wall, 2 * s);
    polygon(cr, {{cx - 40 * s, ground - 66 * s}, {cx, ground - 100 * s}, {cx + 40 * s, ground - 66 * s}});
    fillStroke(cr, roof, 2 * s);
  } else {
    cairo_rectangle(cr, cx - 46 * s, ground - 56 * s, 92 * s, 56 * s);
    fillStroke(cr, wall, 2 * s);
    polygon(cr, {{cx - 54 * s, ground - 52 * s}, {cx - 40 * s, ground - 82 * s}, {cx + 40 * s, ground - 82 * s}, {cx + 54 * s, ground - 52 * s}});
    fillStroke(cr, roof, 2 * s);
  }
  roundedRect(cr, cx - 10 * s, ground - 28 * s, 20 * s, 28 * s, 4 * s);
  fillStroke(cr, Color::hex(0x6A4424), 1.5 * s);
  if (stage < stages) return;
  // Full: its goods in front, in the colours of what it keeps.
  for (int i = 0; i < 4; ++i) {
    // Two goods stand at each side of the door: the offsets are -42, -32, 42 and 52 units, since
    // the last two skip 64 to the right.
    const double x = cx - 42 * s + i * 10 * s + (i > 1 ? 64 * s : 0), y = ground - 6 * s;
    // The produce is read from the kind's name with exact letter case: "Fish" and "Meat" with
    // capitals, "oil" and "date" without. Other names, the granary among them, get sacks.
    if (has(kind, "Fish")) {
      cairo_move_to(cr, x - 7 * s, y);
      cairo_curve_to(cr, x - 3 * s, y - 5 * s, x + 3 * s, y - 5 * s, x + 5 * s, y);
      cairo_curve_to(cr, x + 3 * s, y + 5 * s, x - 3 * s, y + 5 * s, x - 7 * s, y);
      fillStroke(cr, Color::hex(0x4FA3D9), 1.2 * s);
    } else if (has(kind, "Meat")) {
      ellipse(cr, x, y - 2 * s, 6 * s, 5 * s);
      fillStroke(cr, Color::hex(0xC0504A), 1.2 * s);
    } else if (has(kind, "oil")) {
      ellipse(cr, x, y - 6 * s, 5 * s, 8 * s);
      fillStroke(cr, Color::hex(0xB0703A), 1.2 * s);
    } else if (has(kind, "date")) {
      ellipse(cr, x, y - 4 * s, 6 * s, 5 * s);
      fillStroke(cr, Color::hex(0x8A4A1E), 1.2 * s);
    } else {
      roundedRect(cr, x - 5 * s, y - 12 * s, 10 * s, 12 * s, 3 * s);
      fillStroke(cr, Color::hex(0xE8D090), 1.2 * s);
    }
  }
  const double p = std::fmod(t, 1.0);
  draw::star(cr, cx, ground - 104 * s - p * 12 * s, 4 * s, 1.6 * s);
  set(cr, Color::hex(0xFFF3A0, 1 - p));
  cairo_fill(cr);
}

/// A house of a land, or its ruin.
void house(cairo_t* cr, std::string_view kind, bool built, double cx, double ground, double s) {
  // A name that holds both words is treated as Persian, as that is tested first for the wall and
  // the roof. A name with neither gets the light wall and red roof.
  const bool persian = has(kind, "persian"), hyper = has(kind, "hyper");
  const Color wall = persian ? Color::hex(0xE8C89A) : hyper ? Color::hex(0xCFE0E8) : Color::hex(0xF2EAD8);
  const Color roof = persian ? Color::hex(0xC08A3A) : hyper ? Color::hex(0x3A7AA0) : Color::hex(0xB84A2A);
  // There is no half-built house: anything short of finished is shown as rubble with a darkened
  // piece of wall.
  if (!built) {
    rubble(cr, cx, ground, s);
    cairo_rectangle(cr, cx - 30 * s, ground - 30 * s, 26 * s, 30 * s);
    fillStroke(cr, wall.shade(-0.3), 2 * s);
    return;
  }
  cairo_rectangle(cr, cx - 42 * s, ground - 46 * s, 84 * s, 46 * s);
  fillStroke(cr, wall, 2 * s);
  // Persian houses get a flat slab that overlaps the wall's top, the others a gable. Both reach 4
  // units past the wall at the sides or more, to form eaves.
  if (persian) {
    cairo_rectangle(cr, cx - 46 * s, ground - 52 * s, 92 * s, 8 * s);
    fillStroke(cr, roof, 2 * s);
  } else {
    polygon(cr, {{cx - 50 * s, ground - 44 * s}, {cx, ground - 76 * s}, {cx + 50 * s, ground - 44 * s}});
    fillStroke(cr, roof, 2 * s);
  }
  roundedRect(cr, cx - 8 * s, ground - 24 * s, 16 * s, 24 * s, 6 * s);
  fillStroke(cr, Color::hex(0x7A4E2A), 1.5 * s);
  for (int side = -1; side <= 1; side += 2) {
    cairo_rectangle(cr, cx + side * 26 * s - 7 * s, ground - 38 * s, 14 * s, 12 * s);
    fillStroke(cr, Color::hex(0xFFE38A).shade(-0.15), 1.5 * s);
  }
}

/// A gate in a cliff, its doors and lamps set stage by stage.
void cliffGate(cairo_t* cr, int stage, int stages, double cx, double ground, double s, double t) {
  cairo_move_to(cr, cx - 72 * s, ground);
  cairo_curve_to(cr, cx - 76 * s, ground - 60 * s, cx - 40 * s, ground - 118 * s, cx, ground - 120 * s);
  cairo_curve_to(cr, cx + 40 * s, ground - 118 * s, cx + 76 * s, ground - 60 * s, cx + 72 * s, ground);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0x8A8078), 2 * s);
  cairo_move_to(cr, cx - 26 * s, ground);
  cairo_line_to(cr, cx - 26 * s, ground - 50 * s);
  cairo_arc(cr, cx, ground - 50 * s, 26 * s, kPi, 2 * kPi);
  cairo_line_to(cr, cx + 26 * s, ground);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0x2A2020), 2 * s);
  // The first stage hangs the doors and the last lights the lamps, so with two stages each step
  // adds one thing. Before the doors, stones lie in the dark opening.
  if (stage >= 1) {
    cairo_rectangle(cr, cx - 24 * s, ground - 50 * s, 48 * s, 50 * s);
    fillStroke(cr, Color::hex(0x8A5A2A), 1.5 * s);
    line(cr, cx, ground - 50 * s, cx, ground, 1.5 * s, kOutline);
    for (int side = -1; side <= 1; side += 2) dot(cr, cx + side * 6 * s, ground - 26 * s, 2.2 * s, kBronze);
  } else {
    rubble(cr, cx, ground, s);
  }
  if (stage >= stages) {
    for (int side = -1; side <= 1; side += 2) {
      const double x = cx + side * 40 * s, y = ground - 60 * s;
      line(cr, x, y + 20 * s, x, y, 2.5 * s, kOutline);
      Art flame{Look::Fire, Color::hex(0xF59A1E)};
      cairo_save(cr);
      // paintArt() is given a size and no position, so the origin is moved first. The 16 by 22 box
      // is centred on the lamp post, with its lower edge at the post's top.
      cairo_translate(cr, x - 8 * s, y - 22 * s);
      paintArt(cr, flame, 16 * s, 22 * s, t);
      cairo_restore(cr);
    }
  }
}

/// Bronze hands rising from the ground, gears at their wrists.
void bronzeHands(cairo_t* cr, int stage, int stages, double cx, double ground, double s, double t) {
  // With no stages at all the hands count as fully raised, which also avoids dividing by zero.
  const double rise = stages > 0 ? static_cast<double>(stage) / stages : 1;
  for (int side = -1; side <= 1; side += 2) {
    // The hands reach 20 units above the ground at the start and 100 at the end; stage 1 of 2
    // gives 60.
    const double x = cx + side * 34 * s, top = ground - (20 + 80 * rise) * s;
    roundedRect(cr, x - 10 * s, top, 20 * s, ground - top, 4 * s);
    fillStroke(cr, kBronze, 2 * s);
    // Fingers need more than two fifths of the rise. With three stages they are missing at stage
    // 1, 0.33, and present from stage 2, 0.67. Four of them at steps of 5.2 fill the width of the
    // palm.
    if (rise > 0.4) {
      for (int f = 0; f < 4; ++f) {
        roundedRect(cr, x - 10 * s + f * 5.2 * s, top - 16 * s, 4.5 * s, 18 * s, 2 * s);
        fillStroke(cr, kBronze.shade(0.1), 1.2 * s);
      }
    }
    // A gear at the wrist.
    cairo_save(cr);
    cairo_translate(cr, x, ground - 14 * s);
    // `side` makes the two gears turn against each other. A whole turn per cycle brings them back
    // to their starting angle for the loop.
    cairo_rotate(cr, t * kTau * side);
    for (int k = 0; k < 8; ++k) {
      // The turns add up: each pass rotates a further 45 degrees before placing its tooth at the
      // same local spot, 7 to 11 units from the centre.
      cairo_rotate(cr, kTau / 8);
      cairo_rectangle(cr, -2 * s, -11 * s, 4 * s, 4 * s);
    }
    // cairo stores path points already transformed, so the teeth keep their places after the
    // rotation is undone and can be filled outside it. The hub of radius 8 then covers their inner
    // ends.
    cairo_restore(cr);
    set(cr, Color::hex(0x8A6A2A));
    cairo_fill(cr);
    ellipse(cr, x, ground - 14 * s, 8 * s, 8 * s);
    fillStroke(cr, Color::hex(0xA07A30), 1.5 * s);
  }
  if (stage < stages) scaffold(cr, cx, ground, s, 60 * s, 110 * s);
}

/// A standing stone whose marks glow once it is awake.
void prophecy(cairo_t* cr, bool awake, double cx, double ground, double s, double t) {
  cairo_move_to(cr, cx - 26 * s, ground);
  cairo_curve_to(cr, cx - 30 * s, ground - 60 * s, cx - 18 * s, ground - 112 * s, cx + 2 * s, ground - 116 * s);
  cairo_curve_to(cr, cx + 22 * s, ground - 112 * s, cx + 30 * s, ground - 60 * s, cx + 26 * s, ground);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0x8A8AA0), 2 * s);
  // The glow pulses between 0.4 and 1, so the marks of a woken stone dim but never vanish. It also
  // scales the halo's strength below.
  const double glow = awake ? 0.7 + 0.3 * std::sin(t * kTau) : 0;
  const Color mark = awake ? Color::hex(0x9AD8FF).withAlpha(glow) : Color::hex(0x5A5A70);
  // Marks in rows: circles, strokes and a spiral, no letters.
  for (int r = 0; r < 4; ++r) {
    const double y = ground - 92 * s + r * 20 * s;
    ellipse(cr, cx - 9 * s, y, 4 * s, 4 * s);
    set(cr, mark);
    cairo_set_line_width(cr, 2.2 * s);
    cairo_stroke(cr);
    line(cr, cx + 2 * s, y - 5 * s, cx + 2 * s, y + 5 * s, 2.2 * s, mark);
    line(cr, cx + 8 * s, y - 5 * s, cx + 12 * s, y + 5 * s, 2.2 * s, mark);
  }
  if (awake) {
    // The halo fades to nothing exactly at the radius of the circle it fills, so no edge is
    // visible. It is painted last and tints the stone and the marks.
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, ground - 60 * s, 0, cx, ground - 60 * s, 60 * s);
    cairo_pattern_add_color_stop_rgba(p, 0, 0.6, 0.85, 1, 0.35 * glow);
    cairo_pattern_add_color_stop_rgba(p, 1, 0.6, 0.85, 1, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, ground - 60 * s, 60 * s, 0, kTau);
    cairo_fill(cr);
    // The context holds its own reference to the source pattern; this drops ours, and leaving it
    // out would leak one pattern per picture.
    cairo_pattern_destroy(p);
  }
}

void herbs(cairo_t* cr, bool picked, double cx, double ground, double s, double t) {
  // Picking leaves three short leaves of the seven and takes the flowers away.
  const int n = picked ? 3 : 7;
  for (int i = 0; i < n; ++i) {
    // The leaves fan around straight up in steps of 0.28 radians, with the middle one upright: up
    // to 0.84 to either side for seven leaves, 0.28 for three.
    const double a = -kPi / 2 + (i - (n - 1) / 2.0) * 0.28;
    const double len = (picked ? 12 : 26) * s;
    const double sway = std::sin(t * kTau + i) * 1.5 * s;
    cairo_save(cr);
    // The origin goes to the middle of the leaf, half its length out from the root. The lower ends
    // of the leaves therefore gather at one spot, 4 units above the ground.
    cairo_translate(cr, cx + std::cos(a) * len * 0.5 + sway, ground - 4 * s + std::sin(a) * len * 0.5);
    cairo_rotate(cr, a + kPi / 2);
    ellipse(cr, 0, 0, 4 * s, len * 0.55);
    cairo_restore(cr);
    fillStroke(cr, Color::hex(0x4CAF50).shade(i % 2 ? 0.1 : -0.05), 1.2 * s);
  }
  if (!picked)
    for (int i = 0; i < 3; ++i) dot(cr, cx - 8 * s + i * 8 * s, ground - 24 * s - (i % 2) * 4 * s, 2.6 * s, Color::hex(0xE8E0F8));
}

}  // namespace

// Puts a guard around creatureBody(), so the colour, line width and cap it leaves set don't leak
// into the caller's next shapes. The figure fills the box from the origin to (w, h); to place it
// elsewhere, translate first.
void creature(cairo_t* cr, std::string_view kind, const Color& color, double w, double h, double t) {
  cairo_save(cr);
  creatureBody(cr, kind, color, w, h, t);
  cairo_restore(cr);
}

// Pose 0 stands on deck, 1 adds the leader's hop, 2 plays the jump overboard, and other values
// show the men swimming. Distances are in picture units and don't scale: `w` gives the centre and
// nothing else, so a wider picture doesn't spread the crew.
void shipCrew(cairo_t* cr, int pose, double deck, double w, double /*h*/, double t) {
  // Each warrior a small copy of the map's Persian warrior: its 80 px picture stands on y 70.
  constexpr double kScale = 0.42, kPicture = 80, kFeet = 70;
  const Color red = Color::hex(0xB03A3A);
  const double cx = w / 2;
  // Where each stands on deck, clear of the mast.
  const double onDeck[] = {-34, -14, 36};
  // The water beside the hull, and where each comes up in it.
  const double waterline = deck + 28;
  // Same order as `onDeck`: the first two go over the left side and the third over the right.
  const double surfaced[] = {-62, -84, 66};
  auto warrior = [&](double x, double feet, double phase, double lift) {
    cairo_save(cr);
    // Moves the small picture so that its middle lands on `x` and its foot line on `feet` less the
    // lift. At a scale of 0.42 the feet lie 29.4 units below the shifted origin and the middle
    // 16.8 to its right.
    cairo_translate(cr, x - kPicture / 2 * kScale, feet - lift - kFeet * kScale);
    cairo_scale(cr, kScale, kScale);
    creatureBody(cr, "persianWarrior", red, kPicture, kPicture, phase);
    cairo_restore(cr);
  };
  auto swimmer = [&](double x, double bob, double rings) {
    for (int k = 0; k < 2; ++k) {
      // Two rings half a cycle apart, each widening from 6 to 16 units and fading to nothing, so
      // one is always under way when the other starts over.
      const double u = std::fmod(rings + k * 0.5, 1.0);
      ellipse(cr, x, waterline + 2, 6 + 10 * u, (6 + 10 * u) * 0.3);
      set(cr, Color::hex(0xFFFFFF, 0.8 * (1 - u)));
      cairo_set_line_width(cr, 1.4);
      cairo_stroke(cr);
    }
    head(cr, x, waterline - 2 + bob, 4.2, kSkin);
    dot(cr, x, waterline - 5.5 + bob, 3.2, Color::hex(0xF4EEDD));
  };
  for (int i = 0; i < 3; ++i) {
    // Shifting each man by 0.3 of a cycle keeps the three from moving in step; taking the
    // remainder brings the phase back below 1.
    const double x0 = cx + onDeck[i], phase = std::fmod(t + i * 0.3, 1.0);
    if (pose == 0 || pose == 1) {
      // The leader (the first) shakes his blade and hops as he shouts.
      warrior(x0, deck, phase, pose == 1 && i == 0 ? 4 * std::fabs(std::sin(kTau * t)) : 0);
    } else if (pose == 2) {
      // One after the other: a leap up and out over the rail, a fall into the water.
      const double u = std::clamp(t * 1.5 - i * 0.25, 0.0, 1.0), x1 = cx + surfaced[i];
      // A man's jump takes two thirds of the cycle and starts one sixth after the man before him:
      // the first runs from 0 to 0.67, the third from 0.33 to 1, so all are in the water at the
      // end. The first 85 percent is flight and the rest is surfacing.
      if (u < 0.85) {
        // Position moves evenly from deck to waterline, and half a sine lifts it by up to 30
        // units. Dividing by 0.85 brings that lift back to zero as the flight ends.
        warrior(x0 + (x1 - x0) * u, deck + (waterline - deck) * u, phase, 30 * std::sin(kPi * std::min(1.0, u / 0.85)));
      } else {
        swimmer(x1, 2 * (1 - (u - 0.85) / 0.15), (u - 0.85) / 0.15 * 0.5);
      }
    } else {
      swimmer(cx + surfaced[i], 1.5 * std::sin(kTau * (t + i * 0.3)), std::fmod(t + i * 0.3, 1.0));
    }
  }
}

// Two animations share one water line at 80 percent of the height: a fin passing by, or a full
// leap. Both are timed by passing ring() and splash() a phase stretched over part of the cycle.
void waterFish(cairo_t* cr, bool leaping, double w, double h, double t) {
  const double s = std::min(w / 64, h / 48);
  const double surface = h * 0.8, cx = w / 2;
  // A ring on the water spreading from (x, surface) and fading as it goes; `u` from 0 to 1.
  auto ring = [&](double x, double u) {
    // Phases outside 0 to 1 draw nothing, so callers can pass a plain scaled time and let this
    // test decide when the ring exists. The same rule holds in splash().
    if (u <= 0 || u >= 1) return;
    const double r = (3 + 22 * u) * s;
    ellipse(cr, x, surface, r, r * 0.32);
    set(cr, Color::hex(0xFFFFFF, 0.85 * (1 - u)));
    cairo_set_line_width(cr, 1.8 * s * (1 - 0.4 * u));
    cairo_stroke(cr);
  };
  // Drops thrown up from (x, surface), rising and falling back; `u` from 0 to 1.
  auto splash = [&](double x, double u) {
    if (u <= 0 || u >= 1) return;
    for (int i = 0; i < 5; ++i) {
      const double spread = (i - 2) * 3.2 * s * u;
      // Half a sine takes the drops up and back to the surface. Odd drops go 12 units high and
      // even ones 9, while the sideways spread grows steadily.
      const double lift = (9 + 3 * (i % 2)) * s * std::sin(kPi * u);
      dot(cr, x + spread, surface - lift, 1.4 * s, Color::hex(0xDDEFFA, 0.95));
    }
  };
  if (!leaping) {
    // A fin that dips under, two rings one after the other, then still water until the fish
    // turns again.
    if (t < 0.2) {
      // The fin shrinks from 6 units to nothing over the first fifth of the cycle, which looks
      // like sinking.
      const double fin = 6 * s * (1 - t / 0.2);
      polygon(cr, {{cx - 4 * s, surface}, {cx + 1 * s, surface - fin}, {cx + 4 * s, surface}});
      fillStroke(cr, Color::hex(0x6A8094), 1.1 * s);
    }
    // The first ring is already a little open at the start and ends at 0.4; the second lives from
    // 0.2 to 0.65. From there to the end the water is still, so repeats have a pause between them.
    ring(cx, (t + 0.05) / 0.45);
    ring(cx, (t - 0.2) / 0.45);
    return;
  }
  const double from = cx - 20 * s, to = cx + 20 * s;
  // The leap's timetable: the ring and splash at the take-off begin at 0, the ring at the landing
  // at 0.55 and its splash at 0.6, ending at 0.9. The fish itself travels from 0.05 to 0.75.
  ring(from, t / 0.6);
  splash(from, t / 0.3);
  ring(to, (t - 0.55) / 0.45);
  splash(to, (t - 0.6) / 0.3);
  // The fish along its arc, turned along its path, seen only above the water.
  const double u = std::clamp((t - 0.05) / 0.7, 0.0, 1.0);
  // The arc starts and ends 3 units under the surface and peaks 23 above it, half way along the 40
  // units between take-off and landing.
  const double x = from + (to - from) * u, y = surface + 3 * s - 26 * s * std::sin(kPi * u);
  // The slope of the arc, from the change of `y` and `x` with `u`. It tilts the nose up by about
  // 64 degrees at the start, lies level at the top and points down by as much at the end. A change
  // to the arc's height must be made here as well.
  const double angle = std::atan2(-26 * s * kPi * std::cos(kPi * u), to - from);
  cairo_save(cr);
  // Cuts off whatever part of the fish is below the water line. The rectangle has to be set before
  // the origin moves and turns with the fish.
  cairo_rectangle(cr, 0, 0, w, surface);
  cairo_clip(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  // From here on coordinates are the fish's own: the origin is its middle and the nose points
  // towards positive x, so the tail comes at negative x.
  polygon(cr, {{-6 * s, 0}, {-12 * s, -4 * s}, {-11 * s, 0}, {-12 * s, 4 * s}});
  fillStroke(cr, Color::hex(0x6A8094), 1.1 * s);
  ellipse(cr, 0, 0, 8 * s, 3.2 * s);
  fillStroke(cr, Color::hex(0xC4D0D8), 1.1 * s);
  ellipse(cr, 0, -1.3 * s, 6.5 * s, 1.5 * s);
  set(cr, Color::hex(0x6A8094));
  cairo_fill(cr);
  dot(cr, 5 * s, -0.6 * s, 0.9 * s, kOutline);
  cairo_restore(cr);
}

// Turns a building stage into the terms its painters need and picks one by kind. `stage` counts
// from 0 up to `stages`. A kind with no branch is drawn as the plain stone temple, passed as
// unfinished so it never gets vines, colour or stars.
void bigItem(cairo_t* cr, std::string_view kind, int stage, int stages, double w, double h, double t) {
  cairo_save(cr);
  // The painters below are laid out for a 160 by 160 picture, with the ground at y 146.
  const double s = std::min(w, h) / 160;
  const double cx = w / 2, ground = h - 14 * s;
  const bool finished = stage >= stages;
  // With no stages the part is 1, and `finished` is true for any stage from 0 up, so a thing that
  // isn't built in steps shows complete.
  const double part = stages > 0 ? static_cast<double>(stage) / stages : 1;
  shadow(cr, cx, ground, 62 * s, 11 * s);
  // The order of these tests counts, as names can match more than one. "persianHouse" must be kept
  // from the palace branch to reach the houses, and a name with "Depot" is taken as a store before
  // "House" is looked at.
  if (kind == "zeus" || kind == "angryZeus" || kind == "poseidon" || kind == "thor" || kind == "hermes" || kind == "aphrodite") {
    // At stage 0 the poles stand behind the plinth, which is painted next. Once the figure has
    // begun, the same poles are painted after it and stand in front.
    if (stage == 0) scaffold(cr, cx, ground - 30 * s, s, 90 * s, 70 * s);
    statue(cr, kind, std::max(0.0, part), finished, cx, ground, s, t);
    if (!finished && stage > 0) scaffold(cr, cx, ground - 30 * s, s, 90 * s, 70 * s);
  } else if (kind == "dionysus") {
    wineTemple(cr, part, finished, cx, ground, s, t);
  } else if (has(kind, "persian") && !has(kind, "House")) {
    palace(cr, kind, part, finished, cx, ground, s, t);
  } else if (kind == "hyperRushmore") {
    carvedRock(cr, part, finished, cx, ground, s);
  } else if (has(kind, "Depot") || kind == "granary") {
    store(cr, kind, stage, stages, cx, ground, s, t);
  } else if (has(kind, "House")) {
    // A house has no stages in between, so it receives only whether the last one is reached.
    house(cr, kind, finished, cx, ground, s);
  } else if (kind == "entrance") {
    cliffGate(cr, stage, stages, cx, ground, s, t);
  } else if (kind == "mechHands") {
    bronzeHands(cr, stage, stages, cx, ground, s, t);
  } else if (kind == "prophecyStone") {
    prophecy(cr, finished, cx, ground, s, t);
  } else if (kind == "herbs") {
    // For this plant the finished stage means it has been picked. Doubling the scale makes the
    // small herb fill more of its picture.
    herbs(cr, finished, cx, ground, s * 2, t);
  } else {
    // A shrine of white stone.
    wineTemple(cr, part, false, cx, ground, s, t);
  }
  cairo_restore(cr);
}

// Draws the camp in one go, or with `roofOnly` just the front tent on an otherwise empty picture.
// Both use the same box and the same place for that tent, so the second picture can be laid over
// figures standing in the first and cover them exactly where the tent is.
void camp(cairo_t* cr, double w, double h, double t, bool roofOnly) {
  cairo_save(cr);
  const double s = std::min(w / 150, h / 130);
  const double cx = w / 2, ground = h - 14 * s;
  const Color canvas = Color::hex(0xE8DCC0), stripe = Color::hex(0xC0402A);
  auto tent = [&](double x, double base, double size) {
    // `size` scales the tent's shape, while outlines and poles keep the camp's own thickness.
    const double k = s * size;
    polygon(cr, {{x - 36 * k, base}, {x, base - 46 * k}, {x + 36 * k, base}});
    fillStroke(cr, canvas, 2 * s);
    polygon(cr, {{x - 12 * k, base}, {x, base - 30 * k}, {x + 12 * k, base}});
    fillStroke(cr, Color::hex(0x5A3A2A), 1.5 * s);
    line(cr, x, base - 46 * k, x, base - 54 * k, 2 * s, kWood);
    for (int side = -1; side <= 1; side += 2)
      line(cr, x + side * 20 * k, base - 20 * k, x + side * 30 * k, base - 8 * k, 2 * s, stripe);
  };
  if (!roofOnly) {
    shadow(cr, cx, ground, 66 * s, 12 * s);
    // The back tents, the banner, the fire pit's stones and a log seat.
    tent(cx - 34 * s, ground - 30 * s, 0.9);
    // The farther tents stand higher in the picture and are smaller, which gives the depth. They
    // overlap in this order, left one first.
    tent(cx + 30 * s, ground - 34 * s, 0.8);
    line(cr, cx + 58 * s, ground - 8 * s, cx + 58 * s, ground - 96 * s, 3 * s, kWood);
    const double wave = std::sin(t * kTau) * 3 * s;
    cairo_move_to(cr, cx + 58 * s, ground - 96 * s);
    // The edge at the pole is fixed and the free edge moves with `wave`. The inner control points
    // take opposite signs, so a ripple runs through the cloth.
    cairo_curve_to(cr, cx + 68 * s, ground - 98 * s + wave, cx + 74 * s, ground - 92 * s - wave, cx + 82 * s, ground - 94 * s + wave);
    cairo_line_to(cr, cx + 82 * s, ground - 78 * s + wave);
    cairo_curve_to(cr, cx + 74 * s, ground - 76 * s - wave, cx + 68 * s, ground - 82 * s + wave, cx + 58 * s, ground - 80 * s);
    cairo_close_path(cr);
    fillStroke(cr, stripe, 1.5 * s);
    // Seven stones lie on a circle flattened to 12 by 5 units, as seen from the side. No flame is
    // painted here.
    for (int i = 0; i < 7; ++i) {
      const double a = i * kTau / 7;
      ellipse(cr, cx + 44 * s + std::cos(a) * 12 * s, ground - 12 * s + std::sin(a) * 5 * s, 3.5 * s, 2.5 * s);
      fillStroke(cr, Color::hex(0x9A958E), 1 * s);
    }
    roundedRect(cr, cx - 70 * s, ground - 14 * s, 34 * s, 9 * s, 4 * s);
    fillStroke(cr, kWood, 1.5 * s);
  }
  // The front tent: the heroes in the camp stand behind it.
  tent(cx - 4 * s, ground - 2 * s, 1.05);
  cairo_restore(cr);
}

// Sizes here are plain picture units, without a scale: a longer picture gets more planks, not
// larger ones. The bridge runs left to right, centred on half the height.
void bridge(cairo_t* cr, const Color& wood, bool broken, double w, double h) {
  cairo_save(cr);
  const double cy = h / 2;
  const double half = w / 2 - 8;
  // Posts standing in the water at both banks and in the middle.
  for (const double x : {w / 2 - half + 10, w / 2, w / 2 + half - 10}) {
    // Two posts at each place, painted before the planks so that the deck hides most of the far
    // one while the near one sticks out below.
    for (int side = -1; side <= 1; side += 2) {
      roundedRect(cr, x - 3, cy + side * 15 - 2, 6, 20, 2);
      fillStroke(cr, wood.shade(-0.35), 1.2);
    }
  }
  // One plank every 9 units, rounded down. A picture 160 wide has a deck of 144 and so 16 planks,
  // each 8 wide with a gap of 1.
  const int planks = static_cast<int>(2 * half / 9);
  for (int i = 0; i < planks; ++i) {
    // A broken bridge loses every third plank and the whole middle third. Of 16 planks, numbers 0,
    // 2, 3, 5, 11, 12, 14 and 15 remain; odd ones among them sit 2 units lower.
    if (broken && (i % 3 == 1 || (i > planks / 3 && i < planks * 2 / 3))) continue;
    const double x = w / 2 - half + i * 9;
    roundedRect(cr, x, cy - 14 + (broken ? (i % 2) * 2 : 0), 8, 28, 1.5);
    fillStroke(cr, wood.shade(i % 2 ? 0.08 : 0), 1.2);
  }
  // The rails would span the hole, so a broken bridge has none.
  if (!broken) {
    for (int side = -1; side <= 1; side += 2) line(cr, w / 2 - half, cy + side * 15, w / 2 + half, cy + side * 15, 3, wood.shade(-0.3));
  }
  cairo_restore(cr);
}

// Laid out for a 64 by 96 picture. Kinds that end in an early return must restore the context
// themselves. An unknown kind becomes a leafy tree, and once felled, the kind matters only for the
// bark and the cut's colour.
void tree(cairo_t* cr, std::string_view kind, bool felled, double w, double h, double t) {
  cairo_save(cr);
  const double s = std::min(w / 64, h / 96);
  const double cx = w / 2, ground = h - 6 * s;
  const double sway = std::sin(t * kTau) * 1.5 * s;
  shadow(cr, cx, ground, 18 * s, 5 * s);
  const bool ash = kind == "ash" || kind == "pineAsh";
  const Color bark = ash ? Color::hex(0x3A2E2A) : Color::hex(0x7A4E2A);
  if (felled) {
    // The stump and a log beside it.
    roundedRect(cr, cx - 7 * s, ground - 10 * s, 14 * s, 10 * s, 2 * s);
    fillStroke(cr, bark, 1.6 * s);
    ellipse(cr, cx, ground - 10 * s, 7 * s, 2.5 * s);
    fillStroke(cr, ash ? Color::hex(0x5A4A44) : Color::hex(0xD8B07A), 1.2 * s);
    roundedRect(cr, cx + 6 * s, ground - 7 * s, 22 * s, 7 * s, 3.5 * s);
    fillStroke(cr, bark, 1.4 * s);
    cairo_restore(cr);
    return;
  }
  if (kind == "palm") {
    cairo_move_to(cr, cx - 3 * s, ground);
    // The trunk's foot is fixed and its top takes the sway. The fronds start from the same swaying
    // point and so stay on the trunk.
    cairo_curve_to(cr, cx, ground - 30 * s, cx + 6 * s, ground - 50 * s, cx + 4 * s + sway, ground - 70 * s);
    set(cr, kOutline);
    cairo_set_line_width(cr, 7 * s);
    cairo_stroke_preserve(cr);
    set(cr, Color::hex(0x9A6A3A));
    cairo_set_line_width(cr, 4.5 * s);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
      // Six fronds from pointing left over the top to pointing right, 36 degrees apart. The tips
      // add 8 units downwards, so the outermost end below the crown while the upper ones arch
      // above it.
      const double ang = kPi + i * kPi / 5;
      cairo_move_to(cr, cx + 4 * s + sway, ground - 70 * s);
      cairo_curve_to(cr, cx + 4 * s + sway + std::cos(ang) * 12 * s, ground - 80 * s + std::sin(ang) * 12 * s,
                     cx + 4 * s + sway + std::cos(ang) * 24 * s, ground - 70 * s + std::sin(ang) * 16 * s,
                     cx + 4 * s + sway + std::cos(ang) * 28 * s, ground - 62 * s + std::sin(ang) * 20 * s);
      set(cr, kOutline);
      cairo_set_line_width(cr, 6 * s);
      cairo_stroke_preserve(cr);
      set(cr, Color::hex(0x5A9A3A));
      cairo_set_line_width(cr, 3.5 * s);
      cairo_stroke(cr);
    }
    cairo_restore(cr);
    return;
  }
  if (ash) {
    // A dead tree: bare forked branches, burnt black.
    limb(cr, cx, ground, cx + sway * 0.3, ground - 56 * s, 6 * s, bark);
    // The limbs branch off the trunk's line, and the last one off the left branch, so those start
    // points must move with what they grow from.
    limb(cr, cx, ground - 30 * s, cx - 16 * s, ground - 52 * s, 3.5 * s, bark);
    limb(cr, cx, ground - 40 * s, cx + 14 * s, ground - 64 * s, 3 * s, bark);
    limb(cr, cx - 10 * s, ground - 44 * s, cx - 20 * s, ground - 48 * s, 2 * s, bark);
    for (int i = 0; i < 3; ++i) dot(cr, cx - 8 * s + i * 8 * s, ground - 30 * s - i * 9 * s, 1.4 * s, Color::hex(0xF07020, 0.8));
    cairo_restore(cr);
    return;
  }
  cairo_rectangle(cr, cx - 4 * s, ground - 30 * s, 8 * s, 30 * s);
  fillStroke(cr, bark, 1.8 * s);
  if (kind == "pine" || kind == "snowPine" || kind == "cedar") {
    const Color needles = kind == "cedar" ? Color::hex(0x4A6A3A) : Color::hex(0x2F5A32);
    for (int i = 0; i < 3; ++i) {
      // Tiers go from the bottom up, 20 units apart, each painted over the tip of the one below.
      // Half widths shrink 26, 20, 14 for pines and 30, 22, 14 for the cedar.
      const double y = ground - 22 * s - i * 20 * s;
      const double half = (kind == "cedar" ? 30 - i * 8 : 26 - i * 6) * s;
      // A tier's tip is shifted as far as the next tier's base, which makes the tree bend as a
      // whole. The lowest base has no shift, so it stays on the trunk.
      polygon(cr, {{cx - half + sway * i * 0.5, y}, {cx + sway * (i + 1) * 0.5, y - (kind == "cedar" ? 18 : 30) * s}, {cx + half + sway * i * 0.5, y}});
      fillStroke(cr, needles.shade(i * 0.08), 1.8 * s);
      if (kind == "snowPine") {
        // The snow shares the tier's tip and ends 16 units up. There the tier is still 0.47 of its
        // half width wide, so the 0.45 used here just keeps the snow inside.
        polygon(cr, {{cx - half * 0.45 + sway * i * 0.5, y - 16 * s}, {cx + sway * (i + 1) * 0.5, y - 30 * s}, {cx + half * 0.45 + sway * i * 0.5, y - 16 * s}});
        set(cr, Color::hex(0xF4F8FF));
        cairo_fill(cr);
      }
    }
    cairo_restore(cr);
    return;
  }
  for (int i = 0; i < 4; ++i) {
    // Two upper and two lower clumps, 8 units to either side and 12 apart in height. They are
    // painted from the top down and get lighter on the way.
    const double ox = (i % 2 ? 8 : -8) * s, oy = (i / 2) * 12 * s;
    ellipse(cr, cx + ox + sway, ground - 58 * s + oy, 16 * s, 14 * s);
    fillStroke(cr, Color::hex(0x4A8A3A).shade(0.08 * i), 1.8 * s);
  }
  cairo_restore(cr);
}

// Finds the god inside a longer name, such as an altar's, with the capital letter required. Names
// with none of the three get the flame shape. `r` is about half the sign's height, so `u` makes
// the shapes 20 units tall at most places.
void godSign(cairo_t* cr, std::string_view god, double cx, double cy, double r) {
  cairo_save(cr);
  const double u = r / 10;
  if (has(god, "Zeus")) {
    polygon(cr, {{cx + 2 * u, cy - 10 * u}, {cx - 5 * u, cy + 1 * u}, {cx, cy + 1 * u}, {cx - 3 * u, cy + 10 * u},
                 {cx + 6 * u, cy - 3 * u}, {cx + 1 * u, cy - 3 * u}, {cx + 5 * u, cy - 10 * u}});
    // The outline never gets thinner than 1 unit: at a radius of 6, `u` is 0.6 and 1.2 times that
    // would be 0.72. Small signs stay readable that way.
    fillStroke(cr, Color::hex(0xFFE04A), std::max(1.0, 1.2 * u));
  } else if (has(god, "Aphrodite")) {
    cairo_move_to(cr, cx, cy + 8 * u);
    cairo_curve_to(cr, cx - 12 * u, cy - 1 * u, cx - 6 * u, cy - 11 * u, cx, cy - 4 * u);
    cairo_curve_to(cr, cx + 6 * u, cy - 11 * u, cx + 12 * u, cy - 1 * u, cx, cy + 8 * u);
    fillStroke(cr, Color::hex(0xF06A9A), std::max(1.0, 1.2 * u));
  } else if (has(god, "Hermes")) {
    // A winged sandal.
    cairo_move_to(cr, cx - 8 * u, cy + 6 * u);
    cairo_line_to(cr, cx + 8 * u, cy + 6 * u);
    cairo_curve_to(cr, cx + 8 * u, cy + 1 * u, cx + 2 * u, cy + 1 * u, cx - 2 * u, cy - 4 * u);
    cairo_line_to(cr, cx - 8 * u, cy - 4 * u);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xC8902A), std::max(1.0, 1.1 * u));
    // Three feathers, each 2 units lower at the root and 3 lower at the tip than the one before,
    // so they spread behind the heel.
    for (int i = 0; i < 3; ++i) {
      polygon(cr, {{cx - 8 * u, cy - 2 * u + i * 2 * u}, {cx - 14 * u, cy - 9 * u + i * 3 * u}, {cx - 9 * u, cy - 1 * u + i * 2 * u}});
      fillStroke(cr, Color::hex(0xFFFFFF), std::max(0.8, 0.8 * u));
    }
  } else {
    cairo_move_to(cr, cx - 5 * u, cy + 8 * u);
    cairo_curve_to(cr, cx - 9 * u, cy - 2 * u, cx - 1 * u, cy - 4 * u, cx, cy - 10 * u);
    cairo_curve_to(cr, cx + 1 * u, cy - 4 * u, cx + 9 * u, cy - 2 * u, cx + 5 * u, cy + 8 * u);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xF59A1E), std::max(1.0, 1.1 * u));
  }
  cairo_restore(cr);
}

// Answers false and paints nothing for a name it doesn't know, which leaves the caller free to
// draw something else. The context is restored in both cases.
bool workIcon(cairo_t* cr, std::string_view name, double w, double h) {
  const double s = std::min(w, h) / 32;
  const double cx = w / 2, cy = h / 2;
  cairo_save(cr);
  bool known = true;
  if (name == "axe") {
    limb(cr, cx - 8 * s, cy + 11 * s, cx + 6 * s, cy - 9 * s, 2.6 * s, Color::hex(0x9A6A3A));
    polygon(cr, {{cx + 2 * s, cy - 12 * s}, {cx + 12 * s, cy - 8 * s}, {cx + 10 * s, cy + 1 * s}, {cx + 4 * s, cy - 5 * s}});
    fillStroke(cr, Color::hex(0xC8CCD0), 1.4 * s);
  } else if (name == "build") {
    limb(cr, cx - 9 * s, cy + 11 * s, cx + 4 * s, cy - 4 * s, 2.6 * s, Color::hex(0x9A6A3A));
    cairo_save(cr);
    cairo_translate(cr, cx + 4 * s, cy - 4 * s);
    cairo_rotate(cr, -kPi / 4);
    roundedRect(cr, -9 * s, -5 * s, 18 * s, 9 * s, 2 * s);
    // The hammer's head is already on the path with its quarter-right-angle tilt of 45 degrees, so
    // the rotation can be undone before it is painted.
    cairo_restore(cr);
    fillStroke(cr, Color::hex(0x8A929A), 1.4 * s);
  } else if (name == "kiss") {
    cairo_move_to(cr, cx, cy + 10 * s);
    cairo_curve_to(cr, cx - 15 * s, cy - 1 * s, cx - 7 * s, cy - 14 * s, cx, cy - 5 * s);
    cairo_curve_to(cr, cx + 7 * s, cy - 14 * s, cx + 15 * s, cy - 1 * s, cx, cy + 10 * s);
    fillStroke(cr, Color::hex(0xE83A6A), 1.6 * s);
  } else if (name == "pray") {
    // A halo: a flat ring that is stroked and not filled, above the joined hands.
    ellipse(cr, cx, cy - 6 * s, 11 * s, 3.5 * s);
    set(cr, Color::hex(0xFFE04A));
    cairo_set_line_width(cr, 2.4 * s);
    cairo_stroke(cr);
    polygon(cr, {{cx - 6 * s, cy + 12 * s}, {cx - 2 * s, cy - 1 * s}, {cx, cy - 3 * s}, {cx + 2 * s, cy - 1 * s}, {cx + 6 * s, cy + 12 * s}});
    fillStroke(cr, kSkin, 1.4 * s);
  } else if (name == "production") {
    // A cogwheel with a sheaf in its middle: the buildings' production.
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    for (int k = 0; k < 8; ++k) {
      cairo_rotate(cr, kTau / 8);
      // Teeth reach from 8 to 14 units out. The disc of radius 10 painted afterwards covers their
      // roots, so no seam shows.
      cairo_rectangle(cr, -2.6 * s, -14 * s, 5.2 * s, 6 * s);
    }
    cairo_restore(cr);
    set(cr, Color::hex(0x6A8A3A));
    cairo_fill(cr);
    ellipse(cr, cx, cy, 10 * s, 10 * s);
    fillStroke(cr, Color::hex(0x8AB04A), 1.5 * s);
    for (int i = -1; i <= 1; ++i) line(cr, cx, cy + 6 * s, cx + i * 4 * s, cy - 5 * s, 1.6 * s, Color::hex(0xF2D060));
  } else {
    known = false;
  }
  cairo_restore(cr);
  return known;
}

void taskIcon(cairo_t* cr, std::string_view name, double w, double h) {
  cairo_save(cr);
  // Leaves 1.5 units around the disc, more than the 0.8 by which the rim's stroke goes past the
  // radius, so the picture's edge doesn't cut it.
  const double r = std::min(w, h) / 2 - 1.5;
  const double cx = w / 2, cy = h / 2;
  // A light disc with a rim: any subject reads on the brown panel.
  ellipse(cr, cx, cy, r, r);
  // The inner circle lies up and to the left of the centre, which places the light spot there and
  // makes the disc look slightly domed.
  cairo_pattern_t* p = cairo_pattern_create_radial(cx - r / 3, cy - r / 3, r / 6, cx, cy, r);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.99, 0.96, 0.88);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.86, 0.78, 0.62);
  cairo_set_source(cr, p);
  // Keeps the disc's path for the rim, which is stroked from it below. The pattern is released in
  // between, as the context no longer depends on our reference.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  set(cr, Color::hex(0x5A3A1A));
  cairo_set_line_width(cr, 1.6);
  cairo_stroke(cr);
  // The subject, a little larger than the disc allows at its top, as a map picture seen closer.
  auto inBox = [&](double bw, double bh, double zoom, double dy, auto&& paint) {
    // Fits a subject's own box into the icon, multiplied by `zoom`, and centres it; `dy` shifts it
    // by a share of the icon's height. An 80 by 80 creature at 1.05 in a 64 by 64 icon gets a
    // scale of 0.84. Nothing clips it to the disc, so it may overlap the rim.
    const double k = zoom * std::min(w / bw, h / bh);
    cairo_save(cr);
    cairo_translate(cr, cx - bw * k / 2, cy - bh * k / 2 + dy * h);
    cairo_scale(cr, k, k);
    paint(bw, bh);
    cairo_restore(cr);
  };
  const std::string n(name);
  static const char* const creatures[] = {"cyclops", "elephant", "hydra", "persianWarrior", "greekWarrior", "lion", "centaur",
                                          "dragon", "cerberus", "octopus", "griffin", "phoenix", "colossus"};
  static const std::pair<const char*, uint32_t> colours[] = {
      {"cyclops", 0x8AAA6A}, {"elephant", 0x9A9A9A}, {"hydra", 0x3A8A4A}, {"persianWarrior", 0xB03A3A},
      {"greekWarrior", 0x3A6AB0}, {"lion", 0xD9A441}, {"centaur", 0xB07A4A}, {"dragon", 0xC03A20},
      {"cerberus", 0x4A3030}, {"octopus", 0xB04A8A}, {"griffin", 0xD9A441}, {"phoenix", 0xF07020}, {"colossus", 0xB08A40}};
  bool done = false;
  for (const char* c : creatures)
    if (n == c) {
      // A spare colour for a creature listed above without an entry in `colours`. A new creature
      // needs a line in both tables to show in its own colour.
      Color col = Color::hex(0x7A6A5A);
      for (const auto& [k, v] : colours)
        if (n == k) col = Color::hex(v);
      // Icons are stills taken at a quarter of the cycle, where the sine is at its peak and limbs,
      // wings and weapons are at the end of their swing.
      inBox(80, 80, 1.05, -0.02, [&](double bw, double bh) { creature(cr, n, col, bw, bh, 0.25); });
      done = true;
    }
  if (done) {
  } else if (n == "altar") {
    inBox(100, 120, 1.0, 0.0, [&](double bw, double bh) { paintArt(cr, Art{Look::Altar, Color::hex(0x6A8AD0)}, bw, bh, 0.25); });
  } else if (n == "zeus" || n == "poseidon" || n == "thor" || n == "dionysus" || n == "mechHands" || n == "prophecyStone") {
    const std::string kind = n;
    // Passing the same number for stage and stages asks for the finished look; the number itself
    // doesn't matter to these kinds.
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) { bigItem(cr, kind, 3, 3, bw, bh, 0.25); });
  } else if (n == "rushmore") {
    inBox(160, 160, 1.05, 0.02, [&](double bw, double bh) { bigItem(cr, "hyperRushmore", 3, 3, bw, bh, 0.25); });
  } else if (n == "palace") {
    // This name contains "persian" but is neither the ornamented building nor the arch, so
    // palace() gives it pink domes and no towers.
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) { bigItem(cr, "persianPinkPalace", 3, 3, bw, bh, 0.25); });
  } else if (n == "foodDepots") {
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) { bigItem(cr, "granary", 2, 2, bw, bh, 0.25); });
  } else if (n == "dragonGate") {
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) {
      bigItem(cr, "entrance", 2, 2, bw, bh, 0.25);
      cairo_save(cr);
      // The dragon gets two fifths of the box, and three tenths on each side centre it above the
      // gate. It is painted last and so sits in front of the cliff.
      cairo_translate(cr, bw * 0.3, bh * 0.02);
      creature(cr, "dragon", Color::hex(0xC03A20), bw * 0.4, bh * 0.4, 0.25);
      cairo_restore(cr);
    });
  } else if (n == "goldenPalm" || n == "datePalm") {
    const Color fruit = n == "goldenPalm" ? Color::hex(0xF2C230) : Color::hex(0x8A4A1E);
    inBox(64, 96, 1.0, 0.0, [&](double bw, double bh) {
      tree(cr, "palm", false, bw, bh, 0.25);
      const double s = std::min(bw / 64, bh / 96);
      // Four fruits 5 units apart hang 6 units under the crown, which tree() puts 4 right of the
      // middle and 70 above the ground. These numbers repeat that layout and must follow it.
      for (int i = 0; i < 4; ++i) dot(cr, bw / 2 + (i - 1.5) * 5 * s + 4 * s, bh - 6 * s - 64 * s + (i % 2) * 3 * s, 3.4 * s, fruit);
    });
  } else if (n == "city" || n == "village") {
    const bool city = n == "city";
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) {
      const double s = bw / 160;
      if (city) {
        // The houses are painted directly, since bigItem() would add a box and a shadow for each.
        // Here the two numbers are the middle and the ground line. The temple follows in front,
        // lower in the picture.
        house(cr, "greekHouse", true, 50 * s, 110 * s, 0.7 * s);
        house(cr, "greekHouse", true, 110 * s, 112 * s, 0.7 * s);
        wineTemple(cr, 1, false, 80 * s, 150 * s, 0.55 * s, 0.25);
      } else {
        house(cr, "greekHouse", true, 52 * s, 140 * s, 0.8 * s);
        house(cr, "persianHouse", true, 112 * s, 136 * s, 0.7 * s);
        // Unlike the houses, the tree takes a box that starts at the origin, so it stands at 30
        // units from the left edge, not at 60.
        tree(cr, "leafy", false, 60 * s, 90 * s, 0.25);
      }
    });
  } else if (n == "acropolis") {
    inBox(160, 160, 1.0, 0.0, [&](double bw, double bh) {
      const double s = bw / 160;
      cairo_move_to(cr, 10 * s, 150 * s);
      cairo_curve_to(cr, 30 * s, 100 * s, 60 * s, 92 * s, 80 * s, 92 * s);
      cairo_curve_to(cr, 100 * s, 92 * s, 130 * s, 100 * s, 150 * s, 150 * s);
      cairo_close_path(cr);
      fillStroke(cr, Color::hex(0xA09888), 2 * s);
      // The temple's ground line lies 8 units below the hill's top at 92, which sets its base into
      // the slope instead of balancing it on the curve.
      wineTemple(cr, 1, false, 80 * s, 100 * s, 0.7 * s, 0.25);
    });
  } else if (n == "raft" || n == "charonBoat") {
    const bool raft = n == "raft";
    inBox(128, 96, 1.1, 0.0, [&](double bw, double bh) {
      const double s = bw / 128;
      // The water is painted first, blue for the raft and dark for the boat, and the hulls cover
      // its middle.
      ellipse(cr, 64 * s, 70 * s, 58 * s, 14 * s);
      set(cr, raft ? Color::hex(0x4F9AD0) : Color::hex(0x3A3A5A));
      cairo_fill(cr);
      if (raft) {
        for (int i = 0; i < 6; ++i) {
          roundedRect(cr, 26 * s + i * 13 * s, 56 * s, 12 * s, 18 * s, 5 * s);
          fillStroke(cr, kWood.shade(i % 2 ? 0.1 : 0), 1.5 * s);
        }
        line(cr, 64 * s, 60 * s, 64 * s, 16 * s, 3 * s, kWood);
        // The sail is set 2 units right of the mast's line, so the mast stays visible along its
        // edge.
        polygon(cr, {{66 * s, 18 * s}, {96 * s, 34 * s}, {66 * s, 50 * s}});
        fillStroke(cr, Color::hex(0xF4EEDD), 1.5 * s);
      } else {
        polygon(cr, {{16 * s, 56 * s}, {112 * s, 56 * s}, {100 * s, 72 * s}, {28 * s, 72 * s}});
        fillStroke(cr, Color::hex(0x3A2A2A), 1.5 * s);
        // The ferryman: a hooded figure with a pole and a lamp.
        polygon(cr, {{50 * s, 56 * s}, {58 * s, 22 * s}, {66 * s, 56 * s}});
        fillStroke(cr, Color::hex(0x4A4050), 1.5 * s);
        line(cr, 70 * s, 72 * s, 84 * s, 14 * s, 2.5 * s, kWood);
        dot(cr, 94 * s, 40 * s, 5 * s, Color::hex(0x9AF0C0));
      }
    });
  } else if (n == "furtherPath") {
    inBox(48, 64, 1.0, 0.0, [&](double bw, double bh) { paintArt(cr, Art{Look::Sign, Color::hex(0xB07A3A)}, bw, bh, 0.25); });
  } else if (n == "firePillars") {
    inBox(128, 128, 1.0, 0.0, [&](double bw, double bh) {
      const double s = bw / 128;
      for (int i = 0; i < 2; ++i) {
        const double x = (40 + i * 48) * s;
        cairo_rectangle(cr, x - 9 * s, 70 * s, 18 * s, 50 * s);
        fillStroke(cr, Color::hex(0x8A7A6A), 1.8 * s);
        cairo_save(cr);
        // The flame's box is centred on the pillar and ends at 74 units, 4 below the pillar's top
        // at 70, so the fire seems to rise out of it.
        cairo_translate(cr, x - 16 * s, 18 * s);
        paintArt(cr, Art{Look::Fire, Color::hex(0xF59A1E)}, 32 * s, 56 * s, 0.25);
        cairo_restore(cr);
      }
    });
  } else if (n == "nereid" || n == "zevuz") {
    const Color c = n == "zevuz" ? Color::hex(0xE8E0F0) : Color::hex(0x4FA3D9);
    // Both subjects use the same figure and differ by colour and by the pose named here.
    inBox(48, 64, 1.05, 0.0, [&](double bw, double bh) { paintArt(cr, Art{Look::Figure, c, n == "zevuz" ? "pray" : "stay", 5}, bw, bh, 0.25); });
  } else {
    // A name without a branch still gets a sign, at seven tenths of the disc's radius, so an icon
    // is never left as a bare disc.
    godSign(cr, "", cx, cy, r * 0.7);
  }
  cairo_restore(cr);
}

}  // namespace orv::tools::content::itemArt
