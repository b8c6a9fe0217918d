/*
 * Paints the story illustrations from a table of scenes instead of loading image files. Pictures
 * are matched to scenes by name, given a frame size and handed a painting callback that keeps a
 * pointer to the scene. When called, it lays down the sky, the ground, the scene's things in table
 * order and lastly the caption, so later steps cover earlier ones. Things are placed by fractions
 * of the picture, while some details such as line widths and wave spacing are fixed in pixels. The
 * painters share one cairo context, so they set their own colours and undo the transforms and
 * clips they apply.
 */
#include "StoryArt.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "Draw.h"

namespace orv::tools::content::storyArt {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Besides the backdrop, the sky tints the ground: Night and Ember select the darker colours in
// `ground`.
enum class Sky { Day, Dusk, Storm, Night, Ember, Pale, Gold };
// Also fixes how high the horizon lies, through `horizonOf`.
enum class Ground { Sea, Coast, Hills, Desert, Snow, Cave, Lava, City, Deep };

/// What stands in a scene. Positions and sizes are fractions of the picture: x of the thing's
/// middle, y of its foot, s of its height.
enum class Thing {
  // `paintThing` has a case for each of these and no default, so a new name without a case would
  // paint nothing. Moon and Rays are exceptions to the rule above: their y is the centre and their
  // s a radius.
  Ship, Wreck, Raft, Ferry, Temple, Ruin, Palace, Towers, Hero, Priestess, Guard, Kraken, Spirit,
  Dragon, Hound, Siren, Eggs, Throne, LavaFall, Waterfall, Palm, Pine, Tree, Net, Lightning, Smoke,
  Balcony, Giant, Peaks, Gate, Rays, Bridge, Fire, Altar, Stones, Moon, Waves, Column,
};

// One thing in a scene. For example, a ship at {0.2, 0.72, 0.22} in a 420 by 330 picture has its
// middle at x = 84, its foot at y = 237.6 and a height of 72.6 pixels.
struct Placed {
  Thing thing;
  double x, y, s;
  // 0 stands for "not given" and becomes a default brown in `paintThing`, so pure black cannot be
  // asked for. Things with fixed colours ignore this value.
  uint32_t color = 0;
  // Read for Hero, Priestess and Guard; the other things choose their own.
  int variant = 0;
};

// One illustration, a row of the table below.
struct Scene {
  const char* name;  ///< below "story/"
  const char* caption;
  // Selects the smaller frame in `size`.
  bool shared;       ///< one of two pictures on its page
  Sky sky;
  Ground ground;
  // Painted from first to last, so whatever should stand in front must come later in the list.
  std::vector<Placed> things;
};

// The heroes' colours, as on the map.
constexpr uint32_t kDirivo = 0x3A6AC0, kDeradi = 0x3A9A4A, kVadez = 0xC03A3A, kZevuz = 0xE8E0F0;

// Built on the first call and kept until the program ends. `find` hands out pointers into this
// vector, and the callbacks made by `add` hold on to them, so it must stay unchanged. Names have
// to be unique, because a search stops at the first match.
const std::vector<Scene>& scenes() {
  static const std::vector<Scene> all = {
      {"levels/intro.jpg", "The Storm", false, Sky::Storm, Ground::Coast,
       {{Thing::Lightning, 0.3, 0.42, 0.4}, {Thing::Waves, 0.3, 0.85, 0.3}, {Thing::Wreck, 0.32, 0.78, 0.32},
        {Thing::Ruin, 0.78, 0.72, 0.34}, {Thing::Hero, 0.62, 0.86, 0.22, kDirivo, 6}, {Thing::Hero, 0.7, 0.88, 0.22, kDeradi, 6}}},
      {"levels/intro2.jpg", "Empty Nets", false, Sky::Dusk, Ground::Coast,
       {{Thing::Net, 0.5, 0.86, 0.2}, {Thing::Ship, 0.22, 0.7, 0.2}, {Thing::Hero, 0.74, 0.88, 0.24, 0x8A6A4A, 2},
        {Thing::Hero, 0.86, 0.9, 0.24, 0x6A5A7A, 8}, {Thing::Stones, 0.62, 0.93, 0.08}}},
      {"heroesFight.jpg", "The Heroes Fight", false, Sky::Day, Ground::Hills,
       {{Thing::Bridge, 0.5, 0.78, 0.3}, {Thing::Guard, 0.62, 0.8, 0.34, 0x8A3A2A, 1}, {Thing::Guard, 0.78, 0.82, 0.3, 0x7A3A2A, 1},
        {Thing::Hero, 0.3, 0.86, 0.28, kDirivo, 3}, {Thing::Hero, 0.18, 0.9, 0.28, kDeradi, 3}}},
      {"levels/kraken.jpg", "The Kraken", true, Sky::Storm, Ground::Deep,
       {{Thing::Kraken, 0.5, 0.9, 0.62, 0x6A3A8A}, {Thing::Ship, 0.2, 0.72, 0.22}}},
      {"ZevuzSaved.jpg", "Zevuz Saved", true, Sky::Night, Ground::Sea,
       {{Thing::Ship, 0.5, 0.8, 0.36}, {Thing::Priestess, 0.5, 0.62, 0.24, kZevuz, 5}, {Thing::Moon, 0.82, 0.2, 0.1}}},
      {"Atlantis.jpg", "Atlantis", false, Sky::Day, Ground::Deep,
       {{Thing::Towers, 0.5, 0.92, 0.5, 0x7ACFD8}, {Thing::Temple, 0.25, 0.94, 0.26}, {Thing::Column, 0.82, 0.95, 0.3}}},
      {"levels/poseidon.jpg", "Poseidon", true, Sky::Storm, Ground::Sea,
       {{Thing::Giant, 0.5, 0.86, 0.7, 0x2A7AB0}, {Thing::Waves, 0.5, 0.95, 0.25}}},
      {"PoseidonPalace.jpg", "Poseidon's Palace", true, Sky::Gold, Ground::Deep,
       {{Thing::Palace, 0.5, 0.9, 0.55, 0x5ABFD0}, {Thing::Hero, 0.18, 0.92, 0.18, kDeradi, 5}}},
      {"Sirens.jpg", "The Sirens", true, Sky::Dusk, Ground::Sea,
       {{Thing::Stones, 0.3, 0.8, 0.2}, {Thing::Siren, 0.3, 0.66, 0.2}, {Thing::Siren, 0.45, 0.45, 0.16},
        {Thing::Ship, 0.75, 0.8, 0.3}}},
      {"Syracuse.jpg", "Syracuse", true, Sky::Day, Ground::Coast,
       {{Thing::Towers, 0.7, 0.74, 0.4, 0xE8DCC0}, {Thing::Ship, 0.22, 0.82, 0.22}, {Thing::Ship, 0.42, 0.9, 0.18}}},
      {"levels/headquarters.jpg", "The Council Hall", false, Sky::Day, Ground::City,
       {{Thing::Ruin, 0.36, 0.8, 0.48}, {Thing::Temple, 0.74, 0.78, 0.4}, {Thing::Hero, 0.56, 0.9, 0.2, kVadez, 5},
        {Thing::Stones, 0.2, 0.93, 0.1}}},
      {"ZevuzFakeSpirit.jpg", "The False Spirit", true, Sky::Night, Ground::Hills,
       {{Thing::Altar, 0.5, 0.82, 0.34}, {Thing::Smoke, 0.5, 0.58, 0.4}, {Thing::Spirit, 0.5, 0.4, 0.3, 0x9A7ADF, 3},
        {Thing::Priestess, 0.2, 0.9, 0.26, kZevuz, 3}}},
      {"levels/velmorin.jpg", "Velmorin", true, Sky::Dusk, Ground::Hills,
       {{Thing::Temple, 0.3, 0.7, 0.3}, {Thing::Tree, 0.7, 0.78, 0.3}, {Thing::Tree, 0.85, 0.82, 0.24}, {Thing::Pine, 0.1, 0.8, 0.26}}},
      {"SirensTrapped.jpg", "The Sirens Trapped", false, Sky::Day, Ground::Sea,
       {{Thing::Stones, 0.5, 0.84, 0.28}, {Thing::Siren, 0.42, 0.66, 0.2}, {Thing::Siren, 0.58, 0.64, 0.2},
        {Thing::Net, 0.5, 0.72, 0.24}, {Thing::Ship, 0.85, 0.9, 0.2}}},
      {"Persepolis.jpg", "Persepolis", true, Sky::Gold, Ground::Desert,
       {{Thing::Palace, 0.5, 0.8, 0.5, 0xE8C890}, {Thing::Palm, 0.12, 0.86, 0.3}, {Thing::Palm, 0.88, 0.84, 0.28}}},
      {"KasvarBalcony.jpg", "Kasvar's Balcony", true, Sky::Gold, Ground::City,
       {{Thing::Balcony, 0.55, 0.7, 0.5, 0xD8B070}, {Thing::Hero, 0.55, 0.5, 0.2, 0x8A3A6A, 5},
        {Thing::Hero, 0.18, 0.92, 0.22, kDirivo, 1}, {Thing::Hero, 0.3, 0.94, 0.22, kZevuz, 1}}},
      {"levels/persian.jpg", "Persian Gardens", false, Sky::Gold, Ground::Hills,
       {{Thing::Palm, 0.2, 0.82, 0.36}, {Thing::Palm, 0.36, 0.86, 0.3}, {Thing::Tree, 0.56, 0.84, 0.26},
        {Thing::Tree, 0.7, 0.88, 0.24}, {Thing::Palm, 0.86, 0.84, 0.34}, {Thing::Hero, 0.48, 0.94, 0.18, kDeradi, 5}}},
      {"hyper.jpg", "The Far North", true, Sky::Pale, Ground::Snow,
       {{Thing::Peaks, 0.5, 0.62, 0.4}, {Thing::Pine, 0.2, 0.84, 0.3}, {Thing::Pine, 0.3, 0.88, 0.24},
        {Thing::Ship, 0.78, 0.9, 0.16}}},
      {"levels/hyper.jpg", "Land of Giants", true, Sky::Pale, Ground::Snow,
       {{Thing::Waterfall, 0.25, 0.8, 0.6}, {Thing::Giant, 0.66, 0.88, 0.62, 0x8AA0B0}, {Thing::Hero, 0.86, 0.92, 0.16, kDirivo, 7}}},
      {"dragon.jpg", "The Dragon", true, Sky::Storm, Ground::Snow,
       {{Thing::Peaks, 0.5, 0.6, 0.36}, {Thing::Dragon, 0.5, 0.86, 0.56, 0xC03A20}}},
      {"levels/dragon.jpg", "The Mountain Pass", true, Sky::Pale, Ground::Snow,
       {{Thing::Peaks, 0.25, 0.75, 0.55}, {Thing::Peaks, 0.78, 0.72, 0.6}, {Thing::Stones, 0.5, 0.9, 0.12},
        {Thing::Hero, 0.46, 0.88, 0.14, kDirivo, 1}, {Thing::Hero, 0.54, 0.9, 0.14, kVadez, 1}}},
      {"levels/dragonCave.jpg", "The Dragon's Cave", true, Sky::Night, Ground::Cave,
       {{Thing::Dragon, 0.6, 0.88, 0.42, 0xA03A20}, {Thing::Fire, 0.22, 0.9, 0.16}}},
      {"dragonNest.jpg", "The Nest", true, Sky::Night, Ground::Snow,
       {{Thing::Eggs, 0.5, 0.86, 0.3}, {Thing::Hero, 0.2, 0.9, 0.26, kZevuz, 3}, {Thing::Hero, 0.82, 0.9, 0.26, kDeradi, 7}}},
      {"levels/raft.jpg", "The Raft", true, Sky::Pale, Ground::Sea,
       {{Thing::Raft, 0.5, 0.84, 0.4}, {Thing::Pine, 0.1, 0.66, 0.2}, {Thing::Pine, 0.9, 0.64, 0.2}}},
      {"hyperDirivo.jpg", "Dirivo the Builder", true, Sky::Pale, Ground::Snow,
       {{Thing::Hero, 0.45, 0.9, 0.5, kDirivo, 4}, {Thing::Stones, 0.75, 0.92, 0.12}, {Thing::Pine, 0.86, 0.86, 0.3}}},
      {"dragonFight.jpg", "Peace with the Dragon", false, Sky::Gold, Ground::Snow,
       {{Thing::Dragon, 0.66, 0.88, 0.5, 0xC05A20}, {Thing::Eggs, 0.86, 0.92, 0.14}, {Thing::Hero, 0.22, 0.9, 0.24, kZevuz, 3},
        {Thing::Hero, 0.34, 0.92, 0.24, kDirivo, 3}}},
      {"levels/charon.jpg", "The Ferryman", true, Sky::Ember, Ground::Deep,
       {{Thing::Ferry, 0.5, 0.82, 0.5}, {Thing::Moon, 0.8, 0.2, 0.1}}},
      {"Charon.jpg", "Charon", true, Sky::Night, Ground::Deep,
       {{Thing::Ferry, 0.4, 0.86, 0.34}, {Thing::Gate, 0.8, 0.7, 0.5}, {Thing::Smoke, 0.2, 0.5, 0.3}}},
      {"levels/cerberus.jpg", "Cerberus", true, Sky::Ember, Ground::Lava,
       {{Thing::Gate, 0.5, 0.72, 0.6}, {Thing::Hound, 0.5, 0.92, 0.42, 0x4A3030}}},
      {"approachingHades.jpg", "The Gate of Hades", true, Sky::Ember, Ground::Lava,
       {{Thing::Gate, 0.62, 0.78, 0.7}, {Thing::Hero, 0.2, 0.9, 0.22, kDirivo, 3}, {Thing::Hero, 0.3, 0.92, 0.22, kVadez, 3},
        {Thing::Fire, 0.9, 0.92, 0.2}}},
      {"throneHades.jpg", "The Throne of Hades", true, Sky::Ember, Ground::City,
       {{Thing::Throne, 0.5, 0.88, 0.6, 0x3A2A4A}, {Thing::Fire, 0.15, 0.9, 0.22}, {Thing::Fire, 0.85, 0.9, 0.22}}},
      {"levels/meltingPot.jpg", "The Rising Lava", true, Sky::Ember, Ground::Lava,
       {{Thing::LavaFall, 0.3, 0.8, 0.7}, {Thing::Column, 0.7, 0.86, 0.36}, {Thing::Hero, 0.84, 0.9, 0.2, kDeradi, 7}}},
      {"grandFinale.jpg", "Home Again", false, Sky::Gold, Ground::Coast,
       {{Thing::Rays, 0.5, 0.3, 0.6}, {Thing::Ship, 0.34, 0.8, 0.22}, {Thing::Temple, 0.78, 0.7, 0.2},
        {Thing::Hero, 0.62, 0.9, 0.12, kDirivo, 1}, {Thing::Hero, 0.7, 0.91, 0.12, kDeradi, 1},
        {Thing::Hero, 0.78, 0.92, 0.12, kVadez, 1}, {Thing::Hero, 0.86, 0.93, 0.12, kZevuz, 1}}},
  };
  return all;
}

// Looks a picture up by its full name, or gives null when it is not a story picture. The folder
// counts: "story/dragon.jpg" and "story/levels/dragon.jpg" are two different scenes. So does the
// case of letters.
const Scene* find(const std::string& name) {
  const std::string prefix = "story/";
  if (name.rfind(prefix, 0) != 0) return nullptr;
  // A view into `name`, which avoids a copy and is not kept beyond this call.
  const std::string_view rest = std::string_view(name).substr(prefix.size());
  for (const Scene& s : scenes())
    if (rest == s.name) return &s;
  return nullptr;
}

// ---- Backgrounds

double horizonOf(Ground g) {
  // A fraction of the height measured from the top, so a smaller value means more ground. In a
  // 420-pixel picture the default puts the horizon at 235.2. A cave has no sky, hence 0.
  switch (g) {
    case Ground::Cave: return 0.0;
    case Ground::Deep: return 0.3;
    case Ground::Sea: return 0.5;
    default: return 0.56;
  }
}

// The colours run over the rectangle's own height, so a shorter box gets the complete range too.
void gradient(cairo_t* cr, double x, double y, double w, double h, uint32_t top, uint32_t bottom) {
  cairo_rectangle(cr, x, y, w, h);
  draw::fillGradient(cr, Color::hex(top), Color::hex(bottom), y, y + h, 0);
}

// Fills the whole picture, including the part the ground will cover, so no gap can show along a
// wavy horizon.
void sky(cairo_t* cr, Sky s, double w, double h) {
  switch (s) {
    case Sky::Day: gradient(cr, 0, 0, w, h, 0x4F9FE0, 0xCFEAF6); break;
    case Sky::Dusk: gradient(cr, 0, 0, w, h, 0x3A3A7A, 0xF2A05A); break;
    case Sky::Storm: gradient(cr, 0, 0, w, h, 0x2A3040, 0x6A7A8A); break;
    case Sky::Night: gradient(cr, 0, 0, w, h, 0x0E1430, 0x2A3A6A); break;
    case Sky::Ember: gradient(cr, 0, 0, w, h, 0x2A0A14, 0xB0401A); break;
    case Sky::Pale: gradient(cr, 0, 0, w, h, 0x9AC8E8, 0xF0F6FA); break;
    case Sky::Gold: gradient(cr, 0, 0, w, h, 0xE89A4A, 0xFFE6A0); break;
  }
  if (s == Sky::Night || s == Sky::Storm) {
    // Storm reuses the stars as barely visible specks.
    for (int i = 0; i < 40; ++i) {
      // The remainders scatter the dots without random numbers, so a picture looks the same on
      // each run. With w = 420 and h = 330, dot 4 lands at x = 548 - 420 = 128 and y = 284 - 2 *
      // 132 = 20.
      const double x = std::fmod(i * 137.0, w), y = std::fmod(i * 71.0, h * 0.4);
      draw::ellipse(cr, x, y, 1.2, 1.2);
      draw::set(cr, Color::hex(0xFFFFFF, s == Sky::Night ? 0.7 : 0.15));
      cairo_fill(cr);
    }
  }
  if (s == Sky::Storm) {
    // Cloud centres at 15, 40, 65 and 90 percent of the width, alternating between two heights.
    for (int i = 0; i < 4; ++i) {
      draw::ellipse(cr, w * (0.15 + 0.25 * i), h * (0.1 + 0.05 * (i % 2)), w * 0.18, h * 0.08);
      draw::set(cr, Color::hex(0x1A2028, 0.7));
      cairo_fill(cr);
    }
  }
}

void waves(cairo_t* cr, double w, double y0, double y1, const Color& c, double amplitude) {
  cairo_set_line_width(cr, 2);
  draw::set(cr, c);
  // Rows are 18 pixels apart whatever the picture size, so a taller stretch of water gets more
  // rows, not wider gaps.
  for (double y = y0 + 8; y < y1; y += 18) {
    const double phase = y * 0.7;
    cairo_move_to(cr, 0, y);
    // Sampled every 6 pixels. One full wave is 2 * pi * 14, about 88 pixels long.
    for (double x = 0; x <= w; x += 6) cairo_line_to(cr, x, y + amplitude * std::sin(x / 14 + phase));
    cairo_stroke(cr);
  }
}

// Must run after `sky`, which it partly covers. Everything below the horizon is painted here, and
// the things are then placed on top.
void ground(cairo_t* cr, Ground g, Sky s, double w, double h) {
  const double horizon = h * horizonOf(g);
  const bool dark = s == Sky::Night || s == Sky::Ember;
  switch (g) {
    case Ground::Sea:
    case Ground::Deep:
      // Sea and Deep share this painting and differ in their horizon alone.
      gradient(cr, 0, horizon, w, h - horizon, dark ? 0x1A3A5A : 0x3A8FC8, dark ? 0x0A1A2A : 0x1A4A7A);
      waves(cr, w, horizon, h, Color::hex(0xCFE8FF, 0.35), 2.5);
      break;
    case Ground::Coast:
      gradient(cr, 0, horizon, w, h - horizon, 0x3A8FC8, 0x1A5A8A);
      waves(cr, w, horizon, h, Color::hex(0xCFE8FF, 0.35), 2.5);
      // A wedge of sand over the water, from 45% along the bottom edge up to 62% of the height at
      // the right edge. Things on land in a coast scene therefore belong on the right.
      cairo_move_to(cr, w * 0.45, h);
      cairo_curve_to(cr, w * 0.55, h * 0.75, w * 0.7, h * 0.68, w, h * 0.62);
      cairo_line_to(cr, w, h);
      cairo_close_path(cr);
      draw::fillGradient(cr, Color::hex(0xE6D39A), Color::hex(0xC8A868), h * 0.6, h, 2);
      break;
    case Ground::Hills:
    case Ground::Snow:
    case Ground::Desert: {
      // The dark colours apply to Hills; Snow and Desert keep theirs under a night sky.
      const uint32_t far = g == Ground::Snow ? 0xDDE8F0 : g == Ground::Desert ? 0xE8C078 : dark ? 0x2A4A3A : 0x86B860;
      const uint32_t near = g == Ground::Snow ? 0xF6FAFC : g == Ground::Desert ? 0xD8A858 : dark ? 0x1E3A2C : 0x5E9E3E;
      cairo_move_to(cr, 0, h);
      // Runs up to 8 pixels beyond the width so that the ridge reaches the right edge even when
      // the width is no multiple of 8. At 540 the last point is at 544.
      for (double x = 0; x <= w + 8; x += 8) cairo_line_to(cr, x, horizon - 12 * std::sin(x / 60 + 0.5));
      cairo_line_to(cr, w, h);
      cairo_close_path(cr);
      draw::set(cr, Color::hex(far));
      cairo_fill(cr);
      cairo_move_to(cr, 0, h);
      // The nearer ridge lies 12% of the height lower and has longer waves, which gives depth.
      for (double x = 0; x <= w + 8; x += 8) cairo_line_to(cr, x, horizon + h * 0.12 - 10 * std::sin(x / 90 + 2));
      cairo_line_to(cr, w, h);
      cairo_close_path(cr);
      draw::fillGradient(cr, Color::hex(near), Color::hex(near).shade(-0.2), horizon, h, 0);
      break;
    }
    case Ground::City:
      gradient(cr, 0, horizon, w, h - horizon, 0xD8CCB0, 0xA89878);
      // The joints are collected in one path and stroked together after the loop.
      for (double y = horizon + 14; y < h; y += 16) {
        cairo_move_to(cr, 0, y);
        cairo_line_to(cr, w, y);
      }
      cairo_set_line_width(cr, 1);
      draw::set(cr, Color::hex(0x6A5A40, 0.35));
      cairo_stroke(cr);
      break;
    case Ground::Lava:
      gradient(cr, 0, horizon, w, h - horizon, 0x3A1A14, 0x1A0A08);
      // Three glowing streams at 30, 55 and 80 percent of the way down the ground, 5, 7 and 9
      // pixels wide, so the nearer ones look bigger.
      for (int i = 0; i < 3; ++i) {
        const double y = horizon + (h - horizon) * (0.3 + 0.25 * i);
        cairo_move_to(cr, 0, y);
        cairo_curve_to(cr, w * 0.3, y - 14, w * 0.6, y + 18, w, y - 4);
        cairo_set_line_width(cr, 5 + i * 2);
        draw::set(cr, Color::hex(0xFF7A1A, 0.85));
        cairo_stroke(cr);
      }
      break;
    case Ground::Cave: {
      // Covers the whole picture, including the sky painted before. In a cave the sky value
      // survives only as a choice of tint.
      gradient(cr, 0, 0, w, h, dark ? 0x2A1A18 : 0x4A3A30, 0x1A100C);
      // The mouth of the cave: a lighter arch behind, rock round it.
      cairo_move_to(cr, w * 0.15, h);
      // The control points sit at 20% of the height, but the curve itself climbs to 40%: a quarter
      // of h plus three quarters of 0.2h.
      cairo_curve_to(cr, w * 0.15, h * 0.2, w * 0.85, h * 0.2, w * 0.85, h);
      cairo_close_path(cr);
      draw::set(cr, Color::hex(s == Sky::Ember ? 0x6A2A1A : 0x3A3040));
      cairo_fill(cr);
      // The floor comes last so that it hides the foot of the arch.
      gradient(cr, 0, h * 0.8, w, h * 0.2, 0x3A2A20, 0x20140E);
      break;
    }
  }
}

// ---- Things

/// Paints `art` into a box of height `size` standing on (x, foot), as wide as `aspect` × size.
void stand(cairo_t* cr, const Art& art, double x, double foot, double size, double aspect = 1) {
  // Moves the origin to the box's top-left corner and restores it afterwards. With x = 100, foot =
  // 200, size = 80 and aspect = 0.75 the box is 60 wide and spans (70, 120) to (130, 200).
  cairo_save(cr);
  cairo_translate(cr, x - size * aspect / 2, foot - size);
  paintArt(cr, art, size * aspect, size, 0.25);
  cairo_restore(cr);
}

void towers(cairo_t* cr, double x, double foot, double s, const Color& c) {
  const double widths[] = {0.14, 0.2, 0.16, 0.24, 0.14};
  const double heights[] = {0.6, 0.85, 1.0, 0.7, 0.5};
  // Widths and gaps add up to 0.96s, so the row spans x - 0.44s to x + 0.52s.
  double left = x - s * 0.44;
  for (int i = 0; i < 5; ++i) {
    const double tw = widths[i] * s, th = heights[i] * s;
    cairo_rectangle(cr, left, foot - th, tw, th);
    draw::fillGradient(cr, c.shade(0.25), c.shade(-0.2), foot - th, foot, 2);
    cairo_move_to(cr, left - 2, foot - th);
    cairo_line_to(cr, left + tw / 2, foot - th - tw * 0.7);
    cairo_line_to(cr, left + tw + 2, foot - th);
    cairo_close_path(cr);
    draw::fillStroke(cr, Color::hex(0xE8B850), 2);
    // Windows have a fixed spacing, so their number follows the height. A tower 66 pixels high
    // gets three, at 10, 28 and 46 below its top, and one of 132 gets seven.
    for (double wy = foot - th + 10; wy < foot - 12; wy += 18) {
      draw::roundedRect(cr, left + tw * 0.35, wy, tw * 0.3, 9, 3);
      draw::set(cr, Color::hex(0x2A3A4A, 0.7));
      cairo_fill(cr);
    }
    // Moves on by this tower's own width plus a small gap, since the widths differ.
    left += tw + s * 0.02;
  }
}

void palace(cairo_t* cr, double x, double foot, double s, const Color& c) {
  // The wall fills the lower 45% of the height; domes and spires rise above it.
  cairo_rectangle(cr, x - s * 0.5, foot - s * 0.45, s, s * 0.45);
  draw::fillGradient(cr, c.shade(0.2), c.shade(-0.2), foot - s * 0.45, foot, 2);
  for (int i = -1; i <= 1; ++i) {
    // The middle dome is larger and sits higher than its neighbours. Its spire ends at 0.55 + 0.22
    // + 0.08 = 0.85 of `s` above the foot.
    const double dx = x + i * s * 0.32, r = (i == 0 ? 0.22 : 0.13) * s, top = foot - s * (i == 0 ? 0.55 : 0.45);
    // With y growing downwards, the angles from pi to 2 pi trace the upper half of the circle. The
    // other domes and arches in this code use the same range.
    cairo_arc(cr, dx, top, r, kPi, 2 * kPi);
    cairo_close_path(cr);
    draw::fillGradient(cr, Color::hex(0xF2D070), Color::hex(0xB08A30), top - r, top, 2);
    cairo_move_to(cr, dx, top - r);
    cairo_line_to(cr, dx, top - r - s * 0.08);
    cairo_set_line_width(cr, 2);
    draw::set(cr, draw::kOutline);
    cairo_stroke(cr);
  }
  for (int i = 0; i < 6; ++i) {
    const double ax = x - s * 0.42 + i * s * 0.168;
    cairo_move_to(cr, ax, foot);
    cairo_line_to(cr, ax, foot - s * 0.2);
    // The arc starts exactly where the left side ends and stops above the right side, so the
    // outline joins without a step. Changing the radius means changing the 0.1 below as well.
    cairo_arc(cr, ax + s * 0.05, foot - s * 0.2, s * 0.05, kPi, 2 * kPi);
    cairo_line_to(cr, ax + s * 0.1, foot);
    cairo_close_path(cr);
    draw::set(cr, Color::hex(0x2A2A3A, 0.75));
    cairo_fill(cr);
  }
}

void raft(cairo_t* cr, double x, double foot, double s) {
  // Logs 0.19s wide at a spacing of 0.2s leave a thin gap between them.
  for (int i = 0; i < 6; ++i) {
    draw::roundedRect(cr, x - s * 0.6 + i * s * 0.2, foot - s * 0.12, s * 0.19, s * 0.12, 4);
    draw::fillStroke(cr, Color::hex(0xA0703A), 2);
  }
  cairo_move_to(cr, x, foot - s * 0.1);
  cairo_line_to(cr, x, foot - s);
  cairo_set_line_width(cr, 4);
  draw::set(cr, draw::kOutline);
  cairo_stroke(cr);
  // The sail bulges to the right of the mast, reaching about three quarters of the way to its
  // control points, or 0.375s.
  cairo_move_to(cr, x + 3, foot - s * 0.95);
  cairo_curve_to(cr, x + s * 0.5, foot - s * 0.8, x + s * 0.5, foot - s * 0.4, x + 3, foot - s * 0.25);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0xF0E6CC), 2);
  // Both figures stand left of the mast, clear of the sail, and are painted after the logs they
  // stand on. Their feet are 0.1s up, just below the top of the deck.
  stand(cr, Art{Look::Figure, Color::hex(kDirivo), "stay", 4}, x - s * 0.3, foot - s * 0.1, s * 0.45, 0.75);
  stand(cr, Art{Look::Figure, Color::hex(kDeradi), "stay", 6}, x - s * 0.1, foot - s * 0.1, s * 0.45, 0.75);
}

void ferry(cairo_t* cr, double x, double foot, double s) {
  // The hull goes first, as the ferryman's robe starts inside it.
  cairo_move_to(cr, x - s * 0.7, foot - s * 0.2);
  cairo_curve_to(cr, x - s * 0.5, foot, x + s * 0.5, foot, x + s * 0.7, foot - s * 0.25);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0x3A2A20), 2.5);
  // The hooded ferryman with his pole.
  cairo_move_to(cr, x + s * 0.1, foot - s * 0.18);
  cairo_line_to(cr, x + s * 0.3, foot - s * 0.18);
  cairo_line_to(cr, x + s * 0.24, foot - s * 0.8);
  cairo_curve_to(cr, x + s * 0.22, foot - s * 0.92, x + s * 0.14, foot - s * 0.92, x + s * 0.14, foot - s * 0.8);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0x1A1A22), 2, Color::hex(0x6A6A7A));
  draw::ellipse(cr, x + s * 0.2, foot - s * 0.78, s * 0.03, s * 0.02);
  draw::set(cr, Color::hex(0x9AE0FF));
  cairo_fill(cr);
  // Painted after the robe, so the pole passes in front of him. It reaches 0.1s below the hull's
  // foot, as if into the water.
  cairo_move_to(cr, x + s * 0.45, foot + s * 0.1);
  cairo_line_to(cr, x + s * 0.05, foot - s * 1.0);
  cairo_set_line_width(cr, 3);
  draw::set(cr, Color::hex(0x8A6A4A));
  cairo_stroke(cr);
  // A small lamp over the other end of the boat. The stroke above emptied the path, so no line
  // runs from the pole to this circle.
  cairo_arc(cr, x - s * 0.45, foot - s * 0.35, s * 0.06, 0, 2 * kPi);
  draw::set(cr, Color::hex(0xFFD27A, 0.9));
  cairo_fill(cr);
}

void siren(cairo_t* cr, double x, double foot, double s) {
  // A bird with a woman's face: wings spread over a round body.
  const double cy = foot - s * 0.45;
  // The sign mirrors one set of curves into two wings. They come before the body, which then hides
  // where they meet.
  for (const double side : {-1.0, 1.0}) {
    cairo_move_to(cr, x, cy);
    cairo_curve_to(cr, x + side * s * 0.3, cy - s * 0.5, x + side * s * 0.7, cy - s * 0.3, x + side * s * 0.8, cy - s * 0.1);
    cairo_curve_to(cr, x + side * s * 0.5, cy, x + side * s * 0.3, cy + s * 0.1, x, cy + s * 0.1);
    draw::fillStroke(cr, Color::hex(0xB07A5A), 2);
  }
  draw::ellipse(cr, x, cy + s * 0.1, s * 0.18, s * 0.26);
  draw::fillStroke(cr, Color::hex(0xC88A6A), 2);
  cairo_arc(cr, x, cy - s * 0.22, s * 0.13, 0, 2 * kPi);
  draw::fillStroke(cr, Color::hex(0xF0C8A0), 2);
  // A half circle slightly larger and higher than the head, laid over its upper part as hair.
  cairo_arc(cr, x, cy - s * 0.26, s * 0.14, kPi, 2 * kPi);
  draw::fillStroke(cr, Color::hex(0x5A2A1A), 2);
  // Notes of the song.
  for (int i = 0; i < 3; ++i) {
    const double nx = x + s * (0.3 + 0.2 * i), ny = cy - s * (0.5 + 0.15 * i);
    draw::ellipse(cr, nx, ny, s * 0.05, s * 0.035);
    draw::set(cr, Color::hex(0xFFF4D6));
    cairo_fill(cr);
    // The stem keeps the colour set for the note's head, because filling clears the path but not
    // the source.
    cairo_move_to(cr, nx + s * 0.045, ny);
    cairo_line_to(cr, nx + s * 0.045, ny - s * 0.15);
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
}

void eggs(cairo_t* cr, double x, double foot, double s) {
  // The nest comes first so that the eggs lie on it.
  draw::ellipse(cr, x, foot - s * 0.15, s * 0.8, s * 0.2);
  draw::fillStroke(cr, Color::hex(0x8A6A3A), 2.5);
  // Offsets from the middle in units of `s`; a negative second value lifts the egg, so -0.08 puts
  // its centre 0.48s above the foot, not 0.4s. The last two overlap the first three and seem to
  // lie in front.
  const double spots[][2] = {{-0.4, 0}, {0, -0.08}, {0.4, 0}, {-0.2, -0.05}, {0.2, -0.05}};
  for (const auto& p : spots) {
    draw::ellipse(cr, x + p[0] * s, foot - s * (0.4 - p[1]), s * 0.16, s * 0.24);
    // The eggs share one colour range measured from the nest's foot, so a raised egg is shaded
    // slightly differently from a low one.
    draw::fillGradient(cr, Color::hex(0xF6E8C8), Color::hex(0xC8A070), foot - s * 0.64, foot - s * 0.1, 2);
  }
}

void throne(cairo_t* cr, double x, double foot, double s, const Color& c) {
  // The back ends 0.3s above the foot while the seat begins at 0.4s, so the seat covers the join.
  cairo_rectangle(cr, x - s * 0.35, foot - s, s * 0.7, s * 0.7);
  draw::fillGradient(cr, Color::hex(0x5A4A6A), Color::hex(0x2A1A3A), foot - s, foot - s * 0.3, 3);
  cairo_rectangle(cr, x - s * 0.45, foot - s * 0.4, s * 0.9, s * 0.4);
  draw::fillGradient(cr, Color::hex(0x4A3A5A), Color::hex(0x1A1028), foot - s * 0.4, foot, 3);
  for (const double side : {-1.0, 1.0}) {
    draw::star(cr, x + side * s * 0.3, foot - s * 1.02, s * 0.07, s * 0.03);
    draw::fillStroke(cr, Color::hex(0xF2C230), 1.5);
  }
  // The figure comes last, in front of the throne. Standing 0.25s up with a height of 0.7s, it
  // ends at 0.95s, just under the top of the back.
  stand(cr, Art{Look::Figure, c, "stay", 5}, x, foot - s * 0.25, s * 0.7, 0.75);
}

void lavaFall(cairo_t* cr, double x, double foot, double s) {
  cairo_move_to(cr, x - s * 0.5, foot - s);
  cairo_line_to(cr, x - s * 0.2, foot - s);
  cairo_line_to(cr, x - s * 0.15, foot);
  cairo_line_to(cr, x - s * 0.55, foot);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0x3A2A24), 2);
  // The lava shares its left edge with the rock, at -0.2s above and -0.15s below, so the two must
  // be changed together.
  cairo_move_to(cr, x - s * 0.2, foot - s);
  cairo_curve_to(cr, x, foot - s * 0.8, x + s * 0.05, foot - s * 0.3, x + s * 0.1, foot);
  cairo_line_to(cr, x - s * 0.15, foot);
  cairo_close_path(cr);
  draw::fillGradient(cr, Color::hex(0xFFD24A), Color::hex(0xE0400A), foot - s, foot, 2);
  // The pool covers the straight lower edges of both shapes.
  draw::ellipse(cr, x, foot, s * 0.5, s * 0.08);
  draw::fillStroke(cr, Color::hex(0xFF8A1A), 2);
}

void waterfall(cairo_t* cr, double x, double foot, double s) {
  cairo_move_to(cr, x - s * 0.5, foot);
  cairo_line_to(cr, x - s * 0.4, foot - s);
  cairo_line_to(cr, x + s * 0.4, foot - s * 1.02);
  cairo_line_to(cr, x + s * 0.5, foot);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0x8A8A94), 2);
  // The rock's top edge slopes slightly above `foot - s` at this point, so the water starts just
  // beneath the rim.
  cairo_rectangle(cr, x - s * 0.14, foot - s, s * 0.28, s);
  draw::fillGradient(cr, Color::hex(0xDFF4FF), Color::hex(0x5AAFE0), foot - s, foot, 0);
  // Foam hides the hard lower edge of the water.
  draw::ellipse(cr, x, foot, s * 0.3, s * 0.07);
  draw::set(cr, Color::hex(0xFFFFFF, 0.9));
  cairo_fill(cr);
}

void peaks(cairo_t* cr, double x, double foot, double s) {
  // Offset of the middle, height and half the width of the base, in units of `s`. Later rows
  // overlap earlier ones, so the right peak stands in front.
  const double p[][3] = {{-0.6, 0.7, 0.5}, {0, 1.0, 0.6}, {0.55, 0.8, 0.5}};
  for (const auto& k : p) {
    const double px = x + k[0] * s, top = foot - k[1] * s, half = k[2] * s;
    cairo_move_to(cr, px - half, foot);
    cairo_line_to(cr, px, top);
    cairo_line_to(cr, px + half, foot);
    cairo_close_path(cr);
    draw::fillGradient(cr, Color::hex(0x9AAAB8), Color::hex(0x5A6A78), top, foot, 2);
    // Taking 30% of both the half width and the height keeps the cap's corners exactly on the
    // slopes. Using different fractions would lift them off the edge or leave them inside the
    // rock.
    cairo_move_to(cr, px - half * 0.3, top + k[1] * s * 0.3);
    cairo_line_to(cr, px, top);
    cairo_line_to(cr, px + half * 0.3, top + k[1] * s * 0.3);
    cairo_close_path(cr);
    draw::set(cr, Color::hex(0xF6FAFC));
    cairo_fill(cr);
  }
}

void gate(cairo_t* cr, double x, double foot, double s) {
  cairo_rectangle(cr, x - s * 0.45, foot - s, s * 0.9, s);
  draw::fillGradient(cr, Color::hex(0x4A3A3A), Color::hex(0x2A1A1A), foot - s, foot, 3);
  // The opening goes up the left side, over a half circle and down the right. Its top is at 0.55 +
  // 0.25 = 0.8 of `s`, which is also where the glow below begins.
  cairo_move_to(cr, x - s * 0.25, foot);
  cairo_line_to(cr, x - s * 0.25, foot - s * 0.55);
  cairo_arc(cr, x, foot - s * 0.55, s * 0.25, kPi, 2 * kPi);
  cairo_line_to(cr, x + s * 0.25, foot);
  cairo_close_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, foot - s * 0.8, 0, foot);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.1, 0.02, 0.02);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.9, 0.35, 0.05);
  cairo_set_source(cr, g);
  cairo_fill(cr);
  // The context holds its own reference to the pattern until another source is set, so releasing
  // ours here frees nothing too early and prevents a leak.
  cairo_pattern_destroy(g);
  for (const double side : {-1.0, 1.0}) {
    cairo_arc(cr, x + side * s * 0.35, foot - s * 0.9, s * 0.06, 0, 2 * kPi);
    draw::fillStroke(cr, Color::hex(0xE8E0D0), 1.5);
  }
}

void hound(cairo_t* cr, double x, double foot, double s, const Color& c) {
  // Gives the body and the first head; the circles for the others must follow it to stay visible.
  stand(cr, Art{Look::Creature, c, "", 0}, x, foot, s, 1.2);
  // Two more heads beside the first.
  for (const double side : {-1.0, 1.0}) {
    const double hx = x + side * s * 0.32, hy = foot - s * 0.72;
    cairo_arc(cr, hx, hy, s * 0.1, 0, 2 * kPi);
    draw::fillStroke(cr, c.shade(0.1), 2);
    // The sign also moves the eye outwards, so the side heads look away from the middle.
    cairo_arc(cr, hx + side * s * 0.04, hy - s * 0.02, s * 0.02, 0, 2 * kPi);
    draw::set(cr, Color::hex(0xFF5A1A));
    cairo_fill(cr);
  }
}

void balcony(cairo_t* cr, double x, double foot, double s, const Color& c) {
  // Here `foot` is the level of the balcony's floor, not the base of the wall, which carries on
  // 0.3s below it.
  cairo_rectangle(cr, x - s * 0.6, foot - s, s * 1.2, s * 1.3);
  draw::fillGradient(cr, c.shade(0.2), c.shade(-0.2), foot - s, foot + s * 0.3, 2);
  cairo_move_to(cr, x - s * 0.3, foot);
  cairo_line_to(cr, x - s * 0.3, foot - s * 0.6);
  cairo_arc(cr, x, foot - s * 0.6, s * 0.3, kPi, 2 * kPi);
  cairo_line_to(cr, x + s * 0.3, foot);
  cairo_close_path(cr);
  draw::set(cr, Color::hex(0x3A2A3A));
  cairo_fill(cr);
  cairo_rectangle(cr, x - s * 0.45, foot - s * 0.05, s * 0.9, s * 0.1);
  draw::fillStroke(cr, Color::hex(0xF2D070), 2);
  // The limit is 0.41s and not 0.4s so that rounding in the repeated addition does not lose the
  // ninth bar.
  for (double bx = x - s * 0.4; bx <= x + s * 0.41; bx += s * 0.1) {
    cairo_rectangle(cr, bx - 2, foot + s * 0.05, 4, s * 0.15);
  }
  draw::set(cr, Color::hex(0xF2D070));
  cairo_fill(cr);
}

void net(cairo_t* cr, double x, double foot, double s) {
  // The clip set below would cut off whatever is painted later, so it must be undone by the
  // matching restore.
  cairo_save(cr);
  draw::ellipse(cr, x, foot - s * 0.4, s * 0.8, s * 0.4);
  cairo_clip(cr);
  cairo_set_line_width(cr, 1.5);
  draw::set(cr, Color::hex(0xD8C8A0));
  // Two slanting lines per step form the mesh. They run well beyond the net's outline, and the
  // clip trims them to the oval.
  for (double d = -s; d <= s; d += s * 0.12) {
    cairo_move_to(cr, x + d - s, foot);
    cairo_line_to(cr, x + d + s, foot - s);
    cairo_move_to(cr, x + d + s, foot);
    cairo_line_to(cr, x + d - s, foot - s);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
}

void smoke(cairo_t* cr, double x, double foot, double s) {
  for (int i = 0; i < 5; ++i) {
    // Puffs rise by 0.18s at a time and grow wider, while the sine shifts them left and right in a
    // fixed pattern. Being translucent, they look denser where they overlap.
    draw::ellipse(cr, x + std::sin(i * 1.7) * s * 0.15, foot - s * (0.15 + 0.18 * i), s * (0.18 + 0.04 * i), s * 0.12);
    draw::set(cr, Color::hex(0xB8B8D0, 0.35));
    cairo_fill(cr);
  }
}

void rays(cairo_t* cr, double x, double y, double s) {
  // Fourteen steps of pi/7 make a full turn. A beam is 0.16 radians wide and the step is about
  // 0.45, which leaves gaps between beams.
  for (int i = 0; i < 14; ++i) {
    const double a = i * kPi / 7;
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + std::cos(a - 0.08) * s, y + std::sin(a - 0.08) * s);
    cairo_line_to(cr, x + std::cos(a + 0.08) * s, y + std::sin(a + 0.08) * s);
    cairo_close_path(cr);
  }
  // The beams are filled as one path, so the translucent colour is laid down once. The disc that
  // follows covers the point where they meet.
  draw::set(cr, Color::hex(0xFFF6C0, 0.35));
  cairo_fill(cr);
  cairo_arc(cr, x, y, s * 0.18, 0, 2 * kPi);
  draw::set(cr, Color::hex(0xFFF2A0));
  cairo_fill(cr);
}

void lightning(cairo_t* cr, double x, double foot, double s) {
  // Goes down the left side to the tip and back up the right. The tip touches the foot at x -
  // 0.1s, so a bolt strikes slightly left of its given position.
  cairo_move_to(cr, x, foot - s);
  cairo_line_to(cr, x - s * 0.12, foot - s * 0.45);
  cairo_line_to(cr, x + s * 0.04, foot - s * 0.5);
  cairo_line_to(cr, x - s * 0.1, foot);
  cairo_line_to(cr, x + s * 0.14, foot - s * 0.6);
  cairo_line_to(cr, x - s * 0.02, foot - s * 0.56);
  cairo_line_to(cr, x + s * 0.1, foot - s);
  cairo_close_path(cr);
  draw::fillStroke(cr, Color::hex(0xFFF6A0), 1.5, Color::hex(0xFFFFFF));
}

void column(cairo_t* cr, double x, double foot, double s) {
  cairo_rectangle(cr, x - s * 0.08, foot - s, s * 0.16, s);
  draw::fillGradient(cr, Color::hex(0xF2EEE4), Color::hex(0xB8B0A0), foot - s, foot, 2);
  // The capital sits on top of the shaft, so the column is 1.06s high in all.
  cairo_rectangle(cr, x - s * 0.12, foot - s - s * 0.06, s * 0.24, s * 0.06);
  draw::fillStroke(cr, Color::hex(0xE8E2D4), 2);
}

// Turns the fractions of one table entry into pixels and passes them to the matching painter.
// Simple things become a single `Art` box through `stand`; the others have a function of their
// own.
void paintThing(cairo_t* cr, const Placed& p, double w, double h) {
  // The size follows the height alone, so things keep their proportions in a wider picture.
  const double x = p.x * w, foot = p.y * h, s = p.s * h;
  const Color c = Color::hex(p.color ? p.color : 0x8A6A4A);
  switch (p.thing) {
    case Thing::Ship: stand(cr, Art{Look::Ship, Color::hex(0xE8E0C8)}, x, foot, s, 1.33); break;
    case Thing::Wreck:
      cairo_save(cr);
      // Moves the origin to the foot first, so the ship tilts around that point and stays in
      // place. The angle of -0.3 radians, about 17 degrees, leans it to the left.
      cairo_translate(cr, x, foot);
      cairo_rotate(cr, -0.3);
      stand(cr, Art{Look::Ship, Color::hex(0xB8A888)}, 0, 0, s, 1.33);
      cairo_restore(cr);
      break;
    case Thing::Raft: raft(cr, x, foot, s); break;
    case Thing::Ferry: ferry(cr, x, foot, s); break;
    // Temple and Ruin are the same look in different colours, told apart by the last number.
    case Thing::Temple: stand(cr, Art{Look::Temple, Color::hex(0xE6E0D2), "", 3}, x, foot, s); break;
    case Thing::Ruin: stand(cr, Art{Look::Temple, Color::hex(0xC8C0B0), "", 1}, x, foot, s); break;
    case Thing::Palace: palace(cr, x, foot, s, c); break;
    case Thing::Towers: towers(cr, x, foot, s, c); break;
    // Variants 3 and 7 get the running pose, the rest stand still; the number itself is passed on
    // too.
    case Thing::Hero: stand(cr, Art{Look::Figure, c, p.variant == 3 || p.variant == 7 ? "run" : "stay", p.variant}, x, foot, s, 0.75); break;
    case Thing::Priestess: stand(cr, Art{Look::Figure, c, "pray", p.variant}, x, foot, s, 0.75); break;
    // Passes on the entry's variant, whereas the other creatures fix theirs. The guards in the
    // table use 1, the number Giant has, but in a square box.
    case Thing::Guard: stand(cr, Art{Look::Creature, c, "", p.variant}, x, foot, s); break;
    case Thing::Kraken: stand(cr, Art{Look::Creature, c, "", 2}, x, foot, s, 1.2); break;
    case Thing::Spirit: stand(cr, Art{Look::Creature, c, "", 3}, x, foot, s); break;
    case Thing::Dragon: stand(cr, Art{Look::Creature, c, "", 4}, x, foot, s, 1.3); break;
    case Thing::Hound: hound(cr, x, foot, s, c); break;
    case Thing::Giant: stand(cr, Art{Look::Creature, c, "", 1}, x, foot, s, 0.8); break;
    case Thing::Siren: siren(cr, x, foot, s); break;
    case Thing::Eggs: eggs(cr, x, foot, s); break;
    case Thing::Throne: throne(cr, x, foot, s, c); break;
    case Thing::LavaFall: lavaFall(cr, x, foot, s); break;
    case Thing::Waterfall: waterfall(cr, x, foot, s); break;
    case Thing::Palm: stand(cr, Art{Look::Tree, Color::hex(0x4A9A3A), "", 2}, x, foot, s, 0.7); break;
    case Thing::Pine: stand(cr, Art{Look::Tree, Color::hex(0x2F6A4A), "", 1}, x, foot, s, 0.6); break;
    case Thing::Tree: stand(cr, Art{Look::Tree, Color::hex(0x5FAE44), "", 0}, x, foot, s, 0.8); break;
    case Thing::Net: net(cr, x, foot, s); break;
    case Thing::Lightning: lightning(cr, x, foot, s); break;
    case Thing::Smoke: smoke(cr, x, foot, s); break;
    case Thing::Balcony: balcony(cr, x, foot, s, c); break;
    case Thing::Peaks: peaks(cr, x, foot, s); break;
    case Thing::Gate: gate(cr, x, foot, s); break;
    case Thing::Rays: rays(cr, x, foot, s); break;
    case Thing::Bridge: stand(cr, Art{Look::Bridge, Color::hex(0xA0703A), "", 1}, x, foot, s, 1.6); break;
    case Thing::Fire: stand(cr, Art{Look::Fire, Color::hex(0xF59A1E)}, x, foot, s, 0.8); break;
    case Thing::Altar: stand(cr, Art{Look::Altar, Color::hex(0xE6E0D2)}, x, foot, s); break;
    case Thing::Stones: stand(cr, Art{Look::Rocks, Color::hex(0x9A9284)}, x, foot, s, 1.4); break;
    case Thing::Moon:
      // `foot` serves as the centre and `s` as the radius, so the moon at 0.2 with size 0.1 spans
      // 10 to 30 percent of the height.
      cairo_arc(cr, x, foot, s, 0, 2 * kPi);
      draw::set(cr, Color::hex(0xF6F0D8));
      cairo_fill(cr);
      break;
    case Thing::Waves:
      // Four crests at a spacing of 0.8s, placed evenly about x from -1.2s to +1.2s.
      for (int i = 0; i < 4; ++i) {
        const double cx = x - s * 1.2 + i * s * 0.8;
        cairo_move_to(cr, cx - s * 0.4, foot);
        cairo_curve_to(cr, cx - s * 0.2, foot - s * 0.5, cx + s * 0.3, foot - s * 0.6, cx + s * 0.3, foot - s * 0.2);
        cairo_curve_to(cr, cx + s * 0.1, foot - s * 0.3, cx, foot - s * 0.1, cx + s * 0.4, foot);
        cairo_close_path(cr);
        draw::fillStroke(cr, Color::hex(0x2A6A9A), 2, Color::hex(0xDFF0FF));
      }
      break;
    case Thing::Column: column(cr, x, foot, s); break;
  }
}

// Draws one complete illustration at the given size, from back to front. `ground` receives the sky
// as well, because its colours depend on it.
void paintScene(cairo_t* cr, const Scene& scene, double w, double h) {
  sky(cr, scene.sky, w, h);
  ground(cr, scene.ground, scene.sky, w, h);
  for (const Placed& p : scene.things) paintThing(cr, p, w, h);
  // The caption on a dark band across the sky, clear of the edge the story mask fades and of the
  // figures standing below.
  const double band = std::min(48.0, h * 0.13), top = h * 0.07;
  // The band's height is capped at 48 pixels. A 330-pixel picture gets 42.9, while those of 420
  // and 540 reach the cap. The text below is sized from the band, so it shrinks along with it.
  cairo_rectangle(cr, 0, top, w, band);
  draw::set(cr, Color::hex(0x1A120C, 0.72));
  cairo_fill(cr);
  draw::fittedText(cr, scene.caption, w / 2, top + band * 0.7, band * 0.58, w * 0.8, Color::hex(0xFFF4D6), Face::SerifBold);
}

}  // namespace

// Empty for a name that has no scene, so callers need not check first.
std::string caption(const std::string& name) {
  const Scene* s = find(name);
  return s ? s->caption : "";
}

// A default `Size` for a name without a scene. `add` sets the frame from this, so what is reported
// here and what is painted agree.
Size size(const std::string& name) {
  const Scene* s = find(name);
  if (!s) return {};
  // The finale is taller than the page's 500-pixel row, so the book's height cap is exercised.
  if (std::string_view(s->name) == "grandFinale.jpg") return {420, 540};
  // A picture sharing its page is 420 by 330; one alone on its page is 540 by 420.
  return s->shared ? Size{420, 330} : Size{540, 420};
}

// Completes the story pictures in place and leaves those without a scene as they are. Nothing is
// drawn yet; that happens when the callback runs.
void add(std::vector<Picture>& pictures) {
  for (Picture& p : pictures) {
    const Scene* s = find(p.name);
    if (!s) continue;
    const Size sz = size(p.name);
    p.frameWidth = sz.w;
    p.frameHeight = sz.h;
    // One frame fills the whole sheet.
    p.columns = p.rows = 1;
    p.count = 0;
    // Captures the pointer by value. It points into the static table and not at the loop variable
    // `p`, so it remains valid after this function returns and even if the vector of pictures
    // moves its elements.
    p.custom = [s](cairo_t* cr, double w, double h) { paintScene(cr, *s, w, h); };
  }
}

}  // namespace orv::tools::content::storyArt
