/*
 * Paints one frame of a procedural picture into a cairo context: paintArt looks at the Art's look
 * and hands the context, the box size w by h and the position t in the animation to one painter.
 * Painters turn t into motion either through sines of whole turns and wrapped phases, which let a
 * sequence loop, or through fades that run once from 0 to 1. What they share is the context
 * itself, so colour, pen and transform set by one step carry over to the next until paintArt's
 * restore. Some painters build on others: the merchant on the figure, the mine on the rocks, the
 * burning ship on the fire, and the scene on paintArt again for its landmark. Positions that look
 * random come from scatter, so a detail keeps its place in each frame.
 */
#include "Art.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string_view>

#include "ItemArt.h"
#include "runtime/Angles.h"

namespace orv::tools::content {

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

/// A small deterministic hash for scattering details (stones, confetti) without a random engine.
double scatter(int i, int salt) {
  // The arithmetic is unsigned, so the products wrap modulo 2^32, which is well defined and part
  // of the mixing. The index picks the detail and the salt picks the property: callers use one
  // salt for x and another for y, so the two do not move together. Changing a salt rearranges the
  // pictures that use it.
  uint32_t h = static_cast<uint32_t>(i) * 2654435761u ^ static_cast<uint32_t>(salt) * 2246822519u;
  h ^= h >> 15;
  h *= 2246822519u;
  h ^= h >> 13;
  // The answer has steps of 0.0001 and lies from 0 to 0.9999, so 1 is never reached. A remainder
  // of 2500 gives 0.25.
  return (h % 10000) / 10000.0;
}

// The colour, the width and the round cap stay set in the context afterwards, so a later stroke
// that sets no cap of its own has round ends too. The cap also reaches half the width past both
// end points. Stroking clears the path, but a path left unpainted before the call would be stroked
// along with the line.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width, const Color& c) {
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  set(cr, c);
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
}

// ---- People and creatures

/// A hero seen from slightly above. Direction 1 faces up the screen, then clockwise in 45° steps.
void figure(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The figure is laid out for a box of 48 by 64 and scaled evenly by the tighter side: a box of
  // 96 by 64 gives min(2, 1) = 1, so the hero keeps its size and stands in the middle of the wider
  // box.
  const double s = std::min(w / 48, h / 64);
  const double cx = w / 2;
  const double ground = h - 6 * s;
  const std::string_view action = a.label;
  // Turns the direction into a unit vector on a screen whose y grows downwards. Variant 1 gives
  // (0, -1), up; variant 3 gives (1, 0), right; variant 5 gives (0, 1), down. The sideways
  // directions leave a tiny rounding rest in fy, which is why later tests compare it with 0.1 and
  // -0.2 and not with 0.
  const double angle = (a.variant - 1) * kPi / 4;
  const double fx = std::sin(angle);
  const double fy = -std::cos(angle);
  const double swing = std::sin(t * kTau);
  double lift = 0;
  // The absolute value makes two steps or hops per cycle, up to 3 units high for a run and 10 for
  // joy. Standing still breathes between 0 and 1.6 units. Other actions keep lift at 0. The shadow
  // stays on the ground while hips, and all that is measured from them, rise.
  if (action == "run") lift = std::fabs(swing) * 3 * s;
  if (action == "happy") lift = std::fabs(std::sin(t * kTau)) * 10 * s;
  if (action == "stay") lift = (swing + 1) * 0.8 * s;
  shadow(cr, cx, ground, 12 * s, 4 * s);
  const double hipY = ground - 16 * s - lift;
  // Legs: spread along the walking direction while running.
  const double stride = (action == "run" ? 7 : 2) * s * swing;
  // The feet take opposite signs of the stride, so one goes forward as the other goes back. The
  // vertical part is cut to 0.4 because the ground is seen at a slant. Both outlines are drawn
  // before the two coloured strokes, so neither leg's outline cuts across the other's colour where
  // they cross; 4.5 under 2.5 leaves a rim of 1 unit on each side.
  line(cr, cx - 4 * s, hipY, cx - 4 * s + stride * fx, ground - lift + stride * fy * 0.4, 4.5 * s, kOutline);
  line(cr, cx + 4 * s, hipY, cx + 4 * s - stride * fx, ground - lift - stride * fy * 0.4, 4.5 * s, kOutline);
  line(cr, cx - 4 * s, hipY, cx - 4 * s + stride * fx, ground - lift + stride * fy * 0.4, 2.5 * s,
       a.color.shade(-0.4));
  line(cr, cx + 4 * s, hipY, cx + 4 * s - stride * fx, ground - lift - stride * fy * 0.4, 2.5 * s,
       a.color.shade(-0.4));
  // Carried loads sit behind the body when facing down, in front when facing up.
  const bool back = fy > 0.1;
  // Draws nothing unless the action is "bag" or "log", so it can be called for any action. It is
  // called at exactly one of two points below, since the direction decides the drawing order, and
  // it captures by reference, so it uses the hip height already lifted for this frame.
  auto load = [&]() {
    if (action == "bag") {
      ellipse(cr, cx - fx * 9 * s, hipY - 16 * s, 8 * s, 8 * s);
      fillStroke(cr, Color::hex(0xC9A46A), 1.5 * s);
    } else if (action == "log") {
      cairo_save(cr);
      cairo_translate(cr, cx, hipY - 21 * s);
      // The log tilts by less than a third of the direction angle: facing down, atan2 gives 90
      // degrees and the log leans 27; facing right it lies level.
      cairo_rotate(cr, std::atan2(fy, fx) * 0.3);
      roundedRect(cr, -16 * s, -4 * s, 32 * s, 8 * s, 4 * s);
      fillStroke(cr, Color::hex(0x8B5A2B), 1.5 * s);
      cairo_restore(cr);
    }
  };
  if (!back) load();
  // Body.
  roundedRect(cr, cx - 9 * s, hipY - 20 * s, 18 * s, 22 * s, 6 * s);
  fillStroke(cr, a.color, 1.8 * s);
  // Arms and tools.
  const double shoulderY = hipY - 16 * s;
  // The side is -1 for the arm on the left of the picture and 1 for the right; dx and dy lead from
  // the shoulder to the hand, in already scaled units, with a negative dy raising the hand.
  auto arm = [&](double side, double dx, double dy) {
    line(cr, cx + side * 8 * s, shoulderY, cx + side * 8 * s + dx, shoulderY + dy, 3.5 * s, kOutline);
    line(cr, cx + side * 8 * s, shoulderY, cx + side * 8 * s + dx, shoulderY + dy, 2 * s, kSkin);
  };
  if (action == "build" || action == "hammer" || action == "axe" || action == "pick") {
    // The tool swings on a circle of 14 units between -2.1 and -0.3 radians, and negative angles
    // lie above the shoulder because y grows downwards. At t = 0 the angle is -1.2, which puts the
    // head about 15 units right of the middle and 13 above the shoulder. The handle is drawn to
    // the same point, so both move as one.
    const double up = std::sin(t * kTau) * 0.9;
    const double tx = cx + 10 * s + std::cos(-1.2 + up) * 14 * s;
    const double ty = shoulderY + std::sin(-1.2 + up) * 14 * s;
    arm(-1, -3 * s, 10 * s);
    line(cr, cx + 8 * s, shoulderY, tx, ty, 2.5 * s, Color::hex(0x6B4423));
    const Color head = action == "axe" ? Color::hex(0xB0B8C0) : Color::hex(0x707880);
    ellipse(cr, tx, ty, (action == "pick" ? 7 : 4.5) * s, 3 * s);
    fillStroke(cr, head, 1.2 * s);
  } else if (action == "pray" || action == "happy") {
    const double raise = -12 * s - std::fabs(swing) * 3 * s;
    arm(-1, -6 * s, raise);
    arm(1, 6 * s, raise);
    if (action == "pray") {
      ellipse(cr, cx, shoulderY - 20 * s, 14 * s, 4 * s);
      set(cr, Color::hex(0xFFF3A0, 0.5 + 0.4 * std::fabs(swing)));
      cairo_set_line_width(cr, 2 * s);
      cairo_stroke(cr);
    }
  } else if (action == "kiss") {
    arm(-1, -3 * s, 10 * s);
    arm(1, 8 * s * (fx >= 0 ? 1 : -1), -6 * s);
    // The heart climbs 16 units over the sequence while its opacity falls from 1 to 0.3, then
    // starts again at the hand. It appears on the side the figure faces; straight up and straight
    // down count as right, as fx is not negative there.
    const double rise = t * 16 * s;
    cairo_save(cr);
    cairo_translate(cr, cx + 14 * s * (fx >= 0 ? 1 : -1), shoulderY - 14 * s - rise);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 0, 3);
    cairo_curve_to(cr, -7, -3, -3, -8, 0, -4);
    cairo_curve_to(cr, 3, -8, 7, -3, 0, 3);
    // Cairo keeps the current path outside the saved state, so the heart survives the restore. Its
    // points were scaled when they were added, and painting after the restore keeps the outline at
    // its plain width of 1.
    cairo_restore(cr);
    fillStroke(cr, Color::hex(0xE83A6A, 1 - t * 0.7), 1);
  } else {
    // The resting pose, used for running, standing, carrying and any action not named above. The
    // swing is multiplied by fy, so the arms move when the figure faces up or down and hang still
    // when it faces sideways.
    arm(-1, -3 * s - swing * 3 * s * fy, 10 * s);
    arm(1, 3 * s + swing * 3 * s * fy, 10 * s);
  }
  // Head; the face turns with the direction.
  const double headY = hipY - 27 * s;
  ellipse(cr, cx, headY, 7.5 * s, 7.5 * s);
  fillStroke(cr, kSkin, 1.8 * s);
  const Color hair = a.color.shade(-0.55);
  // True for the three directions facing away (variants 1, 2 and 8, where fy is about -0.7 or -1):
  // hair covers nearly the whole head and no eyes are drawn.
  if (fy < -0.2) {
    ellipse(cr, cx, headY - 1 * s, 7 * s, 6.5 * s);
    set(cr, hair);
    cairo_fill(cr);
  } else {
    // From kPi to 2 kPi the arc runs over the top of the head, as y grows downwards, so filling it
    // gives a cap of hair with the face free below.
    cairo_arc(cr, cx, headY, 7.5 * s, kPi, 2 * kPi);
    set(cr, hair);
    cairo_fill(cr);
    // The eyes slide with the direction by up to 3.5 units: facing right they sit at 1 and 6 units
    // right of the middle, facing down at 2.5 on either side.
    const double ex = fx * 3.5 * s;
    ellipse(cr, cx + ex - 2.5 * s, headY + 1.5 * s, 1.1 * s, 1.3 * s);
    ellipse(cr, cx + ex + 2.5 * s, headY + 1.5 * s, 1.1 * s, 1.3 * s);
    set(cr, kOutline);
    cairo_fill(cr);
  }
  if (back) load();
}

/// Guards and animals: each kind its own shape.
void creature(cairo_t* cr, const Art& a, double w, double h, double t) { itemArt::creature(cr, a.label, a.color, w, h, t); }

// The trader is drawn by figure itself, facing the viewer (variant 5); the broken state only
// changes its action to "pray", while the stall stays the same.
void merchant(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 80, h / 90);
  // A stall with an awning behind a seated trader.
  roundedRect(cr, 8 * s, h - 44 * s, w - 16 * s, 26 * s, 3 * s);
  fillStroke(cr, Color::hex(0x9A6B3A), 2 * s);
  // Five stripes share the awning's width, and the even ones take the Art's colour, so both outer
  // stripes are coloured. One frame is stroked round them all afterwards, since an outline per
  // stripe would be covered by its neighbour's fill.
  for (int i = 0; i < 5; ++i) {
    cairo_rectangle(cr, 6 * s + i * (w - 12 * s) / 5, 8 * s, (w - 12 * s) / 5, 16 * s);
    set(cr, i % 2 ? Color::hex(0xF4EEDD) : a.color);
    cairo_fill(cr);
  }
  cairo_rectangle(cr, 6 * s, 8 * s, w - 12 * s, 16 * s);
  set(cr, kOutline);
  cairo_set_line_width(cr, 2 * s);
  cairo_stroke(cr);
  line(cr, 10 * s, 24 * s, 10 * s, h - 44 * s, 3 * s, kOutline);
  line(cr, w - 10 * s, 24 * s, w - 10 * s, h - 44 * s, 3 * s, kOutline);
  Art person{Look::Figure, a.color, a.broken ? "pray" : "stay", 5};
  cairo_save(cr);
  // The figure gets its own design box of 48 by 64, where its scale is 1, and this transform fits
  // that box into 40 by 50 units. Its outlines shrink with it. The two factors differ slightly
  // (0.83 and 0.78), so the trader is a little squatter than a hero.
  cairo_translate(cr, w / 2 - 20 * s, 18 * s);
  cairo_scale(cr, 40 * s / 48, 50 * s / 64);
  figure(cr, person, 48, 64, t);
  cairo_restore(cr);
}

// Only the fleece and the head follow bob; the legs and the shadow stay put, so the sheep seems to
// breathe and does not hop.
void sheep(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 64, h / 56);
  const double cx = w / 2, ground = h - 8 * s;
  const double bob = std::sin(t * kTau) * 1.5 * s;
  shadow(cr, cx, ground, 20 * s, 5 * s);
  for (int i = 0; i < 4; ++i) line(cr, cx - 12 * s + i * 8 * s, ground - 12 * s, cx - 12 * s + i * 8 * s, ground, 3 * s, kOutline);
  // Seven puffs in two rows: i % 4 is the column and i / 4 the row, so indices 0 to 3 fill the
  // lower row and 4 to 6 lie on the left three columns of the upper one.
  for (int i = 0; i < 7; ++i) {
    ellipse(cr, cx - 12 * s + (i % 4) * 8 * s, ground - 22 * s - (i / 4) * 8 * s + bob, 8 * s, 8 * s);
    fillStroke(cr, a.color, 1.5 * s);
  }
  ellipse(cr, cx + 18 * s, ground - 24 * s + bob, 6 * s, 7 * s);
  fillStroke(cr, Color::hex(0x4A3A2A), 1.5 * s);
  // A glint crossing the fleece.
  const double gx = cx - 20 * s + t * 40 * s;
  // The glint travels from 20 units left of the middle at t = 0 to 20 units right at t = 1, and
  // crosses the middle at t = 0.5.
  draw::star(cr, gx, ground - 30 * s, 5 * s, 2 * s);
  set(cr, Color::hex(0xFFFFFF, 0.9));
  cairo_fill(cr);
}

// ---- Buildings and structures

/// The sign of a building kind, drawn on a round plaque of radius r: what the building makes.
void kindEmblem(cairo_t* cr, std::string_view kind, double cx, double cy, double r, const Color& back) {
  // Emblems are laid out on a plaque of radius 10 and scaled by u, so a caller's radius of 11
  // units makes u 1.1. The kind is matched by a piece of its name, not the whole, and the first
  // branch that matches wins, so a name holding two of the words gets the earlier emblem.
  ellipse(cr, cx, cy, r, r);
  fillStroke(cr, back, r * 0.14);
  const double u = r / 10;
  const Color ink = kOutline;
  if (kind.find("grain") != std::string_view::npos) {
    for (int i = -1; i <= 1; ++i) {
      line(cr, cx + i * 3 * u, cy + 7 * u, cx + i * 4 * u, cy - 2 * u, 1.2 * u, ink);
      ellipse(cr, cx + i * 4 * u, cy - 4 * u, 1.6 * u, 3 * u);
      fillStroke(cr, Color::hex(0xF2D060), 0.8 * u);
    }
  } else if (kind.find("logger") != std::string_view::npos) {
    for (int i = 0; i < 2; ++i) {
      roundedRect(cr, cx - 7 * u, cy - 4 * u + i * 5 * u, 14 * u, 4.5 * u, 2 * u);
      fillStroke(cr, Color::hex(0xA0703A), 0.8 * u);
    }
  } else if (kind.find("olive") != std::string_view::npos || kind.find("date") != std::string_view::npos) {
    // Olives and dates share one tree; only the colour of the crown tells them apart.
    line(cr, cx, cy + 7 * u, cx, cy, 1.6 * u, Color::hex(0x6A4A2A));
    ellipse(cr, cx, cy - 2 * u, 6 * u, 4.5 * u);
    fillStroke(cr, kind.find("date") != std::string_view::npos ? Color::hex(0x8A4A1E) : Color::hex(0x5A7A2A), 0.8 * u);
  } else if (kind.find("quarry") != std::string_view::npos) {
    // Two blocks below and one above the joint are gathered into one path and painted by a single
    // call.
    cairo_rectangle(cr, cx - 7 * u, cy, 7 * u, 5 * u);
    cairo_rectangle(cr, cx, cy, 7 * u, 5 * u);
    cairo_rectangle(cr, cx - 3.5 * u, cy - 5 * u, 7 * u, 5 * u);
    fillStroke(cr, Color::hex(0xC8C4BC), 0.8 * u);
  } else if (kind.find("sheep") != std::string_view::npos) {
    for (int i = 0; i < 5; ++i) ellipse(cr, cx - 4 * u + i * 2 * u, cy - (i % 2) * 2 * u, 3 * u, 3 * u);
    fillStroke(cr, Color::hex(0xF4F0E8), 0.8 * u);
    ellipse(cr, cx + 6 * u, cy - 1 * u, 2 * u, 1.6 * u);
    fillStroke(cr, Color::hex(0x3A3030), 0.6 * u);
  } else {
    // Anything else: a hammer.
    line(cr, cx - 5 * u, cy + 6 * u, cx + 3 * u, cy - 2 * u, 1.6 * u, Color::hex(0x8A5A2A));
    roundedRect(cr, cx - 1 * u, cy - 7 * u, 9 * u, 4 * u, 1 * u);
    fillStroke(cr, Color::hex(0x9098A0), 0.8 * u);
  }
}

// Laid out for a box of 150 by 130, with a wall of 96 by 52 standing on the ground line. The wall
// is painted first and the roof, the door and the damage go over it, so their order must stay
// after it.
void building(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 150, h / 130);
  const double cx = w / 2, ground = h - 14 * s;
  shadow(cr, cx, ground, 62 * s, 12 * s);
  const double bw = 96 * s, bh = 52 * s;
  const double x0 = cx - bw / 2, y0 = ground - bh;
  // Variant: the land's walls (0 plaster, 1 hyper stone, 2 persian clay, 3 hades ash).
  static const uint32_t walls[] = {0xE9D8B4, 0xCFE0E8, 0xE8C89A, 0xB8A8B0};
  // An out-of-range variant takes the nearest wall and cannot read past the table: 7 gives the
  // last colour, -1 the first.
  const Color wall = Color::hex(walls[std::clamp(a.variant, 0, 3)]).shade(a.broken ? -0.35 : 0);
  // A ruin keeps its kind's colour, darkened, so the kinds stay apart when broken too.
  const Color roof = a.broken ? a.color.shade(-0.45) : a.color;
  cairo_rectangle(cr, x0, y0, bw, bh);
  fillStroke(cr, wall, 2 * s);
  if (a.broken) {
    // Roof slid off, a gap in the wall, beams on the ground.
    cairo_move_to(cr, x0 - 6 * s, y0 + 4 * s);
    cairo_line_to(cr, cx + 10 * s, y0 - 26 * s);
    cairo_line_to(cr, x0 + bw * 0.7, y0 + 2 * s);
    cairo_close_path(cr);
    fillStroke(cr, roof, 2 * s);
    // The gap is a dark patch painted over the finished wall, along its top right corner; the
    // wall's path itself stays whole.
    cairo_move_to(cr, x0 + bw * 0.62, y0);
    cairo_line_to(cr, x0 + bw * 0.75, y0 + 20 * s);
    cairo_line_to(cr, x0 + bw, y0 + 12 * s);
    cairo_line_to(cr, x0 + bw, y0);
    cairo_close_path(cr);
    set(cr, Color::hex(0x3A2A1A, 0.9));
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i)
      line(cr, x0 + bw + 2 * s - i * 4 * s, ground - 2 * s - i * 3 * s, x0 + bw + 26 * s - i * 6 * s, ground - 12 * s + i * 2 * s,
           4 * s, Color::hex(0x6B4423));
    line(cr, x0 + 14 * s, y0 + 14 * s, x0 + 24 * s, y0 + 34 * s, 1.5 * s, kOutline);
    line(cr, x0 + 24 * s, y0 + 34 * s, x0 + 18 * s, y0 + 46 * s, 1.5 * s, kOutline);
    // An empty label or "camp" means a building without a product, which gets no plaque. The ruin
    // shows a duller and smaller-placed sign on the wall, as the gable that carries it on a whole
    // building is gone.
    if (!a.label.empty() && a.label != "camp") kindEmblem(cr, a.label, x0 + bw * 0.36, y0 + bh * 0.55, 11 * s, Color::hex(0xB8A890));
  } else {
    cairo_move_to(cr, x0 - 10 * s, y0 + 2 * s);
    cairo_line_to(cr, cx, y0 - 36 * s);
    cairo_line_to(cr, x0 + bw + 10 * s, y0 + 2 * s);
    cairo_close_path(cr);
    fillStroke(cr, roof, 2 * s);
    roundedRect(cr, cx - 9 * s, ground - 26 * s, 18 * s, 26 * s, 6 * s);
    fillStroke(cr, Color::hex(0x7A4E2A), 1.5 * s);
    // The loop visits -1 and 1 only, one window on each side of the door. Adding the side to the
    // phase makes the two lights flicker out of step; the shade moves between 0 and -0.2.
    for (int side = -1; side <= 1; side += 2) {
      cairo_rectangle(cr, cx + side * 30 * s - 8 * s, y0 + 12 * s, 16 * s, 14 * s);
      fillStroke(cr, Color::hex(0xFFE38A).shade(-0.2 * (0.5 + 0.5 * std::sin(t * kTau + side))), 1.5 * s);
    }
    // Chimney smoke drifts up while the building works.
    for (int i = 0; i < 3; ++i) {
      // Three puffs run a third of the cycle apart. With t = 0.5 and i = 2 the phase is 1.17,
      // wrapped to 0.17: the radius is 5 units and the opacity 0.58. A puff is fully faded as its
      // phase nears 1, so its jump back to the chimney is not seen.
      const double p = std::fmod(t + i / 3.0, 1.0);
      ellipse(cr, x0 + bw - 18 * s + p * 8 * s, y0 - 30 * s - p * 26 * s, (4 + p * 6) * s, (4 + p * 6) * s);
      set(cr, Color::hex(0xDDDDDD, 0.7 * (1 - p)));
      cairo_fill(cr);
    }
    // The chimney comes after the smoke so that it covers the start of each puff, which then seems
    // to rise out of it.
    cairo_rectangle(cr, x0 + bw - 24 * s, y0 - 26 * s, 10 * s, 18 * s);
    fillStroke(cr, Color::hex(0x8A7A6A), 1.5 * s);
    if (!a.label.empty() && a.label != "camp") kindEmblem(cr, a.label, cx, y0 - 13 * s, 11 * s, Color::hex(0xFFF4D6));
  }
}

void field(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 150, h / 130);
  cairo_move_to(cr, 10 * s, h - 10 * s);
  cairo_line_to(cr, w - 10 * s, h - 10 * s);
  cairo_line_to(cr, w - 30 * s, h - 50 * s);
  cairo_line_to(cr, 30 * s, h - 50 * s);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0x8E6B3E), 2 * s);
  for (int row = 0; row < 4; ++row) {
    const double y = h - 16 * s - row * 10 * s;
    for (int i = 0; i < 8; ++i) {
      // Each row further back begins 4 units further in on both sides, to follow the slanted edges
      // of the soil. Row 0 runs from 26 units to w - 26 units and row 3 from 38 to w - 38;
      // dividing by 7 puts the first and last of the eight stalks exactly on those ends.
      const double x = 26 * s + row * 4 * s + i * (w - 52 * s - row * 8 * s) / 7;
      // The offsets by stalk and row delay the sway, so the movement passes over the field like a
      // wave. Only the tip moves; the foot of a stalk stays fixed.
      const double sway = std::sin(t * kTau + i * 0.7 + row) * 2 * s;
      line(cr, x, y, x + sway, y - 8 * s, 2.5 * s, a.color);
    }
  }
}

// Whole and broken altars share the two steps and the shadow. The god's sign, the coloured top and
// the flame belong to the whole one only, so a broken altar does not use the Art's label or
// colour.
void altar(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 100, h / 120);
  const double cx = w / 2, ground = h - 10 * s;
  shadow(cr, cx, ground, 40 * s, 9 * s);
  const Color stone = a.broken ? Color::hex(0x8C8A84) : Color::hex(0xE6E2D8);
  roundedRect(cr, cx - 36 * s, ground - 16 * s, 72 * s, 14 * s, 2 * s);
  fillStroke(cr, stone.shade(-0.1), 2 * s);
  roundedRect(cr, cx - 26 * s, ground - 28 * s, 52 * s, 13 * s, 2 * s);
  fillStroke(cr, stone, 2 * s);
  if (a.broken) {
    cairo_move_to(cr, cx - 12 * s, ground - 28 * s);
    cairo_line_to(cr, cx - 8 * s, ground - 62 * s);
    cairo_line_to(cr, cx + 2 * s, ground - 54 * s);
    cairo_line_to(cr, cx + 12 * s, ground - 28 * s);
    cairo_close_path(cr);
    fillStroke(cr, stone, 2 * s);
    roundedRect(cr, cx + 18 * s, ground - 12 * s, 16 * s, 10 * s, 2 * s);
    fillStroke(cr, stone.shade(-0.2), 1.5 * s);
    line(cr, cx - 4 * s, ground - 50 * s, cx + 2 * s, ground - 34 * s, 1.5 * s, kOutline);
  } else {
    cairo_rectangle(cr, cx - 10 * s, ground - 70 * s, 20 * s, 42 * s);
    fillStroke(cr, stone, 2 * s);
    itemArt::godSign(cr, a.label, cx, ground - 50 * s, 8 * s);
    cairo_move_to(cr, cx - 22 * s, ground - 70 * s);
    cairo_line_to(cr, cx + 22 * s, ground - 70 * s);
    cairo_line_to(cr, cx + 14 * s, ground - 82 * s);
    cairo_line_to(cr, cx - 14 * s, ground - 82 * s);
    cairo_close_path(cr);
    fillStroke(cr, a.color, 2 * s);
    // The god's flame above the bowl.
    const double f = std::sin(t * kTau) * 3 * s;
    // Only the tip and the control point just before it follow f, so the flame licks from side to
    // side by 3 units while its foot stays fixed on the bowl.
    cairo_move_to(cr, cx - 9 * s, ground - 82 * s);
    cairo_curve_to(cr, cx - 12 * s, ground - 96 * s, cx - 2 * s + f, ground - 100 * s, cx + f, ground - 112 * s);
    cairo_curve_to(cr, cx + 4 * s, ground - 100 * s, cx + 12 * s, ground - 96 * s, cx + 9 * s, ground - 82 * s);
    cairo_close_path(cr);
    fillStroke(cr, a.color.shade(0.5), 1.5 * s);
  }
}

void bridge(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 160, h / 100);
  // Variant 0 turns the bridge counterclockwise, so its right end is the higher one; any other
  // value turns it the other way. The angle of 0.35 radians is about 20 degrees. All coordinates
  // below are measured from the middle of the box, along the deck.
  const double slant = a.variant == 0 ? -1 : 1;
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, slant * 0.35);
  // Water below, then the deck of planks (some missing when broken).
  ellipse(cr, 0, 10 * s, 70 * s, 24 * s);
  set(cr, Color::hex(0x3F7FBF, 0.5));
  cairo_fill(cr);
  for (int i = 0; i < 12; ++i) {
    // The first test drops planks 1, 4, 7 and 10, the second 5, 6 and 7, so a broken bridge keeps
    // 0, 2, 3, 8, 9 and 11, with the widest gap in the middle.
    if (a.broken && (i % 3 == 1 || (i > 4 && i < 8))) continue;
    const double x = -60 * s + i * 10 * s;
    // The remaining planks of a broken bridge slip down by up to 6 units, each by its own fixed
    // amount, so they do not jitter between frames.
    cairo_rectangle(cr, x, -12 * s + (a.broken ? scatter(i, 3) * 6 * s : 0), 9 * s, 24 * s);
    fillStroke(cr, a.color.shade(i % 2 ? 0.1 : 0), 1.5 * s);
  }
  line(cr, -64 * s, -14 * s, 64 * s, -14 * s, 3 * s, a.broken ? Color::hex(0x5A4A3A, 0.5) : kOutline);
  line(cr, -64 * s, 14 * s, 64 * s, 14 * s, 3 * s, a.broken ? Color::hex(0x5A4A3A, 0.5) : kOutline);
  cairo_restore(cr);
  (void)t;
}

void fire(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double cx = w / 2, ground = h - 4;
  // A whole fire burns in a loop; a broken one sinks and pales to nothing as t goes to 1, so that
  // sequence is meant to run once.
  const double fade = a.broken ? 1 - t : 1;
  // Three flames are laid over one another from the largest, dark one to the smallest, bright one,
  // at 1, 0.7 and 0.4 of the size. The reverse order would hide the inner flames.
  for (int layer = 0; layer < 3; ++layer) {
    const double k = 1 - layer * 0.3;
    // The height flickers twice per cycle between 0.7 and 1 of the layer's full height, each layer
    // at its own phase. A box 110 high at t = 0 gives the outer flame 100 * 0.85 = 85 pixels.
    const double hh = (h - 10) * k * fade * (0.85 + 0.15 * std::sin(t * kTau * 2 + layer));
    const double ww = w * 0.36 * k;
    const double sway = std::sin(t * kTau + layer * 1.3) * w * 0.06;
    cairo_move_to(cr, cx - ww, ground);
    cairo_curve_to(cr, cx - ww * 1.2, ground - hh * 0.5, cx + sway - ww * 0.2, ground - hh * 0.7, cx + sway, ground - hh);
    cairo_curve_to(cr, cx + sway + ww * 0.2, ground - hh * 0.7, cx + ww * 1.2, ground - hh * 0.5, cx + ww, ground);
    cairo_close_path(cr);
    const Color c = layer == 0 ? Color::hex(0xD8401A) : layer == 1 ? Color::hex(0xF59A1E) : Color::hex(0xFFE45A);
    set(cr, c.withAlpha(0.95 * fade));
    cairo_fill(cr);
  }
  (void)a;
}

void rocks(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 80, h / 64);
  shadow(cr, w / 2, h - 8 * s, 34 * s, 7 * s);
  // The variant is the number of stones, and 0 or less means four. Place, size and shade depend on
  // the index alone, so a heap of three is made of the first three stones, apart from the one on
  // top.
  const int n = a.variant > 0 ? a.variant : 4;
  for (int i = 0; i < n; ++i) {
    const double x = w / 2 + (scatter(i, 1) - 0.5) * 40 * s;
    const double r = (10 + scatter(i, 2) * 10) * s;
    // The last stone is raised by 8 units and, being painted last, lies on top of the heap. The
    // 0.8 r term lifts a larger stone higher, so that the stones rest on about the same ground.
    const double y = h - 10 * s - r * 0.8 - (i == n - 1 ? 8 * s : 0);
    cairo_move_to(cr, x - r, y + r * 0.6);
    cairo_line_to(cr, x - r * 0.8, y - r * 0.4);
    cairo_line_to(cr, x - r * 0.1, y - r * 0.8);
    cairo_line_to(cr, x + r * 0.8, y - r * 0.3);
    cairo_line_to(cr, x + r, y + r * 0.6);
    cairo_close_path(cr);
    fillStroke(cr, a.color.shade(scatter(i, 5) * 0.3 - 0.1), 2 * s);
  }
  (void)t;
}

void logs(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 80, h / 64);
  shadow(cr, w / 2, h - 8 * s, 34 * s, 7 * s);
  const int rows[] = {4, 3, 2};
  for (int r = 0; r < 3; ++r)
    for (int i = 0; i < rows[r]; ++i) {
      // Centres each row: four logs lie at -22.5, -7.5, 7.5 and 22.5 units and three at -15, 0 and
      // 15, so each log rests over the gap between two below. Dividing by 2.0 matters, as integer
      // division would turn 3 / 2 into 1 and shift the even rows.
      const double x = w / 2 + (i - (rows[r] - 1) / 2.0) * 15 * s;
      const double y = h - 16 * s - r * 12 * s;
      ellipse(cr, x, y, 7.5 * s, 7 * s);
      fillStroke(cr, a.color, 1.8 * s);
      ellipse(cr, x, y, 3.5 * s, 3.2 * s);
      set(cr, a.color.shade(0.35));
      cairo_fill(cr);
    }
  (void)t;
}

void hole(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 80, h / 64);
  ellipse(cr, w / 2, h / 2 + 6 * s, 32 * s, 16 * s);
  fillStroke(cr, a.color, 2.5 * s);
  ellipse(cr, w / 2, h / 2 + 8 * s, 24 * s, 11 * s);
  set(cr, Color::hex(0x1A120C));
  cairo_fill(cr);
  // Six stones stand 60 degrees apart on an ellipse just inside the rim, half as high as it is
  // wide, to match the slanted view of the hole.
  for (int i = 0; i < 6; ++i) {
    const double ang = i * kTau / 6;
    ellipse(cr, w / 2 + std::cos(ang) * 30 * s, h / 2 + 6 * s + std::sin(ang) * 15 * s, 4 * s, 3 * s);
    fillStroke(cr, a.color.shade(0.2), 1 * s);
  }
  (void)t;
}

void mine(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The heap is painted from a copy in grey, with exactly three stones, so the mine's own variant
  // does not change the number of rocks. The Art's colour is kept for the ore stars on top.
  Art stone = a;
  stone.color = Color::hex(0x8A8580);
  stone.label.clear();
  stone.variant = 3;
  rocks(cr, stone, w, h, t);
  // The same design size as in rocks, so that the stars land on the heap at any picture size.
  const double s = std::min(w / 80, h / 64);
  for (int i = 0; i < 7; ++i) {
    const double x = w / 2 + (scatter(i, 9) - 0.5) * 36 * s;
    const double y = h - 18 * s - scatter(i, 11) * 22 * s;
    // Neighbouring stars turn in opposite directions, each making one whole turn per sequence so
    // that the loop closes.
    draw::star(cr, x, y, 3.5 * s, 1.6 * s, t * kTau * (i % 2 ? 1 : -1));
    fillStroke(cr, a.color, 0.8 * s);
  }
}

void crystal(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 64, h / 64);
  shadow(cr, w / 2, h - 6 * s, 22 * s, 5 * s);
  // The middle crystal is 18 units taller than its neighbours. The phase offset by i lets the
  // brightness wander across the three; the fixed part darkens the left one and lightens the right
  // one a little.
  for (int i = -1; i <= 1; ++i) {
    const double cx = w / 2 + i * 12 * s;
    const double top = h - (i == 0 ? 54 : 36) * s;
    cairo_move_to(cr, cx - 7 * s, h - 8 * s);
    cairo_line_to(cr, cx - 7 * s, top + 8 * s);
    cairo_line_to(cr, cx, top);
    cairo_line_to(cr, cx + 7 * s, top + 8 * s);
    cairo_line_to(cr, cx + 7 * s, h - 8 * s);
    cairo_close_path(cr);
    fillStroke(cr, a.color.shade(0.1 * i + 0.25 * std::sin(t * kTau + i)), 1.8 * s);
  }
}

void ship(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 128, h / 96);
  const double bob = std::sin(t * kTau) * 2 * s;
  cairo_save(cr);
  // Puts the origin at the middle of the deck and lets it bob, so hull, mast and sail are given
  // relative to it and move together.
  cairo_translate(cr, w / 2, h * 0.62 + bob);
  cairo_move_to(cr, -50 * s, -6 * s);
  cairo_line_to(cr, 50 * s, -6 * s);
  cairo_line_to(cr, 36 * s, 14 * s);
  cairo_line_to(cr, -38 * s, 14 * s);
  cairo_close_path(cr);
  fillStroke(cr, Color::hex(0x7A4A24), 2 * s);
  line(cr, 0, -6 * s, 0, -54 * s, 3 * s, kOutline);
  cairo_move_to(cr, 2 * s, -52 * s);
  cairo_curve_to(cr, 30 * s, -44 * s + std::sin(t * kTau) * 3 * s, 30 * s, -20 * s, 2 * s, -12 * s);
  cairo_close_path(cr);
  fillStroke(cr, a.color, 2 * s);
  // The waves and the fire come after the restore, in the coordinates of the box, so they do not
  // bob with the ship.
  cairo_restore(cr);
  for (int i = 0; i < 3; ++i) {
    // The wave marks lie a third of the width apart and cross the whole width once per sequence,
    // wrapping at the right edge. With w = 120, t = 0.5 and i = 2 the sum is 140, which becomes
    // 20; at t = 1 the marks are back where they began.
    const double x = std::fmod(t * w + i * w / 3, w);
    line(cr, x - 8 * s, h * 0.8, x + 8 * s, h * 0.8, 2 * s, Color::hex(0xCFE8FF, 0.8));
  }
  if (a.broken) {
    Art flame{Look::Fire, a.color};
    cairo_save(cr);
    // Moves the origin so that the fire's box of 36 by 40 units is centred on the mast. The fire
    // takes its size from that box, not from the ship's.
    cairo_translate(cr, w / 2 - 18 * s, h * 0.2);
    fire(cr, flame, 36 * s, 40 * s, t);
    cairo_restore(cr);
  }
}

void tree(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 64, h / 96);
  const double cx = w / 2, ground = h - 6 * s;
  const double sway = std::sin(t * kTau) * 2 * s;
  shadow(cr, cx, ground, 18 * s, 5 * s);
  // Variant 2 is a palm and 1 a pine; any other value gets the round crown at the end. The early
  // returns below are possible because no cairo_save is open here; a return between a save and its
  // restore would upset paintArt's pairing.
  if (a.variant == 2) {  // palm
    cairo_move_to(cr, cx - 3 * s, ground);
    cairo_curve_to(cr, cx, ground - 30 * s, cx + 6 * s, ground - 50 * s, cx + 4 * s + sway, ground - 70 * s);
    set(cr, kOutline);
    cairo_set_line_width(cr, 7 * s);
    // Preserving the path lets the same curve be stroked twice: 7 units dark, then 4.5 in colour,
    // which leaves a rim of 1.25 on each side. The fronds use the same method.
    cairo_stroke_preserve(cr);
    set(cr, Color::hex(0x9A6A3A));
    cairo_set_line_width(cr, 4.5 * s);
    cairo_stroke(cr);
    for (int i = 0; i < 6; ++i) {
      // Six fronds fan out from kPi to 2 kPi, from left over the top to right, since a negative
      // sine points up here. Each quivers by 0.08 radians at its own phase.
      const double ang = kPi + i * kPi / 5 + std::sin(t * kTau + i) * 0.08;
      cairo_move_to(cr, cx + 4 * s + sway, ground - 70 * s);
      cairo_curve_to(cr, cx + 4 * s + sway + std::cos(ang) * 12 * s, ground - 80 * s + std::sin(ang) * 12 * s,
                     cx + 4 * s + sway + std::cos(ang) * 24 * s, ground - 70 * s + std::sin(ang) * 16 * s,
                     cx + 4 * s + sway + std::cos(ang) * 28 * s, ground - 62 * s + std::sin(ang) * 20 * s);
      set(cr, kOutline);
      cairo_set_line_width(cr, 6 * s);
      cairo_stroke_preserve(cr);
      set(cr, a.color);
      cairo_set_line_width(cr, 3.5 * s);
      cairo_stroke(cr);
    }
    // A broken palm loses only its dates; the other trees lose the whole crown and keep a bare
    // trunk.
    if (a.broken) return;
    for (int i = 0; i < 3; ++i) {
      ellipse(cr, cx + (i - 1) * 5 * s + sway, ground - 64 * s, 3 * s, 3 * s);
      fillStroke(cr, Color::hex(0xC98A2A), 1 * s);
    }
    return;
  }
  cairo_rectangle(cr, cx - 4 * s, ground - 30 * s, 8 * s, 30 * s);
  fillStroke(cr, Color::hex(0x7A4E2A), 1.8 * s);
  if (a.broken) return;
  if (a.variant == 1) {  // pine
    // Tiers are 30 units high but only 20 apart, so each covers the tip of the one below; their
    // half widths are 26, 20 and 14.
    for (int i = 0; i < 3; ++i) {
      const double y = ground - 22 * s - i * 20 * s;
      cairo_move_to(cr, cx - (26 - i * 6) * s + sway * i * 0.5, y);
      // The tip of a tier sways by as much as the base of the next one, (i + 1) * 0.5, and the
      // lowest base not at all. The tiers therefore bend as one tree and do not slide apart.
      cairo_line_to(cr, cx + sway * (i + 1) * 0.5, y - 30 * s);
      cairo_line_to(cr, cx + (26 - i * 6) * s + sway * i * 0.5, y);
      cairo_close_path(cr);
      fillStroke(cr, a.color.shade(i * 0.08), 1.8 * s);
    }
    return;
  }
  for (int i = 0; i < 4; ++i) {
    ellipse(cr, cx + (scatter(i, 4) - 0.5) * 24 * s + sway, ground - 48 * s - scatter(i, 6) * 20 * s, 16 * s, 14 * s);
    fillStroke(cr, a.color.shade(0.08 * i), 1.8 * s);
  }
}

/// Big structures: a temple whose parts appear stage by stage (variant = stages finished, 0..3).
void temple(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double s = std::min(w / 160, h / 160);
  const double cx = w / 2, ground = h - 16 * s;
  shadow(cr, cx, ground, 70 * s, 12 * s);
  // The stages add up, as the tests below use >=: 0 has stumps and scaffolding, 1 full columns
  // with the scaffolding still up, 2 swaps the scaffolding for the gable, and 3 adds the rising
  // stars.
  const int stage = a.variant;
  const Color stone = Color::hex(0xE6E0D2);
  roundedRect(cr, cx - 64 * s, ground - 16 * s, 128 * s, 14 * s, 2 * s);
  fillStroke(cr, stone.shade(-0.1), 2 * s);
  const int columns = 5;
  for (int i = 0; i < columns; ++i) {
    const double x = cx - 48 * s + i * 24 * s;
    // Before stage 1 the columns are stumps of 20 to 50 units, each with its own fixed height;
    // from stage 1 on all are 70 units high and reach the foot of the gable at 86.
    const double top = stage >= 1 ? ground - 86 * s : ground - 16 * s - (20 + scatter(i, 8) * 30) * s;
    cairo_rectangle(cr, x - 6 * s, top, 12 * s, ground - 16 * s - top);
    fillStroke(cr, stone, 2 * s);
  }
  if (stage >= 2) {
    cairo_move_to(cr, cx - 66 * s, ground - 86 * s);
    cairo_line_to(cr, cx, ground - 122 * s);
    cairo_line_to(cr, cx + 66 * s, ground - 86 * s);
    cairo_close_path(cr);
    fillStroke(cr, a.color, 2 * s);
  } else {
    // Scaffolding while it is being raised.
    for (int i = 0; i < 3; ++i)
      line(cr, cx - 60 * s + i * 60 * s, ground - 16 * s, cx - 50 * s + i * 50 * s, ground - 100 * s, 2 * s, Color::hex(0x8B5A2B));
    line(cr, cx - 60 * s, ground - 70 * s, cx + 60 * s, ground - 70 * s, 2 * s, Color::hex(0x8B5A2B));
  }
  if (stage >= 3) {
    for (int i = 0; i < 4; ++i) {
      // Four stars a quarter of the cycle apart rise 30 units and fade out completely before they
      // start again at the gable.
      const double p = std::fmod(t + i / 4.0, 1.0);
      draw::star(cr, cx + (i - 1.5) * 30 * s, ground - 110 * s - p * 30 * s, 5 * s, 2 * s);
      set(cr, Color::hex(0xFFF3A0, 1 - p));
      cairo_fill(cr);
    }
  }
}

// ---- Interface

/// The resource icons: each its own silhouette and colour.
void icon(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Icons are laid out on 32 by 32 and scaled evenly. Their common vertical middle cy bobs by one
  // unit, so shapes measured from it move together.
  const double s = std::min(w, h) / 32;
  const double cx = w / 2, cy = h / 2 + std::sin(t * kTau) * 1 * s;
  // Here the label has to match in full, unlike the building emblems, which look for a piece of
  // the name.
  const std::string_view r = a.label;
  if (r == "materials") {
    for (int i = 0; i < 3; ++i) {
      roundedRect(cr, cx - 12 * s, cy - 8 * s + i * 6 * s, 24 * s, 6 * s, 2 * s);
      fillStroke(cr, Color::hex(0xA0672E), 1.2 * s);
    }
  } else if (r == "gold") {
    ellipse(cr, cx, cy, 12 * s, 12 * s);
    fillStroke(cr, Color::hex(0xF2C230), 1.5 * s);
    draw::text(cr, "$", cx, cy + 6 * s, 16 * s, Color::hex(0xA07010), Face::SansBold);
  } else if (r == "food") {
    for (int i = -2; i <= 2; ++i) line(cr, cx, cy + 12 * s, cx + i * 5 * s, cy - 10 * s, 2.5 * s, Color::hex(0xD9B240));
    for (int i = -2; i <= 2; ++i) {
      ellipse(cr, cx + i * 5 * s, cy - 10 * s, 2.5 * s, 4 * s);
      fillStroke(cr, Color::hex(0xF0D060), 0.8 * s);
    }
  } else if (r == "fish") {
    cairo_move_to(cr, cx - 13 * s, cy);
    cairo_curve_to(cr, cx - 6 * s, cy - 10 * s, cx + 6 * s, cy - 8 * s, cx + 8 * s, cy);
    cairo_curve_to(cr, cx + 6 * s, cy + 8 * s, cx - 6 * s, cy + 10 * s, cx - 13 * s, cy);
    // The tail is a second sub-path of the same path. The closing call affects the tail alone; the
    // body already ends at the point where it began.
    cairo_move_to(cr, cx + 7 * s, cy);
    cairo_line_to(cr, cx + 14 * s, cy - 7 * s);
    cairo_line_to(cr, cx + 14 * s, cy + 7 * s);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0x4FA3D9), 1.5 * s);
  } else if (r == "dates") {
    // Five dates: i % 3 gives the column and i / 3 the row, so three hang above and two below.
    for (int i = 0; i < 5; ++i) {
      ellipse(cr, cx + (i % 3 - 1) * 7 * s, cy - 4 * s + (i / 3) * 9 * s, 4 * s, 6 * s);
      fillStroke(cr, Color::hex(0x8A4A1E), 1.2 * s);
    }
  } else if (r == "oil") {
    cairo_move_to(cr, cx - 5 * s, cy - 12 * s);
    cairo_line_to(cr, cx + 5 * s, cy - 12 * s);
    cairo_curve_to(cr, cx + 14 * s, cy - 4 * s, cx + 10 * s, cy + 12 * s, cx, cy + 13 * s);
    cairo_curve_to(cr, cx - 10 * s, cy + 12 * s, cx - 14 * s, cy - 4 * s, cx - 5 * s, cy - 12 * s);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0x9AA83A), 1.5 * s);
  } else if (r == "meat") {
    ellipse(cr, cx - 2 * s, cy, 11 * s, 9 * s);
    fillStroke(cr, Color::hex(0xC0504A), 1.5 * s);
    line(cr, cx + 7 * s, cy + 4 * s, cx + 14 * s, cy + 10 * s, 4 * s, Color::hex(0xF4EEDD));
  } else if (r == "marble") {
    cairo_move_to(cr, cx - 12 * s, cy - 4 * s);
    cairo_line_to(cr, cx, cy - 11 * s);
    cairo_line_to(cr, cx + 12 * s, cy - 4 * s);
    cairo_line_to(cr, cx + 12 * s, cy + 8 * s);
    cairo_line_to(cr, cx, cy + 13 * s);
    cairo_line_to(cr, cx - 12 * s, cy + 8 * s);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xF2F0EA), 1.5 * s);
  } else if (r == "mana") {
    // The mana crystals a hero prays at, in small (a drop would read as water): three blue points,
    // the middle one the tallest.
    for (int i = -1; i <= 1; ++i) {
      const double x = cx + i * 7 * s, top = cy - (i == 0 ? 13 : 6) * s;
      cairo_move_to(cr, x - 4 * s, cy + 12 * s);
      cairo_line_to(cr, x - 4 * s, top + 5 * s);
      cairo_line_to(cr, x, top);
      cairo_line_to(cr, x + 4 * s, top + 5 * s);
      cairo_line_to(cr, x + 4 * s, cy + 12 * s);
      cairo_close_path(cr);
      fillStroke(cr, Color::hex(0x4A7AF0).shade(0.1 * i + 0.2 * std::sin(t * kTau)), 1.2 * s);
    }
  } else if (r == "orichalcum") {
    cairo_move_to(cr, cx - 13 * s, cy + 8 * s);
    cairo_line_to(cr, cx - 8 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 8 * s, cy - 6 * s);
    cairo_line_to(cr, cx + 13 * s, cy + 8 * s);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xE06A2A), 1.5 * s);
  } else if (r == "magicCrystal") {
    cairo_move_to(cr, cx, cy - 14 * s);
    cairo_line_to(cr, cx + 9 * s, cy - 2 * s);
    cairo_line_to(cr, cx, cy + 14 * s);
    cairo_line_to(cr, cx - 9 * s, cy - 2 * s);
    cairo_close_path(cr);
    fillStroke(cr, Color::hex(0xB050E0).shade(0.25 * std::sin(t * kTau)), 1.5 * s);
  } else if (r == "herbs") {
    for (int i = -1; i <= 1; ++i) {
      cairo_save(cr);
      cairo_translate(cr, cx, cy + 10 * s);
      cairo_rotate(cr, i * 0.5);
      ellipse(cr, 0, -11 * s, 5 * s, 11 * s);
      // The leaf's points were turned when they were added, so restoring here only returns the
      // context upright for the next leaf and leaves the finished path in place.
      cairo_restore(cr);
      fillStroke(cr, Color::hex(0x4CAF50), 1.2 * s);
    }
  } else if (!itemArt::workIcon(cr, r, w, h)) {
    // Reached when workIcon answers false, having been tried after the named resources. An unknown
    // label thus still yields a picture, a plain disc in the Art's colour.
    ellipse(cr, cx, cy, 12 * s, 12 * s);
    fillStroke(cr, a.color, 1.5 * s);
  }
  // No passing glint: at the counters' size a star beside the shape reads as a white speck next
  // to the number.
  (void)t;
}

// workIcon both draws and answers whether it knew the label, so the task pictures are tried only
// after it declines. A label known to both gets the work icon.
void taskIcon(cairo_t* cr, const Art& a, double w, double h, double t) {
  // A picture, never a word: the work it stands for or the subject of the task.
  if (!itemArt::workIcon(cr, a.label, w, h)) itemArt::taskIcon(cr, a.label, w, h);
  (void)t;
}

void panel(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The corner radius is limited by the height, so a low panel does not turn into a pill: 40
  // pixels high gives 10, and 72 or more gives the full 18. The gold line inside follows with its
  // own, smaller radius.
  roundedRect(cr, 2, 2, w - 4, h - 4, std::min(18.0, h / 4));
  draw::fillGradient(cr, a.color.shade(0.18), a.color.shade(-0.15), 0, h, 4);
  roundedRect(cr, 9, 9, w - 18, h - 18, std::min(12.0, h / 5));
  set(cr, Color::hex(0xF5D77A, 0.85));
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // Below 60 pixels the caption would crowd the frame, as its line is fixed at 34 pixels from the
  // top, so low panels stay blank.
  if (!a.label.empty() && h >= 60)
    draw::fittedText(cr, a.label, w / 2, 34, 16, w - 40, Color::hex(0xF5D77A, 0.35), Face::SerifBold);
  (void)t;
}

void brink(cairo_t* cr, const Art& a, double w, double h) {
  // The rounded end of a plaque: the rim continues the strip's borders.
  const double r = h / 2 - 2;
  const bool left = a.variant == 0;
  cairo_new_path(cr);
  // Variant 0 is the left end, with its centre on the right edge of the picture, where the strip
  // joins. The negative direction takes the arc round through the left side; the plain one would
  // bulge out of the picture.
  if (left) {
    cairo_move_to(cr, w, 2);
    cairo_arc_negative(cr, w, h / 2, r, -kPi / 2, kPi / 2);
    cairo_line_to(cr, w, h - 2);
  } else {
    cairo_move_to(cr, 0, 2);
    cairo_arc(cr, 0, h / 2, r, -kPi / 2, kPi / 2);
  }
  cairo_close_path(cr);
  draw::fillGradient(cr, a.color.shade(0.2), a.color.shade(-0.2), 0, h, 0);
  // The fill closed the shape along its flat side, so the arc is traced anew and stroked by
  // itself. Stroking the closed shape would draw a line across the joint with the strip.
  if (left) {
    cairo_arc_negative(cr, w, h / 2, r, -kPi / 2, kPi / 2);
  } else {
    cairo_arc(cr, 0, h / 2, r, -kPi / 2, kPi / 2);
  }
  set(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

// The band runs from edge to edge with no border at its sides, and uses the same shades and the
// same gradient span as brink, so an end set beside it at equal height continues its colours.
void strip(cairo_t* cr, const Art& a, double w, double h) {
  cairo_rectangle(cr, 0, 2, w, h - 4);
  draw::fillGradient(cr, a.color.shade(0.2), a.color.shade(-0.2), 0, h, 0);
  line(cr, 0, 2.5, w, 2.5, 3, kOutline);
  line(cr, 0, h - 2.5, w, h - 2.5, 3, kOutline);
  line(cr, 0, 6, w, 6, 1, Color::hex(0xF5D77A, 0.7));
}

void roof(cairo_t* cr, const Art& a, double w, double h) {
  cairo_move_to(cr, 4, h - 3);
  cairo_line_to(cr, w * 0.22, 3);
  cairo_line_to(cr, w * 0.78, 3);
  cairo_line_to(cr, w - 4, h - 3);
  cairo_close_path(cr);
  draw::fillGradient(cr, a.color.shade(0.15), a.color.shade(-0.2), 0, h, 2);
  for (int row = 1; row < 3; ++row) {
    const double y = 3 + row * (h - 6) / 3;
    // The rows of tiles widen towards the eaves: the inset falls from 0.22 w at the top to 0 at
    // the bottom. With w = 100 and h = 96, row 1 lies at y = 33 and is inset by 14.7, so it runs
    // from 18.7 to 81.3.
    const double inset = w * 0.22 * (1 - (y - 3) / (h - 6));
    line(cr, inset + 4, y, w - inset - 4, y, 1.5, a.color.shade(-0.35));
  }
}

void grille(cairo_t* cr, const Art& a, double w, double h) {
  // Variant 1 is the raised grille: the bars keep their upper ends and lose 0.45 of the height
  // below. At h = 100 they end at 51 and not at 96.
  const double lift = a.variant == 1 ? h * 0.45 : 0;
  for (int i = 0; i < 7; ++i) {
    // Seven bars make six gaps, so the first stands at 6 and the last at w - 6.
    const double x = 6 + i * (w - 12) / 6;
    line(cr, x, 4, x, h - 4 - lift, 4, a.color.shade(-0.3));
    line(cr, x, 4, x, h - 4 - lift, 2, a.color.shade(0.25));
  }
  // Both values must be double, or the type of the list could not be deduced. The lower crossbar
  // follows the lift, so it stays on the shortened bars: at h = 100 it moves from 55 up to about
  // 30.
  for (const double y : {10.0, (h - lift) * 0.55}) line(cr, 3, y, w - 3, y, 4, a.color.shade(-0.1));
}

void counter(cairo_t* cr, const Art& a, double w, double h) {
  // The rim stays at the edge: the number sits high on the plaque. Variant 1 ends short of its
  // right edge, where the next plaque begins.
  const double right = a.variant == 1 ? w - 14 : w - 1;
  // The shape starts at x = 1, so its width is right - 1 and its edge falls on right itself: with
  // w = 100 that is 99, or 86 for variant 1.
  roundedRect(cr, 1, 1, right - 1, h - 2, std::min(10.0, h / 3));
  draw::fillGradient(cr, a.color.shade(0.18), a.color.shade(-0.15), 0, h, 2);
}

void bar(cairo_t* cr, const Art& a, double w, double h, double t) {
  roundedRect(cr, 1, 1, w - 2, h - 2, h / 2 - 1);
  draw::fillGradient(cr, a.color.shade(0.4), a.color.shade(-0.1), 0, h, 2);
  for (int i = 0; i < static_cast<int>(w / 12); ++i) {
    // The stripes are 12 pixels apart and move 12 pixels per sequence, so at t = 1 each stands
    // where its neighbour began and the loop shows no jump.
    const double x = i * 12 + std::fmod(t * 12, 12.0);
    line(cr, x, h - 3, x + 6, 3, 2, Color::hex(0xFFFFFF, 0.25));
  }
}

void tick(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The short leg is there from the start and the long one grows out of it. The limit of 1 is
  // reached at t = 0.59, after which the finished mark stays still; the 0.05 gives the long leg a
  // visible start at t = 0.
  const double p = std::min(1.0, t * 1.6 + 0.05);
  cairo_move_to(cr, w * 0.18, h * 0.55);
  cairo_line_to(cr, w * 0.42, h * 0.78);
  cairo_line_to(cr, w * 0.42 + (w * 0.4) * p, h * 0.78 - (h * 0.56) * p);
  set(cr, kOutline);
  cairo_set_line_width(cr, std::min(w, h) * 0.2);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  // The path is kept so that the coloured stroke can follow the same line, leaving the wider dark
  // one showing as a rim.
  cairo_stroke_preserve(cr);
  set(cr, a.color);
  cairo_set_line_width(cr, std::min(w, h) * 0.12);
  cairo_stroke(cr);
}

void cross(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The cross opens at 0.6 of its size, is full at t = 0.5 and holds from there on.
  const double k = 0.6 + 0.4 * std::min(1.0, t * 2);
  const double cx = w / 2, cy = h / 2, r = std::min(w, h) * 0.32 * k;
  // Stroking clears the path, so each pass builds both arms again. The dark pass covers both arms
  // before the coloured one starts, which keeps the outline out of the crossing.
  for (int pass = 0; pass < 2; ++pass) {
    cairo_move_to(cr, cx - r, cy - r);
    cairo_line_to(cr, cx + r, cy + r);
    cairo_move_to(cr, cx + r, cy - r);
    cairo_line_to(cr, cx - r, cy + r);
    set(cr, pass == 0 ? kOutline : a.color);
    cairo_set_line_width(cr, std::min(w, h) * (pass == 0 ? 0.22 : 0.13));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
  }
}

void ring(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The ring shrinks to 0.7 and grows to 1. At its largest it keeps 3 pixels free at the sides and
  // 2 above and below, enough for half of its 3 pixel stroke.
  const double pulse = 0.85 + 0.15 * std::sin(t * kTau);
  ellipse(cr, w / 2, h / 2, (w / 2 - 3) * pulse, (h / 2 - 2) * pulse);
  set(cr, a.color.withAlpha(0.25));
  cairo_fill_preserve(cr);
  set(cr, a.color.withAlpha(0.9));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
}

void arrow(cairo_t* cr, const Art& a, double w, double h, double t) {
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  // The arrow is drawn pointing down and turned by the variant: 0 stays down, 1 points up, 2 right
  // and 3 left. Values outside 0 to 3 take the nearest.
  const double rot[] = {0, kPi, -kPi / 2, kPi / 2};
  cairo_rotate(cr, rot[std::clamp(a.variant, 0, 3)]);
  const double s = std::min(w, h) / 40;
  // A picture longer than it is wide holds the arrow at its pointing end: a hint sets the other
  // end 25 px into its bubble, over its text.
  const double along = std::clamp(a.variant, 0, 3) <= 1 ? h : w;
  // The shift happens in the turned coordinates, so a positive y always leads towards the tip. For
  // 40 by 100 pointing down, s is 1 and the shift 50 - 23 = 27; the tip then lies at 27 + 18 + 3 =
  // 48 at the lowest point of its bob, 2 pixels inside the edge.
  if (along > std::min(w, h)) cairo_translate(cr, 0, along / 2 - 23 * s);
  const double bob = std::sin(t * kTau) * 3 * s;
  cairo_move_to(cr, -7 * s, -18 * s + bob);
  cairo_line_to(cr, 7 * s, -18 * s + bob);
  cairo_line_to(cr, 7 * s, 2 * s + bob);
  cairo_line_to(cr, 16 * s, 2 * s + bob);
  cairo_line_to(cr, 0, 18 * s + bob);
  cairo_line_to(cr, -16 * s, 2 * s + bob);
  cairo_line_to(cr, -7 * s, 2 * s + bob);
  cairo_close_path(cr);
  cairo_restore(cr);
  fillStroke(cr, a.color, 2);
}

void starShape(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double r = std::min(w, h) / 2 - 3;
  // The centre is set a little below the middle because a star's points reach less far down than
  // up. The star rocks by 0.15 radians to either side and does not turn right round.
  draw::star(cr, w / 2, h / 2 + r * 0.06, r, r * 0.45, std::sin(t * kTau) * 0.15);
  fillStroke(cr, a.broken ? Color::hex(0x6A5A4A, 0.6) : a.color, 2);
  if (!a.label.empty())
    draw::fittedText(cr, a.label, w / 2, h / 2 + r * 0.25, r * 0.6, r, Color::hex(0xFFFFFF), Face::SansBold, 2);
}

void shard(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Also paints the Diamond look. When broken, the colour thins from full to 0.2 and the line of
  // light to nothing as t goes to 1; otherwise t has no effect.
  const double fade = a.broken ? 1 - t : 1;
  cairo_move_to(cr, w / 2, 2);
  cairo_line_to(cr, w - 3, h * 0.4);
  cairo_line_to(cr, w / 2, h - 2);
  cairo_line_to(cr, 3, h * 0.4);
  cairo_close_path(cr);
  fillStroke(cr, a.color.withAlpha(0.2 + 0.8 * fade), 1.5);
  line(cr, w / 2, 6, w / 2, h - 6, 1, Color::hex(0xFFFFFF, 0.5 * fade));
}

void glow(cairo_t* cr, const Art& a, double w, double h, double t) {
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, std::min(w, h) / 2);
  const double k = 0.55 + 0.45 * std::sin(t * kTau);
  cairo_pattern_add_color_stop_rgba(p, 0, a.color.r, a.color.g, a.color.b, 0.9 * k);
  // The outer stop has to be fully transparent: cairo_paint covers the whole clip area, and a
  // radial gradient carries its last colour on beyond its radius, so any remaining opacity would
  // tint the corners.
  cairo_pattern_add_color_stop_rgba(p, 1, a.color.r, a.color.g, a.color.b, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  // The context holds its own reference to the pattern once it is set as the source, so this gives
  // up only the one taken at creation.
  cairo_pattern_destroy(p);
}

void sparkles(cairo_t* cr, const Art& a, double w, double h, double t) {
  for (int i = 0; i < 8; ++i) {
    // Each star has its own place in the cycle and fades to nothing as it ends, so the eight jump
    // back to the bottom at different moments and unseen.
    const double p = std::fmod(t + scatter(i, 21), 1.0);
    const double x = w * (0.15 + 0.7 * scatter(i, 22));
    const double y = h * (0.9 - 0.8 * p);
    draw::star(cr, x, y, std::min(w, h) * 0.08 * (1 - p * 0.5), std::min(w, h) * 0.03, p * kPi);
    set(cr, a.color.withAlpha(1 - p));
    cairo_fill(cr);
  }
}

void dust(cairo_t* cr, const Art& a, double w, double h, double t) {
  for (int i = 0; i < 4; ++i) {
    const double ang = i * kTau / 4 + 0.4;
    // Four puffs spread outwards while growing and fading, and are gone at t = 1. Nothing here
    // wraps, so the cloud is a single burst.
    const double r = std::min(w, h) * (0.12 + 0.3 * t);
    ellipse(cr, w / 2 + std::cos(ang) * r, h / 2 + std::sin(ang) * r * 0.6, std::min(w, h) * (0.15 + 0.1 * t),
            std::min(w, h) * (0.12 + 0.08 * t));
    set(cr, a.color.withAlpha(0.75 * (1 - t)));
    cairo_fill(cr);
  }
}

void lightning(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Flashes three times per sequence. At t = 0.1 the wrapped phase is 0.3 and the bolt is bright;
  // at t = 0.2 it is 0.6 and the bolt dims to 0.35; at t = 0.4 it is 0.2 and bright again. The
  // outline takes the same opacity.
  const double on = std::fmod(t * 3, 1.0) < 0.5 ? 1 : 0.35;
  cairo_move_to(cr, w * 0.55, 0);
  cairo_line_to(cr, w * 0.35, h * 0.45);
  cairo_line_to(cr, w * 0.52, h * 0.45);
  cairo_line_to(cr, w * 0.38, h);
  cairo_line_to(cr, w * 0.7, h * 0.38);
  cairo_line_to(cr, w * 0.52, h * 0.38);
  cairo_line_to(cr, w * 0.7, 0);
  cairo_close_path(cr);
  fillStroke(cr, a.color.withAlpha(on), 2, kOutline.withAlpha(on));
}

void rain(cairo_t* cr, const Art& a, double w, double h, double t) {
  ellipse(cr, w / 2, h * 0.18, w * 0.4, h * 0.14);
  set(cr, Color::hex(0x8090A0, 0.85));
  cairo_fill(cr);
  for (int i = 0; i < 14; ++i) {
    const double x = w * (0.15 + 0.7 * scatter(i, 31));
    // A drop starts just inside the lower edge of the cloud, which reaches 0.32 h, and falls to
    // 0.95 h. Its own offset keeps the drops from falling in rows.
    const double y = h * 0.3 + std::fmod(t + scatter(i, 32), 1.0) * h * 0.65;
    line(cr, x, y, x - 2, y + 8, 2, a.color);
  }
}

void hearts(cairo_t* cr, const Art& a, double w, double h, double t) {
  for (int i = 0; i < 5; ++i) {
    // Five hearts are spaced a fifth of the cycle apart. The sideways sway uses the heart's own
    // phase, so it starts and ends on its base line, and both fill and outline have faded out when
    // it starts again.
    const double p = std::fmod(t + i / 5.0, 1.0);
    const double x = w * (0.2 + 0.6 * scatter(i, 41)) + std::sin(p * kTau) * 4;
    const double y = h * (0.9 - 0.75 * p);
    const double s = std::min(w, h) / 64 * (1.2 - p * 0.4);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    cairo_move_to(cr, 0, 6);
    cairo_curve_to(cr, -14, -6, -6, -16, 0, -8);
    cairo_curve_to(cr, 6, -16, 14, -6, 0, 6);
    // The scale applies to the heart's points only; the outline drawn after the restore keeps its
    // width of 1.2 whatever the heart's size.
    cairo_restore(cr);
    fillStroke(cr, a.color.withAlpha(1 - p), 1.2, kOutline.withAlpha(1 - p));
  }
}

void swirl(cairo_t* cr, const Art& a, double w, double h, double t) {
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_rotate(cr, t * kTau);
  for (int arm = 0; arm < 3; ++arm) {
    // The turns add up within the one save, so the three arms lie at a third, two thirds and a
    // whole turn beyond the common rotation.
    cairo_rotate(cr, kTau / 3);
    cairo_move_to(cr, 0, 0);
    for (int i = 1; i < 20; ++i) {
      const double ang = i * 0.3;
      // The last point, i = 19, lies at 0.43 of the shorter side, so the arms stay inside the box.
      // The squeeze by 0.6 is applied before the rotation, so each flattened arm turns as a rigid
      // shape.
      const double r = i * std::min(w, h) / 44;
      cairo_line_to(cr, std::cos(ang) * r, std::sin(ang) * r * 0.6);
    }
    set(cr, a.color.withAlpha(0.8));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void water(cairo_t* cr, const Art& a, double w, double h, double t) {
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, a.color);
  cairo_fill(cr);
  for (int row = 0; row < 6; ++row) {
    const double y = (row + 0.5) * h / 6;
    cairo_move_to(cr, 0, y);
    // Each line holds two whole waves across the width, so its height at the left edge equals that
    // at the right and copies can lie side by side. Time adds one whole turn, which closes the
    // loop.
    for (int x = 0; x <= static_cast<int>(w); x += 4)
      cairo_line_to(cr, x, y + std::sin(x / w * kTau * 2 + t * kTau + row) * 3);
    set(cr, a.color.shade(0.3).withAlpha(0.7));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

void cloud(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Every puff inside the picture: one running past its edge would be cut flat.
  for (int i = 0; i < 5; ++i) {
    // The centres go from 0.2 to 0.8 of the width with a radius of 0.16, so the puffs span 0.04 to
    // 0.96. Vertically a centre stays within 0.35 and 0.65, and the radius of 0.32 leaves at least
    // 0.03 free.
    ellipse(cr, w * (0.2 + 0.15 * i), h * (0.5 - 0.15 * std::sin(i * 1.3)), w * 0.16, h * 0.32);
    set(cr, a.color.withAlpha(0.9));
    cairo_fill(cr);
  }
  (void)t;
}

void bird(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The variant is the number of birds, with at least one for 0 or less. Flocks of more than two
  // are drawn at half the size, so they have room.
  const int n = std::max(1, a.variant);
  for (int i = 0; i < n; ++i) {
    const double x = w * (0.2 + 0.6 * scatter(i, 51));
    const double y = h * (0.25 + 0.5 * scatter(i, 52));
    const double flap = std::sin(t * kTau + i) * 0.5;
    const double s = std::min(w, h) / (n > 2 ? 10 : 5);
    cairo_move_to(cr, x - s, y - s * flap);
    cairo_curve_to(cr, x - s * 0.5, y - s * 0.6, x - s * 0.2, y - s * 0.2, x, y);
    cairo_curve_to(cr, x + s * 0.2, y - s * 0.2, x + s * 0.5, y - s * 0.6, x + s, y - s * flap);
    set(cr, a.color);
    cairo_set_line_width(cr, std::max(1.5, s * 0.2));
    cairo_stroke(cr);
  }
}

void sign(cairo_t* cr, const Art& a, double w, double h, double t) {
  line(cr, w / 2, h - 4, w / 2, h * 0.3, 5, kOutline);
  line(cr, w / 2, h - 4, w / 2, h * 0.3, 3, Color::hex(0x8B5A2B));
  // Moves the origin to the top of the post and sways the board round that point, so it stays
  // attached. The post itself is drawn before, in fixed coordinates.
  cairo_save(cr);
  cairo_translate(cr, w / 2, h * 0.3);
  cairo_rotate(cr, std::sin(t * kTau) * 0.06);
  cairo_move_to(cr, -w * 0.4, -h * 0.12);
  cairo_line_to(cr, w * 0.32, -h * 0.12);
  cairo_line_to(cr, w * 0.45, 0);
  cairo_line_to(cr, w * 0.32, h * 0.12);
  cairo_line_to(cr, -w * 0.4, h * 0.12);
  cairo_close_path(cr);
  cairo_restore(cr);
  fillStroke(cr, a.color, 2);
}

/// A flurry over the results dialog, looped for as long as it stays open. Each piece is the same
/// piece from one frame to the next: it fades in, drifts down a short way, swaying, spinning and
/// turning over (its width swings as its flat side turns away), fades out and comes again at the top
/// of its path. Every motion makes whole turns in the sequence, so the last frame leads into the
/// first; the drift stays short, so a loop that starts again a few frames in skips little.
void confetti(cairo_t* cr, const Art& a, double w, double h, double t) {
  const Color colors[] = {Color::hex(0xE84A5F), Color::hex(0xF5C542), Color::hex(0x3FA7D6), Color::hex(0x59CD90),
                          Color::hex(0xB56AE0)};
  constexpr int kPieces = 24;
  // A piece is 8 x 4: it stays clear of the frame's edges, where it would be cut.
  const double sway = w * 0.035, drift = h * 0.3, edge = 5;
  for (int i = 0; i < kPieces; ++i) {
    // Spread across the width in even steps with some jitter, so pieces neither clump nor line up.
    const double x0 = edge + sway + (w - 2 * (edge + sway)) * (i + scatter(i, 61)) / kPieces;
    // The start leaves room for the whole drift, so even the lowest piece ends its path above the
    // bottom margin.
    const double y0 = edge + (h - 2 * edge - drift) * scatter(i, 62);
    // Colours go round by height, so no colour gathers at the top or the bottom: the dialog lays
    // many of these frames over one another, which would show such a band plainly.
    int below = 0;
    // Counts the pieces that start higher, with the index settling ties, so below is a distinct
    // rank from 0 to 23. Taking it modulo 5 then gives neighbours in height different colours.
    for (int j = 0; j < kPieces; ++j) below += scatter(j, 62) < scatter(i, 62) || (scatter(j, 62) == scatter(i, 62) && j < i);
    const double life = std::fmod(scatter(i, 63) + t, 1.0);
    // In over the first eighth of its life, out over the last, eased so it never pops.
    const double fade = std::clamp(std::min(life, 1 - life) * 8, 0.0, 1.0);
    // The usual smooth step: it starts and ends with no slope. A life of 1/16 gives a fade of 0.5,
    // and 0.25 * 2 = 0.5 shown.
    const double shown = fade * fade * (3 - 2 * fade);
    // Whole numbers, as needed for the loop to close, mixed by index so neighbours move
    // differently: piece 3 swings twice, spins backwards and turns over twice per sequence.
    const int swings = 1 + i % 2, spins = i % 3 == 0 ? -1 : 1, flips = 1 + i / 2 % 2;
    const double x = x0 + sway * std::sin((swings * t + scatter(i, 64)) * kTau);
    const double y = y0 + drift * life;
    const double turn = std::cos((flips * t + scatter(i, 65)) * kTau);
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, (spins * t + scatter(i, 66)) * kTau);
    // The lower limit keeps a piece visible as a thin line when it is edge on. It also keeps the
    // scale off 0, which would make the matrix impossible to invert and put the cairo context into
    // an error state that stops all later drawing.
    cairo_scale(cr, std::max(std::fabs(turn), 0.15), 1);
    cairo_rectangle(cr, -4, -2, 8, 4);
    // The back of a piece is a shade darker, so a piece turning over shows it.
    const Color c = colors[below % 5];
    set(cr, (turn < 0 ? c.shade(-0.18) : c).withAlpha(shown));
    cairo_fill(cr);
    cairo_restore(cr);
  }
  (void)a;
}

void orb(cairo_t* cr, const Art& a, double w, double h, double t) {
  const double r = std::min(w, h) / 2 - 4;
  const double bob = std::sin(t * kTau) * r * 0.08;
  // The bright inner circle sits up and to the left of the middle, which makes the disc look like
  // a lit ball. It lies well inside the outer circle, and both follow the bob, so the light moves
  // with the orb.
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2 - r / 3, h / 2 - r / 3 + bob, r / 8, w / 2, h / 2 + bob, r);
  const Color hi = a.color.shade(0.6), lo = a.color.shade(-0.2);
  cairo_pattern_add_color_stop_rgba(p, 0, hi.r, hi.g, hi.b, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, lo.r, lo.g, lo.b, 1);
  ellipse(cr, w / 2, h / 2 + bob, r, r);
  cairo_set_source(cr, p);
  // The path is kept for the outline below. The pattern can be given up straight after, as the
  // context still holds its own reference while it is the source.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  set(cr, kOutline);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The sign of what it grants, never a letter.
  if (!a.label.empty()) itemArt::godSign(cr, a.label, w / 2, h / 2 + bob, r * 0.6);
}

void particles(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The spark shrinks from 0.42 to 0.12 of the shorter side over the sequence; its colours stay
  // the same, as the stops are relative to the radius.
  const double r = std::min(w, h) * (0.12 + 0.3 * (1 - t));
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, r);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 0.4, a.color.r, a.color.g, a.color.b, 0.9);
  cairo_pattern_add_color_stop_rgba(p, 1, a.color.r, a.color.g, a.color.b, 0);
  cairo_set_source(cr, p);
  cairo_paint(cr);
  cairo_pattern_destroy(p);
}

void caret(cairo_t* cr, const Art& a, double w, double h) {
  // Variant 0 points up, any other value down; the two differ only in which edge carries the tip.
  cairo_move_to(cr, 2, a.variant == 0 ? h - 2 : 2);
  cairo_line_to(cr, w / 2, a.variant == 0 ? 2 : h - 2);
  cairo_line_to(cr, w - 2, a.variant == 0 ? h - 2 : 2);
  cairo_close_path(cr);
  fillStroke(cr, a.color, 1.5);
}

void slider(cairo_t* cr, const Art& a, double w, double h) {
  roundedRect(cr, 2, h / 2 - 5, w - 4, 10, 5);
  draw::fillGradient(cr, a.color.shade(-0.3), a.color.shade(0.1), h / 2 - 5, h / 2 + 5, 2);
  // Nine marks stand at the tenths between the ends, which themselves have none. They reach 12
  // pixels below the middle, so the picture has to be more than 24 pixels high to show them whole.
  for (int i = 1; i < 10; ++i) line(cr, w * i / 10, h / 2 + 8, w * i / 10, h / 2 + 12, 1.5, kOutline);
}

void knob(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Variant 1 is the filled dot of a radio button, which pulses between 0.22 and 0.28 of the
  // shorter side; the round handle below does not move.
  if (a.variant == 1) {  // radio mark
    ellipse(cr, w / 2, h / 2, std::min(w, h) * (0.25 + 0.03 * std::sin(t * kTau)), std::min(w, h) * (0.25 + 0.03 * std::sin(t * kTau)));
    fillStroke(cr, a.color, 1.5);
    return;
  }
  ellipse(cr, w / 2, h / 2, std::min(w, h) / 2 - 2, std::min(w, h) / 2 - 2);
  draw::fillGradient(cr, a.color.shade(0.4), a.color.shade(-0.2), 0, h, 2);
}

void check(cairo_t* cr, const Art& a, double w, double h) {
  // Only the empty box; no mark is drawn in it, whatever the Art says.
  roundedRect(cr, 2, 2, w - 4, h - 4, 5);
  draw::fillGradient(cr, a.color.shade(0.3), a.color.shade(-0.1), 0, h, 2.5);
}

void plate(cairo_t* cr, const Art& a, double w, double h) {
  ellipse(cr, w / 2, h * 0.6, w / 2 - 2, h * 0.3);
  fillStroke(cr, a.color, 2);
  // The hollow is set slightly higher than the plate, leaving 0.07 h of rim behind and 0.17 h in
  // front, as seen from above. Its width needs a picture wider than 16 pixels.
  ellipse(cr, w / 2, h * 0.55, w / 2 - 8, h * 0.18);
  set(cr, a.color.shade(0.3));
  cairo_fill(cr);
}

/// A pair of eyes side by side across the box. Open (variant 1): white, with a dark pupil looking
/// ahead. Shut (variant 0): lids of the face's colour `a.color`, each with its lash line, a little
/// larger than the open eyes, so that lids drawn in a box of the same size and place cover them.
void eyes(cairo_t* cr, const Art& a, double w, double h) {
  for (int e = -1; e <= 1; e += 2) {
    const double x = w / 2 + e * w * 0.25, y = h / 2;
    if (a.variant == 1) {
      ellipse(cr, x, y, w * 0.16, h * 0.4);
      set(cr, Color::hex(0xFFFFFF));
      cairo_fill(cr);
      // The lower limit keeps the pupil visible in very small pictures: at a width of 10 the share
      // would be 0.65 pixels, and 1.1 is used.
      ellipse(cr, x, y + h * 0.06, std::max(1.1, w * 0.065), h * 0.22);
      set(cr, kOutline);
      cairo_fill(cr);
    } else {
      // The lid spans 0.21 w by 0.5 h where the open eye has 0.16 w by 0.4 h, both on the same
      // centre; shrinking it would let the white show round a shut eye.
      ellipse(cr, x, y, w * 0.21, h * 0.5);
      set(cr, a.color);
      cairo_fill(cr);
      cairo_move_to(cr, x - w * 0.15, y - h * 0.05);
      cairo_curve_to(cr, x - w * 0.07, y + h * 0.3, x + w * 0.07, y + h * 0.3, x + w * 0.15, y - h * 0.05);
      set(cr, kOutline);
      cairo_set_line_width(cr, std::max(1.0, w * 0.05));
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      cairo_stroke(cr);
    }
  }
}

/// A piece of the tutorial's bubble. The pieces stack into one dark plate with a rim and a gold
/// line: the top and the bottom reach 5 px past the bubble's edges with their rounded corners, the
/// middle is the straight stretch between them and may run under them.
void bubble(cairo_t* cr, const Art& a, double w, double h) {
  constexpr double kRadius = 10;
  // The plate's extent within this piece: a middle's ends lie beyond it, out of sight.
  const double top = a.variant == 1 ? 0 : -2 * kRadius;
  // Variant 1 is the top piece and 2 the bottom one. A middle piece 50 high gets a plate from -20
  // to 70, so its rounded ends fall outside and only straight sides remain.
  const double bottom = a.variant == 2 ? h : h + 2 * kRadius;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, w, h);
  // Cuts off the parts of the plate that lie beyond this piece, which would otherwise be painted
  // over whatever adjoins the box. The restore at the end lifts the clip.
  cairo_clip(cr);
  roundedRect(cr, 1.5, top + 1.5, w - 3, bottom - top - 3, kRadius);
  set(cr, a.color);
  cairo_fill_preserve(cr);
  set(cr, kOutline);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  roundedRect(cr, 6.5, top + 6.5, w - 13, bottom - top - 13, kRadius - 4);
  set(cr, Color::hex(0xF5D77A, 0.8));
  cairo_set_line_width(cr, 1.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

void mask(cairo_t* cr, const Art& a, double w, double h) {
  if (a.variant == 1) {
    // The tutorial's hole: black (clear) in the middle, softening to white (as dark as the rest of
    // the overlay) short of the edge and white out to the corners.
    cairo_rectangle(cr, 0, 0, w, h);
    set(cr, Color::hex(0xFFFFFF));
    cairo_fill(cr);
    const double r = std::min(w, h) / 2;
    cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, 0, w / 2, h / 2, r);
    cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 1);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 0, 0, 0, 1);
    // All stops are opaque: the mask is expressed in black and white, not in transparency. It is
    // black out to 0.6 of the radius, blends to white by 0.95, and beyond the radius cairo carries
    // the white on.
    cairo_pattern_add_color_stop_rgba(p, 0.95, 1, 1, 1, 1);
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 1, 1, 1);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    return;
  }
  // White where the picture shows, black where it is cut away; softened edges.
  cairo_rectangle(cr, 0, 0, w, h);
  set(cr, Color::hex(0x000000));
  cairo_fill(cr);
  // White holds out to 0.3 of the shorter side from the middle and reaches black at 0.55, with an
  // even blend between; at 0.425 it is mid grey.
  cairo_pattern_t* p = cairo_pattern_create_radial(w / 2, h / 2, std::min(w, h) * 0.3, w / 2, h / 2, std::min(w, h) * 0.55);
  cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 1, 1);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 1);
  cairo_set_source(cr, p);
  cairo_save(cr);
  cairo_translate(cr, w / 2, h / 2);
  cairo_scale(cr, w / std::min(w, h), h / std::min(w, h));
  cairo_translate(cr, -w / 2, -h / 2);
  cairo_paint(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(p);
  (void)a;
}

/// A landscape: sky, sea, hills and a caption. Variant picks the palette of the episode.
void scene(cairo_t* cr, const Art& a, double w, double h, double t) {
  cairo_rectangle(cr, 0, 0, w, h * 0.55);
  draw::fillGradient(cr, Color::hex(0x7EC8F0), Color::hex(0xFDE9C8), 0, h * 0.55, 0);
  // Variant 1 covers the day sky painted just before with its own gradient over the whole box; the
  // sun, the sea and the islands below then pick matching colours by the same test.
  if (a.variant == 1) {  // underworld
    cairo_rectangle(cr, 0, 0, w, h);
    draw::fillGradient(cr, Color::hex(0x3A1020), Color::hex(0xA0401A), 0, h, 0);
  }
  ellipse(cr, w * 0.8, h * 0.18, std::min(w, h) * 0.07, std::min(w, h) * 0.07);
  set(cr, a.variant == 1 ? Color::hex(0xFF7A2A) : Color::hex(0xFFF2A0));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, h * 0.55, w, h * 0.45);
  set(cr, a.variant == 1 ? Color::hex(0x601A10) : Color::hex(0x3A7FB8));
  cairo_fill(cr);
  for (int i = 0; i < 3; ++i) {
    const double x = w * (0.15 + 0.35 * i) + std::sin(t * kTau) * 4;
    ellipse(cr, x, h * 0.62, w * 0.2, h * 0.14);
    fillStroke(cr, (a.variant == 1 ? Color::hex(0x4A2A20) : a.color).shade(0.1 * i), 2);
  }
  for (int i = 0; i < 4; ++i) {
    const double y = h * (0.72 + 0.06 * i);
    line(cr, w * 0.05 + std::fmod(t * w * 0.2 + i * 40, w * 0.3), y, w * 0.15 + std::fmod(t * w * 0.2 + i * 40, w * 0.3), y, 2,
         Color::hex(0xCFE8FF, 0.6));
  }
  // A landmark on the middle island, chosen by the caption so the story pictures differ.
  const std::string_view title = a.label;
  Art landmark{Look::Temple, a.color.shade(-0.2), "", 3};
  // The caption is searched for these words, upper and lower case as written, and the first match
  // wins. A caption without any of them, or an empty one, keeps the finished temple set above.
  if (title.find("Kraken") != std::string_view::npos) landmark = Art{Look::Creature, Color::hex(0x6A3A8A), "", 2};
  else if (title.find("Dragon") != std::string_view::npos) landmark = Art{Look::Creature, Color::hex(0xC03A20), "", 4};
  else if (title.find("Cerberus") != std::string_view::npos) landmark = Art{Look::Creature, Color::hex(0x4A3030), "", 0};
  else if (title.find("Raft") != std::string_view::npos || title.find("Charon") != std::string_view::npos ||
           title.find("Syracuse") != std::string_view::npos)
    landmark = Art{Look::Ship, Color::hex(0xE8E0C8)};
  else if (title.find("Sirens") != std::string_view::npos) landmark = Art{Look::Bird, Color::hex(0xFFFFFF), "", 3};
  else if (title.find("Zevuz") != std::string_view::npos) landmark = Art{Look::Figure, Color::hex(0xE8E0F0), "pray", 5};
  else if (title.find("Dirivo") != std::string_view::npos || title.find("Heroes") != std::string_view::npos)
    landmark = Art{Look::Figure, Color::hex(0x3A6AC0), "axe", 4};
  else if (title.find("Hyper") != std::string_view::npos || title.find("Persian") != std::string_view::npos)
    landmark = Art{Look::Tree, Color::hex(0x4A9A3A), "", 2};
  else if (title.find("Melting") != std::string_view::npos || title.find("Throne") != std::string_view::npos)
    landmark = Art{Look::Fire, Color::hex(0xF59A1E)};
  cairo_save(cr);
  // The landmark gets a square box, limited by both sides of the scene. With 400 by 300 it is
  // min(120, 135) = 120 wide, and runs from y = 78 to 198, so its foot rests on the middle island,
  // whose centre is at 186.
  const double tw = std::min(w * 0.3, h * 0.45);
  cairo_translate(cr, w * 0.5 - tw / 2, h * 0.62 - tw * 0.9);
  // Calls back into the dispatcher for one more level only: none of the looks chosen above is a
  // scene. A scene as landmark would paint itself inside itself without end.
  paintArt(cr, landmark, tw, tw, t);
  cairo_restore(cr);
  if (!a.label.empty()) {
    // The caption bar shrinks with low pictures: at h = 300 it is 36 high and starts 44 above the
    // bottom, at h = 100 it is 18 high and starts 22 above.
    roundedRect(cr, w * 0.1, h - std::min(44.0, h * 0.22), w * 0.8, std::min(36.0, h * 0.18), 8);
    set(cr, Color::hex(0x2B1D12, 0.6));
    cairo_fill(cr);
    draw::fittedText(cr, a.label, w / 2, h - std::min(44.0, h * 0.22) + std::min(26.0, h * 0.13), std::min(22.0, h * 0.12),
                     w * 0.75, Color::hex(0xFFF4D6), Face::SerifBold);
  }
}

void labelBox(cairo_t* cr, const Art& a, double w, double h, double t) {
  // The same shift goes into the box and its text, so they float as one by 4 percent of the
  // shorter side, while the gradient stays fixed to the picture.
  const double bob = std::sin(t * kTau) * std::min(w, h) * 0.04;
  roundedRect(cr, 3, 3 + bob, w - 6, h - 6, std::min(w, h) * 0.2);
  draw::fillGradient(cr, a.color.shade(0.2), a.color.shade(-0.2), 0, h, 2.5);
  draw::fittedText(cr, a.label, w / 2, h / 2 + std::min(w, h) * 0.1 + bob, std::min(w, h) * 0.3, w - 12, Color::hex(0xFFF4D6),
                   Face::CondensedBold, 2.5);
}

}  // namespace

void paintArt(cairo_t* cr, const Art& a, double w, double h, double t) {
  // Paired with the restore after the switch, this keeps a painter's colour, pen, cap and
  // transform from reaching the caller. The current path is not part of what cairo saves, so a
  // painter has to use up or clear its own path.
  cairo_save(cr);
  // There is no default case, so a look without an entry draws nothing, and compilers that check
  // switches over enumerations can report it. A new look needs its painter above and a line here.
  switch (a.look) {
    case Look::Figure: figure(cr, a, w, h, t); break;
    case Look::Creature: creature(cr, a, w, h, t); break;
    case Look::Building: building(cr, a, w, h, t); break;
    case Look::Field: field(cr, a, w, h, t); break;
    case Look::Altar: altar(cr, a, w, h, t); break;
    case Look::Bridge: bridge(cr, a, w, h, t); break;
    case Look::Fire: fire(cr, a, w, h, t); break;
    case Look::Rocks: rocks(cr, a, w, h, t); break;
    case Look::Logs: logs(cr, a, w, h, t); break;
    case Look::Hole: hole(cr, a, w, h, t); break;
    case Look::Mine: mine(cr, a, w, h, t); break;
    case Look::Crystal: crystal(cr, a, w, h, t); break;
    case Look::Ship: ship(cr, a, w, h, t); break;
    case Look::Tree: tree(cr, a, w, h, t); break;
    case Look::Temple: temple(cr, a, w, h, t); break;
    case Look::Icon: icon(cr, a, w, h, t); break;
    case Look::TaskIcon: taskIcon(cr, a, w, h, t); break;
    case Look::Panel: panel(cr, a, w, h, t); break;
    case Look::Roof: roof(cr, a, w, h); break;
    case Look::Grille: grille(cr, a, w, h); break;
    case Look::Counter: counter(cr, a, w, h); break;
    case Look::Brink: brink(cr, a, w, h); break;
    case Look::Strip: strip(cr, a, w, h); break;
    case Look::Bar: bar(cr, a, w, h, t); break;
    case Look::Tick: tick(cr, a, w, h, t); break;
    case Look::Cross: cross(cr, a, w, h, t); break;
    case Look::Ring: ring(cr, a, w, h, t); break;
    case Look::Arrow: arrow(cr, a, w, h, t); break;
    case Look::Star: starShape(cr, a, w, h, t); break;
    case Look::Shard: shard(cr, a, w, h, t); break;
    case Look::Diamond: shard(cr, a, w, h, t); break;
    case Look::Glow: glow(cr, a, w, h, t); break;
    case Look::Sparkles: sparkles(cr, a, w, h, t); break;
    case Look::Dust: dust(cr, a, w, h, t); break;
    case Look::Lightning: lightning(cr, a, w, h, t); break;
    case Look::Rain: rain(cr, a, w, h, t); break;
    case Look::Hearts: hearts(cr, a, w, h, t); break;
    case Look::Swirl: swirl(cr, a, w, h, t); break;
    case Look::Water: water(cr, a, w, h, t); break;
    case Look::Cloud: cloud(cr, a, w, h, t); break;
    case Look::Bird: bird(cr, a, w, h, t); break;
    case Look::Sign: sign(cr, a, w, h, t); break;
    case Look::Confetti: confetti(cr, a, w, h, t); break;
    case Look::Scene: scene(cr, a, w, h, t); break;
    case Look::Merchant: merchant(cr, a, w, h, t); break;
    case Look::Sheep: sheep(cr, a, w, h, t); break;
    case Look::Orb: orb(cr, a, w, h, t); break;
    case Look::Particles: particles(cr, a, w, h, t); break;
    case Look::Caret: caret(cr, a, w, h); break;
    case Look::Slider: slider(cr, a, w, h); break;
    case Look::Knob: knob(cr, a, w, h, t); break;
    case Look::Check: check(cr, a, w, h); break;
    case Look::Plate: plate(cr, a, w, h); break;
    case Look::Eyes: eyes(cr, a, w, h); break;
    case Look::Mask: mask(cr, a, w, h); break;
    case Look::Bubble: bubble(cr, a, w, h); break;
    case Look::Label: labelBox(cr, a, w, h, t); break;
  }
  cairo_restore(cr);
}

}  // namespace orv::tools::content
