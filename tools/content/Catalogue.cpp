/*
 * Builds the list of pictures to draw, turning each name into a Picture with a file, a group, a
 * frame size, a grid and a way to draw it. The look comes from the name alone: styleFor tests its
 * prefixes and last segment and returns a Style, which Builder copies into a Picture while it
 * works out the rows and columns. catalogue() fills one Builder from the layout table, the rules
 * table and fixed name lists, then hands the finished list to passes that adjust or extend it. The
 * order of those steps matters, because Builder::add skips a name it already holds, so the first
 * step to register a name decides its form. sequencePictures() takes the same route for a single
 * name.
 */
#include <algorithm>
#include <functional>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "DialogArt.h"
#include "GroundArt.h"
#include "ItemArt.h"
#include "PickerArt.h"
#include "StoryArt.h"
#include "Picture.h"
#include "Screens.h"
#include "WaterShape.h"
#include "WaterTile.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "game/interfaces/menus/LevelPicker.h"
#include "game/shell/AnimationLayouts.h"
#include "game/mapItems/BurningShip.h"
#include "game/mapItems/GRules.h"

namespace orv::tools::content {

namespace {

/// The tutorial bubble's pieces: its ends hang 5 px past its top and bottom edges, `kHintEnd` tall
/// with their rounded corners in their outer 10 px, and its middle is centred on it. They close a
/// bubble from 10 to 80 px taller than the middle, 100 to 170 px: a message of two to five rows.
constexpr int kHintMiddle = 90;
// With the ends hanging 5 px out, an end covers -5 to 40 of the bubble's height. At 170 px the
// centred middle spans 40 to 130 and just meets both ends; at 100 px it spans 5 to 95 and still
// leaves the outer 10 px, where the rounded corners are, uncovered. Changing either height moves
// both limits.
constexpr int kHintEnd = 45;

using rt::Value;
using Fade = Picture::Fade;

// substr clamps to the string's length, so a name shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size test must come first: without it the unsigned subtraction would wrap for a name shorter
// than the suffix, and substr would throw.
bool endsWith(std::string_view s, std::string_view p) { return s.size() >= p.size() && s.substr(s.size() - p.size()) == p; }
bool contains(std::string_view s, std::string_view p) { return s.find(p) != std::string_view::npos; }

// A name without a slash is returned whole, and one that ends in a slash gives an empty string.
std::string lastSegment(std::string_view name) {
  const size_t slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

/// The name without its trailing digits ("centaur3" gives "centaur").
std::string stripDigits(std::string s) {
  while (!s.empty() && s.back() >= '0' && s.back() <= '9') s.pop_back();
  return s;
}

/// How a picture looks, how big its frames are and how many frames it has unless a table says.
struct Style {
  // Ignored for drawing when `painter` is set, but still copied into the Picture beside it.
  Art art;
  int width = 64;
  int height = 64;
  // Builder::add uses this when its caller passes no frame count; addGrid and addParts take their
  // counts from their arguments instead.
  int frames = 1;
  Fade fade = Fade::None;
  // A second drawing to go with the first, such as the sparkles of a boosted building; empty when
  // there is none.
  std::optional<Art> overlay;
  /// Draws each frame instead of `art`, for the shapes of their own (see ItemArt).
  std::function<void(cairo_t*, double, double, double)> painter;
};

/// A style drawn by a painter of its own.
Style painted(int w, int h, int frames, std::function<void(cairo_t*, double, double, double)> painter) {
  // `art` keeps its default here, since the painter does the drawing. The painter is stored and
  // called later, so it has to capture by value whatever it needs.
  Style s;
  s.width = w;
  s.height = h;
  s.frames = frames;
  s.painter = std::move(painter);
  return s;
}

Style style(Look look, uint32_t color, std::string label, int w, int h, int frames, int variant = 0) {
  Style s;
  s.art = Art{look, Color::hex(color), std::move(label), variant};
  s.width = w;
  s.height = h;
  s.frames = frames;
  return s;
}

/// Body plan and colour of each creature kind.
Style creatureStyle(const std::string& kind) {
  struct Row {
    const char* kind;
    int plan;
    uint32_t color;
  };
  // The number after the kind is the body plan, which ends up in Art::variant; the colour goes
  // both to the art and to the painter.
  static const Row rows[] = {
      {"elephant", 0, 0x9A9A9A}, {"centaur", 0, 0xB07A4A}, {"lion", 0, 0xD9A441}, {"dog", 0, 0x8A6A4A},
      {"bear", 0, 0x6A4A2A},     {"elk", 0, 0xA07040},     {"wolf", 0, 0x7A7F88},  {"cerberus", 0, 0x4A3030},
      {"cyclops", 1, 0x8AAA6A},  {"troll", 1, 0x6A8A5A},   {"minotaur", 1, 0x8A4A2A}, {"caveGuard", 1, 0x7A6A8A},
      {"greekWarrior", 1, 0x3A6AB0}, {"persianWarrior", 1, 0xB03A3A}, {"greekProtester", 1, 0xD0B060},
      {"guard", 1, 0x5A5A7A},    {"rcBlockage", 1, 0x5A5A7A}, {"warrior", 1, 0xB03A3A}, {"atlant", 1, 0x7A8AA0},
      {"colossus", 1, 0xB08A40}, {"octopus", 2, 0xB04A8A},  {"crabe", 2, 0xD05030},  {"kraken", 2, 0x6A3A8A},
      {"soul", 3, 0xA0C8F0},     {"firewall", 3, 0xF07020}, {"hydra", 4, 0x3A8A4A},  {"dragon", 4, 0xC03A20},
  };
  // The first row whose kind occurs anywhere in the name wins, so a new row must not be preceded
  // by one that is a part of its name. The match is case-sensitive: "greekWarrior" does not hit
  // the "warrior" row, nor "caveGuard" the "guard" row.
  for (const Row& r : rows)
    if (contains(kind, r.kind)) {
      // The label and the painter get the row's kind rather than the name passed in, so extra text
      // around the kind does not reach the drawing code.
      Style s = style(Look::Creature, r.color, r.kind, 80, 80, 8, r.plan);
      const Color c = Color::hex(r.color);
      const std::string shape = r.kind;
      s.painter = [shape, c](cairo_t* cr, double w, double h, double t) { itemArt::creature(cr, shape, c, w, h, t); };
      return s;
    }
  // A kind with no row is drawn as a plain guard through its Art, with no painter set.
  return style(Look::Creature, 0x7A6A5A, "guard", 80, 80, 8, 1);
}

// Matches the god's name anywhere, so the same colour serves the altar, its boost sparkles and its
// timer shard. A name with none of the three gets the blue.
uint32_t altarColor(std::string_view name) {
  if (contains(name, "Zeus")) return 0xE8C040;
  if (contains(name, "Hermes")) return 0x40B0A0;
  if (contains(name, "Aphrodite")) return 0xE870A0;
  return 0x6A8AD0;
}

// The whole word must match, unlike the lookups by part of a name above: "goldenWool" does not
// take the colour of "gold" but falls to the brown at the end.
uint32_t resourceColor(std::string_view r) {
  static const std::pair<const char*, uint32_t> colors[] = {
      {"materials", 0xA0672E}, {"gold", 0xF2C230},   {"food", 0xD9B240},       {"fish", 0x4FA3D9},
      {"dates", 0x8A4A1E},     {"oil", 0x9AA83A},    {"meat", 0xC0504A},       {"marble", 0xE0DED8},
      {"mana", 0x4A7AF0},      {"orichalcum", 0xE06A2A}, {"magicCrystal", 0xB050E0}, {"herbs", 0x4CAF50}};
  for (const auto& [name, c] : colors)
    if (r == name) return c;
  return 0x8A6A4A;
}

Art sparkleOverlay(uint32_t color = 0xFFF3A0) { return Art{Look::Sparkles, Color::hex(color)}; }

/// How many stages a big item's kind is built in (0 for a name that is no kind of the rules).
int stageCount(const std::string& kind) {
  // Read from the rules once, at the first call, and kept for later ones, since this runs for each
  // big item picture.
  static const Value kinds = game::mapItems::GRules::get();
  const rt::Dict* d = kinds.dict();
  const Value record = d ? d->get(rt::Sym(kind)) : Value();
  const rt::Dict* r = record.dict();
  const rt::Array* stages = r ? r->get("stages").array() : nullptr;
  // A missing table, record or stage list ends here as 0, so callers that divide by the count have
  // to test for it.
  return stages ? static_cast<int>(stages->size()) : 0;
}

/// The look of a picture chosen from its name: the one place that decides the art of the set.
Style styleFor(const std::string& name) {
  // The tests run from top to bottom and the first that returns wins, so a narrow prefix has to
  // stand before a wider one: "animations/custom/water/" before "animations/custom/". A block that
  // finds no match for its last segment and has no closing return falls through to the widget
  // table and at last to the labelled box.
  const std::string last = lastSegment(name);

  // ---- Heroes (sheets are built separately; this serves single sequences such as "_happy")
  if (startsWith(name, "animations/workers/")) {
    // The name has to be "<hero>_<action>" with an optional "_<direction>"; without an underscore
    // the next substr would start past the end and throw. "Dirivo_hammer_right" gives the action
    // "hammer" and direction 3, "Zevuz_kiss_4" gives "kiss" and 4, and "Vadez_happy", which names
    // no direction, keeps 5.
    const std::string hero = last.substr(0, last.find('_'));
    const std::string rest = last.substr(hero.size() + 1);
    const std::string action = rest.substr(0, rest.find('_'));
    int direction = 5;
    if (endsWith(rest, "right")) direction = 3;
    else if (endsWith(rest, "left")) direction = 7;
    else if (!rest.empty() && rest.back() >= '1' && rest.back() <= '8') direction = rest.back() - '0';
    Style s;
    // The black is a stand-by: heroSheets puts the hero's colour in once the picture is in the
    // list.
    s.art = Art{Look::Figure, Color::hex(0), action, direction};
    s.width = 48;
    s.height = 64;
    s.frames = 8;
    return s;
  }

  // ---- Effects
  if (startsWith(name, "fx/")) {
    if (startsWith(last, "runDust")) return style(Look::Dust, 0xD8C8A0, "", 32, 32, 8);
    if (last == "buildDust") return style(Look::Dust, 0xB0A8A0, "", 48, 48, 8);
    if (startsWith(last, "boostDust")) return style(Look::Dust, 0xF5D76A, "", 40, 40, 8);
    if (last == "particles") return style(Look::Particles, 0xFFFFFF, "", 24, 24, 16);
    if (last == "particlesFire") return style(Look::Particles, 0xFF9A2A, "", 24, 24, 3);
    if (startsWith(last, "fire")) {
      Style s = style(Look::Fire, 0xF59A1E, "", 48, 64, 12);
      // Leaves out the first letter so that both "disappear" and "Disappear" match; `broken` marks
      // the fire that is going out.
      s.art.broken = contains(last, "isappear");
      return s;
    }
  }
  if (startsWith(name, "animations/effects/")) {
    if (last == "charm") return style(Look::Hearts, 0xE83A6A, "", 64, 64, 12);
    if (last == "turmoil") return style(Look::Swirl, 0xB0D0F0, "", 96, 96, 12);
    if (last == "rain") return style(Look::Rain, 0x7FB8F0, "", 96, 96, 12);
    if (last == "lightning") return style(Look::Lightning, 0xFFF06A, "", 64, 128, 6);
    if (last == "boostSparkles") return style(Look::Sparkles, 0xFFF3A0, "", 64, 64, 12);
  }

  // ---- Water sheets
  if (startsWith(name, "animations/custom/water/")) {
    const Color c = waterColor(last);
    // Each seamless for the overlap its water item lays it with: the picker's own, else the default.
    const double overlap = last == "globalDark" ? game::interfaces::LevelPicker::kWaterOverlap : WaterShape::kTileOverlap;
    // Colour and overlap are captured by value, because the painter runs long after this function
    // has returned.
    return painted(148, 148, 16, [c, overlap](cairo_t* cr, double w, double h, double t) { waterTile(cr, c, w, h, overlap, t); });
  }

  // ---- Map items
  if (startsWith(name, "animations/buildings/")) {
    // The roof is the front of the camp, the camp's size, laid exactly over it.
    if (last == "camp") return painted(150, 130, 4, [](cairo_t* cr, double w, double h, double t) { itemArt::camp(cr, w, h, t, false); });
    // Same size and same drawing routine as the camp, with only the last argument changed, which
    // is what keeps the roof aligned. Changing one size means changing the other.
    if (last == "campRoof") return painted(150, 130, 1, [](cairo_t* cr, double w, double h, double t) { itemArt::camp(cr, w, h, t, true); });
    const bool broken = endsWith(last, "Broken");
    // Cut the state suffix off so that the roof and crop lookups below see the bare kind:
    // "grainFarmBroken", "grainFarmBoost" and "grainFarmField" all become "grainFarm".
    std::string kind = last;
    for (const char* suffix : {"Broken", "Boost", "Field"})
      if (endsWith(kind, suffix)) kind = kind.substr(0, kind.size() - std::string_view(suffix).size());
    // The roof tells the kind; the walls tell the land (variant 1 hyper, 2 persian, 3 hades).
    uint32_t roof = 0x9A4A2A;
    static const std::pair<const char*, uint32_t> roofs[] = {{"grainFarm", 0xD8A21E}, {"logger", 0x7A4A22},
                                                             {"oliveGarden", 0x6E8A2A}, {"quarry", 0x7A8290},
                                                             {"sheepFarm", 0xC8608A}, {"dateGarden", 0xB0502A}};
    for (const auto& [k, c] : roofs)
      if (kind == k) roof = c;
    // The land is a folder in the path, so it is looked for in the full name and not in the last
    // segment; a path without one of these folders gives 0.
    const int land = contains(name, "/hyper/") ? 1 : contains(name, "/persian/") ? 2 : contains(name, "/hades/") ? 3 : 0;
    if (endsWith(last, "Field")) {
      // Tested on the stripped kind; a building that grows neither grain nor olives gets the green
      // crop.
      const uint32_t crop = contains(kind, "grain") ? 0xE0C040 : contains(kind, "olive") ? 0x6A8A3A : 0x5AA040;
      return style(Look::Field, crop, "", 150, 130, 4);
    }
    // A ruin is a still picture, a standing house has four frames. The overlay below is added to
    // the ordinary house, so a boosted one differs from it by the sparkles and its own file.
    Style s = style(Look::Building, roof, kind, 150, 130, broken ? 1 : 4, land);
    s.art.broken = broken;
    if (endsWith(last, "Boost")) s.overlay = sparkleOverlay();
    return s;
  }
  if (startsWith(name, "animations/altars/")) {
    // stripDigits takes away only a trailing number, so a suffix such as "Broken" or "boost" stays
    // in the label.
    Style s = style(Look::Altar, altarColor(last), stripDigits(last), 100, 120, 6);
    if (endsWith(last, "Broken")) {
      s.art.broken = true;
      s.frames = 1;
    }
    // Both spellings count: buildings are named with "Boost", while kindPictures names the altars'
    // picture with "boost". The sparkles take the god's colour.
    if (endsWith(last, "Boost") || endsWith(last, "boost")) s.overlay = sparkleOverlay(altarColor(last));
    return s;
  }
  if (startsWith(name, "animations/bridges/")) {
    // The deck spans the picture's width across the water the road crosses.
    const Color wood = Color::hex(contains(last, "Stone") ? 0xB0A898 : 0xA0703A);
    const bool broken = endsWith(last, "Broken");
    // Only the wood and the broken state are read from the name, so the Left and Right pictures of
    // a bridge are drawn alike.
    return painted(200, 100, 1, [wood, broken](cairo_t* cr, double w, double h, double) { itemArt::bridge(cr, wood, broken, w, h); });
  }
  if (startsWith(name, "animations/boosts/")) {
    if (startsWith(last, "mana")) return style(Look::Crystal, 0x4A7AF0, "", 48, 56, 8);
    if (last == "gold" || last == "fish" || last == "meat") return style(Look::Icon, resourceColor(last), last, 48, 48, 8);
    if (last == "sheep") return style(Look::Sheep, 0xF2D060, "", 64, 56, 1);
    if (startsWith(last, "boostAgility")) return style(Look::Orb, 0x40C0E0, "altarHermes", 48, 48, 1);
    if (startsWith(last, "boostMight")) return style(Look::Orb, 0xE05030, "altarZeus", 48, 48, 1);
    if (startsWith(last, "boostCharm")) return style(Look::Hearts, 0xE83A6A, "", 48, 48, 1);
  }
  if (startsWith(name, "animations/blockages/")) {
    // Covers a family of names: "holeWood" and "holeStone" have their own colours and any other
    // name that starts with "hole" is earth brown.
    if (startsWith(last, "hole")) {
      const uint32_t c = last == "holeWood" ? 0x8B5A2B : last == "holeStone" ? 0x8A8580 : 0x6A5A3A;
      return style(Look::Hole, c, "", 80, 64, 1);
    }
    if (last == "pile") return style(Look::Logs, 0x8B5A2B, "", 80, 64, 1);
    if (last == "bigStone") return style(Look::Rocks, 0x9A958E, "", 96, 80, 1, 6);
    if (last == "fire") return style(Look::Logs, 0x4A3A2A, "", 80, 64, 1);
    if (last == "goldmine") return style(Look::Mine, 0xF2C230, "gold", 80, 64, 4);
    if (last == "oremine") return style(Look::Mine, 0xE06A2A, "ore", 80, 64, 4);
    if (last == "magicCrystal") return style(Look::Crystal, 0xB050E0, "", 64, 64, 4);
  }
  if (startsWith(name, "animations/merchants/")) {
    // Drops the five letters of "trade" first and then the digits, so a kind's trading picture and
    // its numbered ones share one kind and one colour.
    const std::string kind = stripDigits(endsWith(last, "trade") ? last.substr(0, last.size() - 5) : last);
    // Must precede the merchant colours below: a vein is shown as a mine, and its trade picture is
    // too.
    if (contains(kind, "Vein")) return style(Look::Mine, contains(kind, "gold") ? 0xF2C230 : 0xE06A2A, kind, 80, 64, 4);
    // These tests overwrite one another, so for a name that matches more than one the last match
    // holds.
    uint32_t c = 0x3A8A6A;
    if (contains(kind, "persian")) c = 0xC04A3A;
    if (contains(kind, "greek")) c = 0x3A6AB0;
    if (contains(kind, "hyper")) c = 0x7A4AB0;
    if (contains(kind, "cave")) c = 0x6A5A4A;
    Style s = style(Look::Merchant, c, kind, 80, 90, 6);
    // `broken` is borrowed here to tell the trading picture from the idle ones.
    s.art.broken = endsWith(last, "trade");
    return s;
  }
  if (startsWith(name, "animations/guards/")) {
    // The suffix "disappear" is nine letters long; cutting it and then the digits makes "centaur3"
    // and "centaurdisappear" both look up "centaur". The second differs only in fading out.
    const bool gone = endsWith(last, "disappear");
    Style s = creatureStyle(stripDigits(gone ? last.substr(0, last.size() - 9) : last));
    if (gone) s.fade = Fade::Out;
    return s;
  }
  if (startsWith(name, "animations/collectibles/")) {
    Style s = style(Look::Sheep, 0xF2C230, "", 64, 56, 8);
    // "disappear" itself ends in "appear", so the outer test catches both names and the inner one
    // has to tell them apart.
    if (endsWith(last, "appear")) s.fade = endsWith(last, "disappear") ? Fade::Out : Fade::In;
    return s;
  }
  if (startsWith(name, "animations/bigItems/")) {
    // "<kind>Broken<i>" before stage i is built, "<kind>" once all are.
    std::string kind = last;
    // -1 means the name carries no "Broken", that is, the finished item; it is replaced by the
    // stage count below.
    int stage = -1;
    const size_t b = kind.find("Broken");
    if (b != std::string::npos) {
      // The 6 skips the word "Broken". atoi gives 0 when no number follows.
      stage = std::atoi(kind.c_str() + b + 6);
      kind = kind.substr(0, b);
    }
    // The pines of other lands are pines drawn otherwise: built (felled) the way a pine is.
    const bool pineOfALand = kind == "cedar" || kind == "pineSnow" || kind == "pineAsh";
    // The kinds cedar, pineSnow and pineAsh are looked up under "pine", so their pictures follow
    // whatever stage count the rules give the pine.
    const int stages = stageCount(pineOfALand ? "pine" : kind);
    // From here on `stage >= stages` means finished. For an item of three stages, "Broken1" gives
    // stage 1 of 3 and the bare name gives 3 of 3.
    if (stage < 0) stage = stages;
    if (kind == "datePalm" || kind == "goldenPalm") {
      // A sprout, a young palm, then the grown one with its fruit.
      const bool golden = kind == "goldenPalm";
      return painted(64, 96, 6, [stage, stages, golden](cairo_t* cr, double w, double h, double t) {
        // The test avoids a division by zero for a kind without stages, which is then drawn
        // full-grown.
        const double grown = stages > 0 ? static_cast<double>(stage) / stages : 1;
        // Grows from 45 % of the full size to all of it; a palm halfway through its stages is
        // drawn at 0.45 + 0.275 = 0.725.
        const double k = 0.45 + 0.55 * grown;
        cairo_save(cr);
        // Keeps the trunk centred and its foot on the bottom edge at any size. In a 64 by 96 frame
        // at k = 0.45 the shift is 17.6 across and 52.8 down, and 52.8 plus the scaled height of
        // 43.2 is 96 again. It has to precede the scaling, or the shift itself would shrink.
        cairo_translate(cr, w * (1 - k) / 2, h * (1 - k));
        cairo_scale(cr, k, k);
        itemArt::tree(cr, "palm", false, w, h, t);
        // Back to frame coordinates: the fruit below is placed in them and not in those of the
        // scaled tree.
        cairo_restore(cr);
        // Fruit hangs on the finished palm alone.
        if (stage < stages) return;
        // The fruit's measures are written for a 64 by 96 frame; this factor carries them to
        // another size without stretching the circles.
        const double s = std::min(w / 64, h / 96);
        for (int i = 0; i < 4; ++i) {
          // At the base size the four centres lie at x 28.5, 33.5, 38.5 and 43.5, with y going 26,
          // 29, 26, 29, so the fruit forms a zigzag row.
          draw::ellipse(cr, w / 2 + (i - 1.5) * 5 * s + 4 * s, h - 70 * s + (i % 2) * 3 * s, 3.4 * s, 3.4 * s);
          draw::fillStroke(cr, Color::hex(golden ? 0xF2C230 : 0x8A4A1E), 1 * s);
        }
      });
    }
    if (kind == "pine" || pineOfALand) {
      // Standing until it is felled for its wood; then a stump.
      const std::string tree = kind == "pine" ? "pine" : kind == "cedar" ? "cedar" : kind == "pineSnow" ? "snowPine" : "ash";
      // For a pine, being finished means being felled: "pineBroken0" is the standing tree and
      // "pine" is the stump.
      const bool felled = stage >= stages;
      return painted(64, 96, 6, [tree, felled](cairo_t* cr, double w, double h, double t) { itemArt::tree(cr, tree, felled, w, h, t); });
    }
    const int size = kind == "herbs" ? 64 : kind == "prophecyStone" ? 80 : 160;
    // An unfinished item is a single still frame and the finished one has four. The captured stage
    // and count let the drawing code tell how far the work has got.
    return painted(size, size, stage >= stages ? 4 : 1, [kind, stage, stages](cairo_t* cr, double w, double h, double t) {
      itemArt::bigItem(cr, kind, stage, stages, w, h, t);
    });
  }
  if (startsWith(name, "animations/scenery/")) {
    const std::string kind = stripDigits(last);
    // The kind of scenery is a folder in the path, so these tests read the full name, while the
    // variety is read from its last segment.
    if (contains(name, "/tree/")) {
      // Each land its own trees.
      const std::string tree = contains(last, "forestPine") ? "pine"
                               : contains(last, "desertPalm") ? "palm"
                               : contains(last, "snowPine") ? "snowPine"
                               : contains(last, "ashTree") ? "ash"
                                                            : "leafy";
      return painted(64, 96, 6, [tree](cairo_t* cr, double w, double h, double t) { itemArt::tree(cr, tree, false, w, h, t); });
    }
    if (contains(name, "/crowd/")) return style(Look::Figure, 0xC08A3A, "stay", 48, 64, 6, 5);
    if (contains(name, "/birds/")) {
      if (startsWith(last, "seagull")) return style(Look::Bird, 0xFFFFFF, "", 96, 64, 8, 3);
      if (startsWith(last, "smallBirds")) return style(Look::Bird, 0x2B1D12, "", 96, 64, 8, 5);
      return style(Look::Bird, 0x6A4A2A, "", 96, 64, 8, 1);
    }
    if (contains(name, "/signs/")) return style(Look::Sign, 0xB07A3A, "", 48, 64, 4);
    if (contains(name, "/waterfall/")) return style(Look::Water, 0x5FA8D8, "", 96, 128, 4);
    if (kind == "waterShine") return style(Look::Sparkles, 0xFFFFFF, "", 64, 32, 8);
    // Rings where a fish turns (its common sight), and a fish leaping now and then.
    if (kind == "jumpingFish") {
      // The digits are already gone from `kind`, so the sight is told by the full last segment: 0
      // is the rings, with 24 frames, and another number is a leap, with 12.
      const bool leaping = last != "jumpingFish0";
      return painted(64, 48, leaping ? 12 : 24, [leaping](cairo_t* cr, double w, double h, double t) { itemArt::waterFish(cr, leaping, w, h, t); });
    }
    if (kind == "fishingPlaceMark") return style(Look::Ring, 0x4FA3D9, "", 64, 32, 8);
    if (kind == "candle") return style(Look::Fire, 0xF59A1E, "", 24, 40, 8);
    if (kind == "sparks") return style(Look::Sparkles, 0xFF9A2A, "", 48, 48, 8);
    if (kind == "emerging") return style(Look::Rocks, 0x6A8A9A, "", 80, 64, 4, 3);
    // Uses the last segment as well, because "grille0" and "grille1" have the same kind.
    if (kind == "grille") return style(Look::Grille, 0x5A5A5A, "", 96, 64, 2, last == "grille1" ? 1 : 0);
    if (kind == "scenery") return style(Look::Rocks, 0x8A7A6A, "", 80, 64, 1, 3);
    // A patch of soft light laid over the ground.
    if (kind == "alphaLayer") return style(Look::Glow, 0xFFF3C0, "", 160, 120, 1);
    if (kind == "sceneryHouse") return style(Look::Building, 0x9A6A4A, "", 96, 84, 1);
    if (contains(name, "/parts/")) {
      // The folder tells the scene and the last segment the piece. Whatever is neither sea nor
      // cliff in it is drawn as the kraken.
      if (contains(name, "kraken") || contains(name, "clif")) {
        if (contains(last, "ocean")) return style(Look::Water, 0x2F5F9F, "", 128, 96, 4);
        if (contains(last, "clif")) return style(Look::Rocks, 0x7A7068, "", 128, 96, 4, 5);
        return style(Look::Creature, 0x6A3A8A, "kraken", 128, 96, 4, 2);
      }
      if (contains(last, "fireball")) return style(Look::Fire, 0xF59A1E, "", 64, 64, 4);
      if (contains(last, "Phoenix")) return style(Look::Bird, 0xF07020, "", 128, 96, 4, 1);
      if (contains(last, "stoneman") || contains(last, "telamon")) return creatureStyle("colossus");
      return style(Look::Bridge, 0x9A8A7A, last, 160, 100, 4);
    }
    // Scenery without a look of its own still gets a picture, labelled with its name.
    return style(Look::Label, 0x7A8A6A, last, 64, 64, 4);
  }
  if (startsWith(name, "animations/custom/")) {
    // The missing first letter lets "lightning" and "subLightning" share the look.
    if (contains(last, "ightning")) return style(Look::Lightning, 0xFFF06A, "", 64, 160, 6);
    if (startsWith(last, "ship")) {
      Style s = style(Look::Ship, 0xE8E0C8, "", 128, 96, 6);
      // "ship0" is the whole ship; any other ship name shows it broken.
      s.art.broken = last != "ship0";
      return s;
    }
    // Has to come before the test for "warrior" further down, which these names would pass too.
    if (startsWith(last, "warriors")) {
      // The scene puts the middle of each crew's picture below its ship's position; the crew
      // stands on the deck of the ship's picture, 5.5 px below that position.
      constexpr int kWidth = 200, kHeight = 320;
      // The deck works out at 59.52 - 6 - 48 = 5.52 px, taken from the 96 px height of the ship's
      // picture above; if that height changes, this has to follow or the crew will float or sink.
      constexpr double kBelow = game::mapItems::BurningShip::kCrewBelow, kDeck = 96 * 0.62 - 6 - 96 / 2.0;
      // "warriors" and "warriors0" both get pose 0.
      const int pose = last == "warriors1" ? 1 : last == "warriors2" ? 2 : last == "warriors3" ? 3 : 0;
      return painted(kWidth, kHeight, pose == 2 ? 12 : 8, [pose](cairo_t* cr, double w, double h, double t) {
        // The picture's middle lies kCrewBelow under the ship's position, so inside the picture
        // that position is at h / 2 - kBelow, and the deck is kDeck further down. With h at 320
        // the crew's feet go to 165.52 - kBelow.
        itemArt::shipCrew(cr, pose, h / 2 - kBelow + kDeck, w, h, t);
      });
    }
    if (last == "destructionDust") return style(Look::Dust, 0xB8A890, "", 128, 128, 4);
    if (last == "column") return style(Look::Temple, 0xD0C8B0, "column", 96, 160, 1, 1);
    if (startsWith(last, "ram")) return style(Look::Logs, 0x6A4A2A, "ram", 96, 64, 4);
    if (startsWith(last, "warrior")) return creatureStyle("greekWarrior");
    // The remaining pieces of the scripted scenes, such as the cracks and the tower, are drawn as
    // the colossus.
    return creatureStyle("colossus");
  }
  if (startsWith(name, "animations/heavy/")) {
    if (contains(name, "atlant")) {
      // creatureStyle makes frames of 80 px; both this style and the glow that may replace it are
      // set to 96 by 96 below, so the pieces have one size.
      Style s = creatureStyle("atlant");
      if (contains(last, "Mana")) s = style(Look::Glow, 0x6AA0FF, "", 96, 96, 4);
      s.width = 96;
      s.height = 96;
      return s;
    }
    if (contains(name, "kraken")) return style(Look::Creature, 0x6A3A8A, "kraken", 128, 96, 1, 2);
    if (contains(name, "clif")) return style(Look::Rocks, 0x7A7068, "", 128, 96, 1, 5);
    if (contains(name, "dragon")) return style(Look::Creature, 0xC03A20, "dragon", 128, 96, 1, 4);
    if (contains(name, "Phoenix")) return style(Look::Bird, 0xF07020, "", 128, 96, 1, 1);
    if (contains(name, "lavaFill")) return style(Look::Water, 0xC0401A, "", 128, 96, 1);
    if (contains(name, "risingShip")) return style(Look::Ship, 0xE8E0C8, "", 128, 96, 1);
    if (contains(name, "Colossus") || contains(name, "arm/")) return creatureStyle("colossus");
    if (contains(name, "waterfall") || contains(name, "W1")) return style(Look::Water, 0x5FA8D8, "", 128, 96, 1);
    return style(Look::Scene, 0x6A9A4A, "", 128, 96, 1);
  }
  if (name == "animations/beacon") return style(Look::Fire, 0xF59A1E, "", 48, 96, 8);

  // ---- Interface
  if (startsWith(name, "interface/icons/merchant/")) return style(Look::Icon, resourceColor(last), last, 32, 32, 1);
  if (startsWith(name, "interface/icons/")) {
    if (last == "goldenWool") return style(Look::Sheep, 0xF2C230, "", 32, 28, 1);
    if (last == "transit") return style(Look::Arrow, 0xF5D77A, "", 28, 28, 1, 2);
    if (last == "production") return style(Look::TaskIcon, 0x6A8A3A, "production", 40, 40, 1);
    if (last == "axe" || last == "build" || last == "kiss" || last == "pray")
      return style(Look::TaskIcon, 0x8A6A4A, last, 32, 32, 1);
    return style(Look::Icon, resourceColor(last), last, 32, 32, 8);
  }
  // The bonus task's wool shows as the golden sheep it comes from.
  // 40 px: a task panel shows 80 px, with the icon's middle 20 px from the edge.
  if (name == "interface/taskIcons/goldenWool") return style(Look::Sheep, 0xF2C230, "", 40, 36, 1);
  // The golden wool has to be handled before this test, which would take it as well. The name's
  // last segment is the subject the icon shows.
  if (startsWith(name, "interface/taskIcons/"))
    return painted(40, 40, 1, [subject = last](cairo_t* cr, double w, double h, double) { itemArt::taskIcon(cr, subject, w, h); });
  if (startsWith(name, "interface/gm")) {
    const uint32_t c = contains(last, "Red") ? 0xE04030 : contains(last, "Green") ? 0x40C040 : 0x4080F0;
    // The height is half the width, to make a circle lying on the ground: 130 by 65 for "Big", 96
    // by 48 for "Medium" and 64 by 32 for the rest.
    const int w = endsWith(last, "Big") ? 130 : endsWith(last, "Medium") ? 96 : 64;
    return style(Look::Ring, c, "", w, w / 2, 8);
  }
  if (startsWith(name, "interface/timers/")) {
    // The order of these tests settles names that match several. "altarTimerShard..." must be
    // caught before "altar", and the glows and backs before the diamond and golden shards:
    // "timerDiamondGlow" is a glow and "timerDiamondBack" a back, while "timerDiamondGold" reaches
    // the diamond.
    if (startsWith(last, "altarTimerShard")) return style(Look::Shard, altarColor(last), "", 20, 32, 16);
    if (startsWith(last, "altar")) return style(Look::Orb, altarColor(last), last, 40, 40, 8);
    if (contains(last, "Glow")) return style(Look::Glow, contains(last, "Shard") ? 0xA0D8FF : 0xFFD860, "", 28, 40, 10);
    if (contains(last, "Back")) return style(Look::Shard, 0x4A3A2A, "", 20, 32, 1);
    if (contains(last, "Frozen")) return style(Look::Shard, 0xCFEFFF, "", 20, 32, 60);
    if (contains(last, "Diamond")) return style(Look::Diamond, 0x9AE0F0, "", 28, 40, 16);
    if (contains(last, "Golden")) return style(Look::Shard, 0xF2C230, "", 20, 32, 16);
    if (startsWith(last, "production")) return style(Look::Shard, 0x6AC04A, "", 20, 32, 16);
    // What is left is the ordinary timer shard, told from the other shards by `broken`.
    Style s = style(Look::Shard, 0x6AB0F0, "", 20, 32, 16);
    s.art.broken = true;
    return s;
  }
  if (startsWith(name, "interface/levelDialog/")) {
    if (startsWith(last, "menuColumn")) return style(Look::Panel, 0x6A4A2A, "", 220, last == "menuColumn" ? 420 : 260, 1);
    if (last == "columnShadow") return style(Look::Glow, 0x000000, "", 240, 60, 1);
    if (last == "star") return style(Look::Star, 0x8A7A5A, "", 110, 110, 1);
    // Green is for the mark that names no bonus, golden sheep or expert time, which is the one for
    // completing the level.
    const uint32_t c = contains(last, "bonus") ? 0x4AC0E0 : contains(last, "golden") ? 0xF2C230 : contains(last, "expert") ? 0xE04A3A : 0x6AC04A;
    return style(Look::Star, c, "", 90, 90, 8);
  }
  if (startsWith(name, "interface/win/")) return style(Look::Confetti, 0, "", 160, 160, 4);
  if (startsWith(name, "globalMap/")) {
    if (last == "back") return style(Look::Scene, 0x7AA05A, "", 1024, 768, 1);
    if (startsWith(last, "star")) return style(Look::Star, 0xF2C230, "", 24, 24, 6);
    if (last == "markShadow") return style(Look::Glow, 0x000000, "", 40, 20, 1);
    // The exact name must be tested before the prefix it shares with the burning marks on the next
    // line.
    if (last == "globalMarkBasic") return style(Look::Orb, 0xB08A3A, "", 36, 36, 1);
    if (startsWith(last, "globalMark")) return style(Look::Fire, 0x4AA0F0, "", 40, 56, 8);
  }
  if (startsWith(name, "mainMenu/")) {
    // Each cloud is 40 px wider than the one before: 260, 300 and 340 for cloud1 to cloud3. The
    // name has to end in its digit, since the width is computed from the last character.
    if (startsWith(last, "cloud")) return style(Look::Cloud, 0xFFFFFF, "", 260 + 40 * (last.back() - '1'), 110, 1);
    if (last == "goldenSheep") return style(Look::Sheep, 0xF2C230, "", 96, 84, 8);
    if (last == "columns") return style(Look::Temple, 0xD0C8B0, "", 300, 400, 1, 1);
  }

  // Widgets.
  struct Widget {
    // Compared with the full name, so unlike the tests above a row matches one picture only and
    // the order of the rows is free.
    const char* name;
    Look look;
    uint32_t color;
    int w, h, frames, variant;
  };
  static const Widget widgets[] = {
      {"interface/yesMark", Look::Tick, 0x5ACF4A, 40, 40, 20, 0},
      {"interface/noMark", Look::Cross, 0xE04030, 40, 40, 19, 0},
      {"interface/timerFrozen", Look::Glow, 0xCFEFFF, 60, 60, 30, 0},
      {"interface/checkBox", Look::Check, 0xE8D8B0, 32, 32, 1, 0},
      {"interface/radioBox", Look::Knob, 0xE8D8B0, 30, 30, 1, 0},
      {"interface/radioBtn", Look::Knob, 0x3A8A3A, 30, 30, 6, 1},
      {"interface/sliderBack", Look::Slider, 0xB08A5A, 260, 32, 1, 0},
      {"interface/sliderBtn", Look::Knob, 0xF2C230, 32, 32, 1, 0},
      {"interface/caretUp", Look::Caret, 0xF5D77A, 12, 10, 1, 0},
      {"interface/caretDn", Look::Caret, 0xF5D77A, 12, 10, 1, 1},
      {"interface/activeProfileMark", Look::Star, 0xF2C230, 36, 36, 1, 0},
      {"interface/blockingArrow", Look::Arrow, 0xE04030, 40, 40, 1, 0},
      {"interface/resourceArrow", Look::Arrow, 0x5ACF4A, 40, 40, 1, 0},
      {"interface/campArrow", Look::Arrow, 0xF2C230, 40, 40, 8, 0},
      {"interface/campMark", Look::Ring, 0xF2C230, 96, 48, 8, 0},
      {"interface/plus", Look::Label, 0x3A9A3A, 18, 18, 1, 0},
      {"interface/minus", Look::Label, 0xC03A3A, 18, 18, 1, 0},
      // A hint's arrows: set 25 px into the bubble, they reach 39 px out of it towards what it shows.
      {"interface/arrowDown", Look::Arrow, 0xF5D77A, 40, 64, 8, 0},
      {"interface/arrowUp", Look::Arrow, 0xF5D77A, 40, 64, 8, 1},
      {"interface/arrowRight", Look::Arrow, 0xF5D77A, 64, 40, 8, 2},
      {"interface/arrowLeft", Look::Arrow, 0xF5D77A, 64, 40, 8, 3},
      {"interface/closeBtn", Look::Cross, 0xE8D8B0, 32, 32, 1, 0},
      {"interface/buttonBack", Look::Knob, 0x6A4A2A, 44, 44, 1, 0},
      {"interface/boostBtn0", Look::Orb, 0x4A7AF0, 36, 36, 1, 0},
      {"interface/boostBtn1", Look::Orb, 0x7AA0FF, 36, 36, 1, 0},
      {"interface/upgradeBtn0", Look::Arrow, 0x5ACF4A, 32, 32, 1, 1},
      {"interface/upgradeBtn1", Look::Arrow, 0x9AF07A, 32, 32, 1, 1},
      {"interface/upgradeStar", Look::Star, 0xF2C230, 24, 24, 6, 0},
      {"interface/merchantPlate", Look::Plate, 0xB08A5A, 48, 32, 1, 0},
      {"interface/scoreStar", Look::Star, 0xF2C230, 40, 40, 8, 0},
      {"interface/fronton", Look::Temple, 0xB04A3A, 520, 200, 1, 2},
      // The top bar: the timer's right edge at x 200 and its middle at y 20, the counters 80
      // apart from x 210 with their pivot at 65 % of their width, each over the next and the
      // timer over the first; the numbers sit 7 px above the middle. Nothing reaches past the
      // screen's edges, and the timer ends short of its right edge, so the first number shows.
      {"interface/topBackPanel", Look::Strip, 0x6A4A2A, 1024, 44, 1, 0},
      {"interface/arrowPanel", Look::Counter, 0x6A4A2A, 84, 40, 1, 0},
      {"interface/timerPanel", Look::Counter, 0x6A4A2A, 200, 40, 1, 1},
      // The task panels hang from the right edge 80 px in, the bonus panel from the left edge
      // 20 px in; a task panel slides 220 px out to show its message.
      {"interface/taskPanel", Look::Panel, 0x7A5A3A, 320, 56, 1, 0},
      {"interface/bonusTaskPanel", Look::Panel, 0x9A7A2A, 84, 56, 1, 0},
      {"interface/progressBarSmall", Look::Bar, 0x5ACF4A, 100, 12, 1, 0},
      {"interface/progressBarBig", Look::Bar, 0x5ACF4A, 500, 24, 1, 0},
      {"interface/headerBack", Look::Panel, 0x8A2A2A, 340, 76, 1, 0},
      {"interface/dialogBack", Look::Panel, 0x6A4A2A, 600, 380, 1, 0},
      {"interface/pickProfileBack", Look::Panel, 0x6A4A2A, 560, 600, 1, 0},
      {"interface/optionsBack", Look::Panel, 0x6A4A2A, 560, 440, 1, 0},
      {"interface/scoreTableBack", Look::Panel, 0x6A4A2A, 600, 660, 1, 0},
      {"interface/storyBack", Look::Panel, 0xC8B088, 1024, 768, 1, 0},
      {"interface/storyFrame", Look::Strip, 0x6A4A2A, 1024, 60, 1, 0},
      {"interface/storyMask", Look::Mask, 0xFFFFFF, 256, 256, 1, 0},
      {"interface/tutorMask", Look::Mask, 0xFFFFFF, 256, 256, 1, 1},
      {"interface/globalMapFrame", Look::Strip, 0x6A4A2A, 1024, 40, 1, 0},
      // The tutorial's bubble, as wide as the hint.
      {"interface/hintCenter", Look::Bubble, 0x3E2C1C, 260, kHintMiddle, 1, 0},
      {"interface/hintTop", Look::Bubble, 0x3E2C1C, 260, kHintEnd, 1, 1},
      {"interface/hintBottom", Look::Bubble, 0x3E2C1C, 260, kHintEnd, 1, 2},
  };
  for (const Widget& w : widgets)
    if (name == w.name) {
      // The table has no column for a label; the two rows that need one, plus and minus, get it
      // right below.
      Style s = style(w.look, w.color, "", w.w, w.h, w.frames, w.variant);
      if (name == "interface/plus") s.art.label = "+";
      if (name == "interface/minus") s.art.label = "-";
      return s;
    }
  if (startsWith(name, "interface/center")) {
    // Skips the six letters of "center", leaving the size. "Red" is a size too: it falls to the
    // largest height, 64, and changes the colour.
    const std::string size = last.substr(6);
    const int h = size == "Small" ? 32 : size == "Medium" ? 44 : size == "Big" ? 56 : 64;
    return style(Look::Strip, size == "Red" ? 0xA02A2A : 0x6A4A2A, "", 800, h, 1);
  }
  if (startsWith(name, "interface/leftBrink") || startsWith(name, "interface/rightBrink")) {
    const bool left = startsWith(last, "left");
    // "leftBrink" has nine letters and "rightBrink" ten.
    const std::string size = last.substr(left ? 9 : 10);
    // The same heights and colours as for the middle strip above, so the ends meet the middle
    // without a step. Change both together. An end is half as wide as it is tall.
    const int h = size == "Small" ? 32 : size == "Medium" ? 44 : size == "Big" ? 56 : 64;
    return style(Look::Brink, size == "Red" ? 0xA02A2A : 0x6A4A2A, "", h / 2, h, 1, left ? 0 : 1);
  }
  // Reached by a name no rule knows: it gets a still box with its last segment on it, so a missing
  // rule shows up in the picture instead of stopping the build.
  return style(Look::Label, 0x7A6A8A, last, 64, 64, 1);
}

// ---- Building the list

class Builder {
 public:
  // In the order the pictures were added; the passes in catalogue() edit this list directly.
  std::vector<Picture> result;

  // Also true for the base name of a sequence in parts, though no picture in `result` bears that
  // name.
  [[nodiscard]] bool has(const std::string& name) const { return names_.count(name) != 0; }

  /// A picture drawn from its name's style, as a grid of `frames` cells laid out at most eight to a
  /// row, with a grid descriptor beside it.
  void add(const std::string& name, const std::string& group, int frames = 0) {
    // A repeated name is dropped without notice, and the first one stays. The long name lists
    // further down rely on this, as they may repeat what the layout table has already supplied.
    if (has(name)) return;
    const Style s = styleFor(name);
    const int n = frames > 0 ? frames : s.frames;
    Picture p = fromStyle(name, group, s);
    // A picture of fewer than eight frames gets a single row just as wide as it needs, provided
    // the frames fit the width limit.
    p.columns = std::min(n, maxColumns(s.width));
    p.rows = (n + p.columns - 1) / p.columns;
    // 0 stands for a full grid. Nineteen frames of 40 px make 8 columns and (19 + 7) / 8 = 3 rows,
    // 24 cells, so the count is kept as 19; sixteen frames fill 8 by 2 and store 0.
    p.count = n == p.columns * p.rows ? 0 : n;
    p.descriptor = "webp/" + name + ".json";
    push(std::move(p));
  }

  /// A picture whose grid comes from its layout record, which also serves as its descriptor.
  void addGrid(const std::string& name, const std::string& group, int columns, int rows, int count) {
    // Only the look and frame size come from the style; its frame count is not used, as the record
    // states the grid.
    const Style s = styleFor(name);
    Picture p = fromStyle(name, group, s);
    p.columns = columns;
    p.rows = rows;
    p.count = count;
    push(std::move(p));
  }

  /// One frame, no descriptor: the library cuts a whole-image frame.
  void addWhole(const std::string& name, const std::string& group) {
    Picture p = fromStyle(name, group, styleFor(name));
    push(std::move(p));
  }

  /// A sequence stored as `parts` files base + "Part" + i, each with its own descriptor.
  void addParts(const std::string& base, const std::string& group, int parts, int framesPerPart) {
    // Taken from the base name, so that the "Part" suffix cannot disturb the rules that look at
    // the end of a name, and the parts share one look.
    const Style s = styleFor(base);
    for (int i = 0; i < parts; ++i) {
      const std::string name = base + "Part" + std::to_string(i);
      Picture p = fromStyle(name, group, s);
      p.columns = std::min(framesPerPart, maxColumns(s.width));
      p.rows = (framesPerPart + p.columns - 1) / p.columns;
      p.count = framesPerPart == p.columns * p.rows ? 0 : framesPerPart;
      // Places the part within the whole sequence, so the motion can run on from one file to the
      // next. With four parts of six frames, part 2 starts at frame 12 of 24.
      p.first = i * framesPerPart;
      p.total = parts * framesPerPart;
      p.descriptor = "webp/" + name + ".json";
      push(std::move(p));
    }
    // Marks the sequence itself as present, so a later add() of the base name does not make a
    // second picture beside the parts.
    names_.insert(base);
  }

  /// A picture with a described frame file and a name that ends in ".jpg": stored as JPEG.
  void addJpeg(const std::string& name, const std::string& group, Style s, bool descriptor) {
    Picture p = fromStyle(name, group, s);
    p.jpeg = true;
    // The descriptor replaces the extension: "story/levels/dragonCave.jpg" gives
    // "webp/story/levels/dragonCave.json".
    if (descriptor) p.descriptor = "webp/" + name.substr(0, name.find('.')) + ".json";
    push(std::move(p));
  }

  // Appends without looking for a duplicate, unlike add(); a caller that may repeat a name has to
  // ask has() first.
  void push(Picture p) {
    names_.insert(p.name);
    result.push_back(std::move(p));
  }

 private:
  // Keeps a row within 2048 px and eight cells: a 160 px frame gets 8 columns, a 300 px one 6 and
  // a 1024 px one 2. The inner max avoids dividing by zero, and the outer one gives a frame wider
  // than the limit a column of its own.
  static int maxColumns(int width) { return std::max(1, std::min(8, 2048 / std::max(1, width))); }

  static Picture fromStyle(const std::string& name, const std::string& group, const Style& s) {
    Picture p;
    p.name = name;
    // A ".jpg" name already has its extension and keeps it.
    p.file = "webp/" + name + (endsWith(name, ".jpg") ? "" : ".webp");
    p.group = group;
    p.frameWidth = s.width;
    p.frameHeight = s.height;
    p.art = s.art;
    p.overlay = s.overlay;
    p.fade = s.fade;
    p.painter = s.painter;
    return p;
  }

  std::set<std::string> names_;
};

std::string groupOf(const std::string& name) {
  // The first matching prefix wins, so the narrower ones come first: the water before the other
  // custom pictures, and the icons and timers before the rest of the interface.
  static const std::pair<const char*, const char*> groups[] = {
      {"animations/workers/", "heroes"},     {"animations/guards/", "guards"},
      {"animations/buildings/", "buildings"}, {"animations/altars/", "altars"},
      {"animations/bridges/", "bridges"},    {"animations/boosts/", "boosts"},
      {"animations/blockages/", "obstacles"}, {"animations/merchants/", "merchants"},
      {"animations/bigItems/", "big items"}, {"animations/collectibles/", "collectibles"},
      {"animations/scenery/", "scenery"},    {"animations/custom/water/", "water"},
      {"animations/custom/", "scenes"},      {"animations/heavy/", "big scenes"},
      {"animations/effects/", "effects"},    {"fx/", "effects"},
      {"interface/icons/", "icons"},         {"interface/taskIcons/", "task icons"},
      {"interface/timers/", "timers"},       {"globalMap/", "level picker"},
      {"mainMenu/", "main menu"},            {"story/", "story"},
      {"interface/", "interface"},
  };
  for (const auto& [prefix, group] : groups)
    if (startsWith(name, prefix)) return group;
  return "other";
}

// Gives null for a record that is no dictionary, so lookups can be chained without testing each
// step.
Value field(const Value& record, const char* key) {
  const rt::Dict* d = record.dict();
  return d ? d->get(key) : Value();
}

// Null is false, a bool counts as itself, and a number is true unless it is 0, so the tables may
// write either true or 1.
bool flag(const Value& v) { return !v.isNull() && (v.isBool() ? v.boolValue() : v.intValue() != 0); }

// Takes the fallback for null and for anything else that is not a number.
int intOr(const Value& v, int fallback) { return v.isNumber() ? v.intValue() : fallback; }

/// "story/levels/dragonCave.jpg" gives "Dragon Cave".
std::string title(const std::string& name) {
  std::string base = lastSegment(name);
  base = base.substr(0, base.find('.'));
  std::string out;
  for (size_t i = 0; i < base.size(); ++i) {
    const char c = base[i];
    // A space goes only between a small letter and a capital, so a run of capitals stays together
    // and a capital after a digit gets no space.
    if (i > 0 && c >= 'A' && c <= 'Z' && base[i - 1] >= 'a' && base[i - 1] <= 'z') out += ' ';
    out += i == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

/// Story pictures: landscapes with their title; the underworld ones in its reds. The finale is
/// taller than the page's 500-pixel row so the book's height cap is exercised.
Style storyStyle(const std::string& name) {
  Style s;
  // "haron" and "erberus" lack their first letter to match either case; the dragon is simply
  // tested twice.
  const bool under = contains(name, "Hades") || contains(name, "haron") || contains(name, "erberus") ||
                     contains(name, "melting") || contains(name, "dragon") || contains(name, "Dragon");
  s.art = Art{Look::Scene, Color::hex(under ? 0x6A4A3A : 0x6A9A4A), title(name), under ? 1 : 0};
  s.width = contains(name, "/levels/") ? 400 : 320;
  s.height = contains(name, "/levels/") ? 260 : 240;
  // Comes after the general sizes because it replaces them.
  if (contains(name, "grandFinale")) {
    s.width = 360;
    s.height = 540;
  }
  return s;
}

/// The heroes' shared sheets: each frame of the alias records is a pose of one action in one
/// direction. Only four poses per action and direction are drawn; the atlas points the other
/// frames at them, so sheets of hundreds of frames stay small.
void heroSheets(Builder& b, const Value& table) {
  // What one sheet frame shows: `pose` is its place in the alias's list of frames and `poses` the
  // length of that list.
  struct Use {
    std::string action;
    int direction;
    int pose;
    int poses;
  };
  // Sheet name, then frame number, then use. Both maps are sorted, so the sheets and the cells
  // within them come out in the same order on every run, and the last key of the inner map is the
  // highest frame.
  std::map<std::string, std::map<int, Use>> sheets;
  for (const auto& e : table.dict()->entries()) {
    const Value proxy = field(e.value, "proxy");
    // Records without a proxy are not aliases; layoutEntries deals with those.
    if (proxy.isNull()) continue;
    const std::string key = e.key.str();
    const std::string last = lastSegment(key);
    // The action is what lies between the first and the last underscore, and the direction is the
    // number after the last: "Dirivo_hammer_3" would give "hammer" and 3.
    const size_t a = last.find('_');
    const size_t d = last.rfind('_');
    const std::string action = last.substr(a + 1, d - a - 1);
    const int direction = std::atoi(last.c_str() + d + 1);
    const std::string sheet = field(proxy, "name").str();
    const rt::Array* indices = field(proxy, "indices").array();
    if (!indices) throw rt::Error("Alias " + key + " has no frame indices");
    const int n = static_cast<int>(indices->size());
    // If two aliases name the same frame of a sheet, the one read later replaces the earlier. An
    // empty index list creates no sheet, so each sheet below has at least one frame.
    for (int i = 0; i < n; ++i) sheets[sheet][indices->get(i).intValue()] = Use{action, direction, i, n};
  }
  static const std::pair<const char*, uint32_t> heroes[] = {
      {"Dirivo", 0x3A6AC0}, {"Deradi", 0x3A9A4A}, {"Vadez", 0xC03A3A}, {"Zevuz", 0xE8E0F0}};
  for (const auto& [sheet, uses] : sheets) {
    const std::string hero = lastSegment(sheet).substr(0, lastSegment(sheet).find('_'));
    Color color = Color::hex(0x8A6A4A);
    for (const auto& [h, c] : heroes)
      if (hero == h) color = Color::hex(c);
    constexpr int kPoses = 4;
    Picture p;
    p.name = sheet;
    p.file = "webp/" + sheet + ".webp";
    p.descriptor = "webp/" + sheet + ".json";
    p.group = "heroes";
    p.frameWidth = 48;
    p.frameHeight = 64;
    std::map<std::tuple<std::string, int, int>, int> cellOf;
    // One more than the highest frame in use, so that number can index the atlas. Frames no alias
    // names keep the default atlas entry.
    const int frames = uses.rbegin()->first + 1;
    p.atlas.resize(static_cast<size_t>(frames));
    for (const auto& [index, use] : uses) {
      // Spreads the alias's frames evenly over the four poses: of eight frames, 0 and 1 show pose
      // 0, 2 and 3 pose 1, and so on. A list of two uses poses 0 and 2. The result stays below 4
      // because use.pose is below use.poses.
      const int pose = use.pose * kPoses / use.poses;
      // The hero is not part of the key, as a sheet holds one hero's colour.
      const auto key = std::make_tuple(use.action, use.direction, pose);
      auto it = cellOf.find(key);
      if (it == cellOf.end()) {
        it = cellOf.emplace(key, static_cast<int>(p.cells.size())).first;
        // The cell's number is the size of `cells` before this push, taken in the line above, so
        // the two lines must stay in this order. The phases are 0, 0.25, 0.5 and 0.75, below 1 as
        // paintArt asks.
        p.cells.push_back(Cell{Art{Look::Figure, color, use.action, use.direction}, static_cast<double>(pose) / kPoses});
      }
      p.atlas[static_cast<size_t>(index)].cell = it->second;
    }
    // Sixteen cells of 48 px make the sheet 768 px wide; the rows are rounded up to hold the last
    // cells.
    p.columns = 16;
    p.rows = (static_cast<int>(p.cells.size()) + p.columns - 1) / p.columns;
    b.push(std::move(p));
  }
  // Sequences the heroes name that the layout table does not redirect: one small grid each.
  for (const char* hero : {"Vadez", "Deradi", "Dirivo"}) {
    b.add(std::string("animations/workers/") + hero + "_happy", "heroes");
  }
  b.add("animations/workers/Dirivo_hammer_right", "heroes");
  b.add("animations/workers/Dirivo_hammer_left", "heroes");
  for (int d = 1; d <= 8; ++d) b.add("animations/workers/Zevuz_kiss_" + std::to_string(d), "heroes");
  // Their colours: the styles draw figures in black; give each hero's picture its colour.
  for (Picture& p : b.result) {
    // Pictures with cells are the sheets from above, whose cells already have the hero's colour.
    // The loop covers the whole list, so hero sequences that layoutEntries added earlier are
    // coloured too.
    if (!startsWith(p.name, "animations/workers/") || !p.cells.empty()) continue;
    for (const auto& [h, c] : heroes)
      if (contains(p.name, h)) p.art.color = Color::hex(c);
  }
}

/// The layout table's own entries, each in the form its record asks for.
void layoutEntries(Builder& b, const Value& table) {
  for (const auto& e : table.dict()->entries()) {
    const std::string name = e.key.str();
    const Value r = e.value;
    // Aliases have no file of their own; their frames are on the sheets that heroSheets draws.
    if (!field(r, "proxy").isNull()) continue;
    const std::string group = groupOf(name);
    const int parts = intOr(field(r, "parts"), 1);
    // The order of these tests is the order of precedence. A "big" entry is stored in parts even
    // if it has just one, as "Part0", and a described entry ignores any columns and rows in its
    // record.
    if (flag(field(r, "big"))) {
      // Long scenes: one frame per part once they have many parts, so the files stay small.
      b.addParts(name, group, parts, std::clamp((24 + parts - 1) / parts, 1, 6));
    } else if (parts > 1) {
      // Ordinary sequences in parts get four frames in each file.
      b.addParts(name, group, parts, 4);
    } else if (flag(field(r, "loadDescription"))) {
      if (endsWith(name, ".jpg")) {
        b.addJpeg(name, group, storyStyle(name), true);
      } else {
        b.add(name, group);
      }
    } else if (!field(r, "columns").isNull() || !field(r, "rows").isNull()) {
      // A missing column or row number means 1, and a missing count is 0, the mark for a full
      // grid.
      b.addGrid(name, group, intOr(field(r, "columns"), 1), intOr(field(r, "rows"), 1), intOr(field(r, "count"), 0));
    } else {
      b.addWhole(name, group);
    }
  }
}

/// The pictures of every kind of the rules table, named the way each item class builds them.
void kindPictures(Builder& b) {
  const Value kinds = game::mapItems::GRules::get();
  for (const auto& e : kinds.dict()->entries()) {
    const std::string kind = e.key.str();
    const Value r = e.value;
    // A record without a class name matches no branch below and adds no pictures.
    const std::string cls = field(r, "instantiate").isString() ? field(r, "instantiate").str() : "";
    const std::string prefix = field(r, "prefix").isString() ? field(r, "prefix").str() : "animations/";
    // The kind's own name serves unless the record names another image.
    std::string image = field(r, "image").isString() ? field(r, "image").str() : kind;
    const std::string p = prefix + image;
    const std::string group = groupOf(p);
    const rt::Dict* d = r.dict();
    auto diceLength = [&]() {
      // "count" is preferred to "dice" and is raised to at least 1. Otherwise the number of
      // variants is the length of the dice list, and a record with neither has one variant.
      if (d->exists("count")) return std::max(1, intOr(field(r, "count"), 1));
      const rt::Array* dice = field(r, "dice").array();
      return dice ? static_cast<int>(dice->size()) : 1;
    };
    auto numbered = [&](const std::string& base, int n) {
      // Numbers start at 0, so three variants of "wolf" become wolf0, wolf1 and wolf2.
      for (int i = 0; i < n; ++i) b.add(base + std::to_string(i), group);
    };
    if (cls == "Camp") {
      b.add(p, group);
      b.add(p + "Roof", group);
    } else if (cls == "Building") {
      // The empty suffix is the ordinary standing house. styleFor cuts off the same three
      // suffixes, so a new state has to be added in both places.
      for (const char* suffix : {"Broken", "", "Boost", "Field"}) b.add(p + suffix, group);
    } else if (cls == "Altar") {
      b.add(p + "Broken", group);
      numbered(p, diceLength());
      b.add(p + "std", group);
      b.add(p + "boost", group);
    } else if (cls == "Bridge") {
      for (const char* orientation : {"Left", "Right"}) {
        b.add(p + orientation + "Broken", group);
        b.add(p + orientation, group);
      }
    } else if (cls == "Bonfire" || cls == "Blockage" || cls == "Beacon") {
      b.add(p, group);
    } else if (cls == "Guard" || cls == "RCBlockage") {
      numbered(p, diceLength());
      if (flag(field(r, "disappearAnimation"))) b.add(p + "disappear", group);
    } else if (cls == "GoldenSheep") {
      numbered(p, diceLength());
      b.add(p + "appear", group);
      b.add(p + "disappear", group);
    } else if (cls == "Merchant") {
      numbered(p, diceLength());
      // The figure's table names its trade animation even for kinds that never trade.
      b.add(p + "trade", group);
    } else if (cls == "BigItem") {
      // An item of three stages gets Broken0, Broken1 and Broken2 and then the bare name for the
      // finished one, the form styleFor reads the stage back from.
      const rt::Array* stages = field(r, "stages").array();
      const int n = stages ? static_cast<int>(stages->size()) : 0;
      for (int i = 0; i < n; ++i) b.add(p + "Broken" + std::to_string(i), group);
      b.add(p, group);
    } else if (cls == "Scenery") {
      std::vector<std::string> bases = {p};
      // The bird has no picture under its own name; three species stand in for it, each numbered
      // like other scenery.
      if (kind == "bird") bases = {prefix + "seagull", prefix + "smallBirds", prefix + "eagle"};
      for (const std::string& base : bases) {
        // Without "count" or "dice" the name is used bare, with no 0 after it.
        if (d->exists("count") || d->exists("dice")) {
          numbered(base, diceLength());
        } else {
          b.add(base, group);
        }
      }
    }
  }
  // Scripted scenes of the custom item.
  for (const char* part : {"subLightning", "lightning", "ship0", "ship1", "warriors", "warriors0", "warriors1", "warriors2",
                           "warriors3"})
    b.add(std::string("animations/custom/burningShips/") + part, "scenes");
  for (const char* part : {"withArm", "crackLeft", "crackRight", "destructionDust", "tower", "warrior0", "warrior1", "ram0", "ram1"})
    b.add(std::string("animations/custom/colossus/") + part, "scenes");
  b.add("animations/custom/column/column", "scenes");
  // The trees and the pines of each land (the levels name them by their "image").
  for (const char* tree : {"forestPine", "desertPalm", "snowPine", "ashTree"}) b.add(std::string("animations/scenery/tree/") + tree, "scenery");
  // Each of these pines needs two pictures: "Broken0", standing, and the bare name, the stump.
  for (const char* pine : {"cedar", "pineSnow", "pineAsh"}) {
    b.add(std::string("animations/bigItems/") + pine + "Broken0", "big items");
    b.add(std::string("animations/bigItems/") + pine, "big items");
  }
}

void interfacePictures(Builder& b) {
  const Value resources = game::mapItems::GRules::resources();
  // The rules must supply the resources as an array, which is used here without a test.
  for (const Value& r : resources.array()->items()) {
    b.add("interface/icons/" + r.str(), "icons");
    // Each resource has two icons: the animated one and a still one for the merchant.
    b.add("interface/icons/merchant/" + r.str(), "icons");
  }
  for (const char* n : {"axe", "build", "kiss", "pray", "goldenWool", "transit", "production"})
    b.add(std::string("interface/icons/") + n, "icons");
  // The same sizes for the middle and both ends, so each plaque can be put together from matching
  // pieces.
  for (const char* size : {"Small", "Medium", "Big", "Red"}) {
    b.add(std::string("interface/center") + size, "interface");
    b.add(std::string("interface/leftBrink") + size, "interface");
    b.add(std::string("interface/rightBrink") + size, "interface");
  }
  for (const char* color : {"Red", "Green", "Blue"})
    for (const char* size : {"Big", "Small", "Medium"}) b.add(std::string("interface/gm") + color + size, "interface");
  for (const char* n :
       {"progressBarSmall", "progressBarBig", "headerBack", "dialogBack", "pickProfileBack", "optionsBack", "scoreTableBack",
        "checkBox", "radioBox", "radioBtn", "sliderBack", "sliderBtn", "caretUp", "caretDn", "activeProfileMark",
        "blockingArrow", "resourceArrow", "campArrow", "campMark", "topBackPanel", "arrowPanel", "timerPanel", "taskPanel",
        "bonusTaskPanel", "globalMapFrame", "fronton", "storyBack", "storyFrame", "scoreStar", "merchantPlate",
        "buttonBack", "boostBtn0", "boostBtn1", "upgradeStar", "upgradeBtn0", "upgradeBtn1", "hintCenter", "hintBottom",
        "hintTop", "arrowDown", "arrowUp", "arrowRight", "arrowLeft", "closeBtn"})
    b.add(std::string("interface/") + n, "interface");
  for (const char* n : {"timerShardBack", "timerDiamondBack", "timerShard", "timerDiamondGold", "timerGolden", "timerDiamond",
                        "timerGoldenGlow", "timerDiamondGlow", "timerShardGlow", "productionTimerShard", "altarZeus",
                        "altarAphrodite", "altarHermes", "altarTimerShardZeus", "altarTimerShardAphrodite",
                        "altarTimerShardHermes"})
    b.add(std::string("interface/timers/") + n, "timers");
  for (const char* n : {"zevuz", "nereid", "octopus", "firePillars", "prophecyStone", "phoenix", "charonBoat", "furtherPath",
                        "cerberus", "thor", "rushmore", "village", "raft", "dragonGate", "dragon", "mechHands", "dionysus",
                        "colossus", "poseidon", "acropolis", "palace", "griffin", "datePalm", "goldenPalm", "foodDepots",
                        "city", "centaur", "lion", "greekWarrior", "persianWarrior", "zeus", "hydra", "elephant", "cyclops",
                        "altar", "goldenWool"})
    b.add(std::string("interface/taskIcons/") + n, "task icons");
  for (const char* n : {"menuColumn", "menuColumnShort", "columnShadow", "star", "levelCompleteMark1", "bonusTimeMark1",
                        "goldenSheepMark1", "expertMark1"})
    b.add(std::string("interface/levelDialog/") + n, "interface");
  // Effects the level and its items name outside the layout table.
  for (int i = 1; i <= 6; ++i) b.add("fx/runDust" + std::to_string(i), "effects");
  // These names belong to several groups, so the group is worked out from each name.
  for (const char* n : {"fx/buildDust", "fx/boostDust0", "fx/boostDust1", "fx/firedisappear", "animations/effects/charm",
                        "animations/effects/rain", "animations/effects/lightning", "animations/custom/water/freshWater2",
                        "animations/custom/water/globalDark"})
    b.add(n, groupOf(n));
}

void menuAndPickerPictures(Builder& b) {
  b.add("globalMap/globalMarkBasic", "level picker");
  b.add("globalMap/globalMark0", "level picker");
  b.add("globalMap/globalMarkappear", "level picker");
  b.add("globalMap/markShadow", "level picker");
  for (int i = 0; i < 4; ++i) b.add("globalMap/star" + std::to_string(i), "level picker");
  for (const char* n : {"cloud1", "cloud2", "cloud3", "columns", "goldenSheep"}) b.add(std::string("mainMenu/") + n, "main menu");
}

}  // namespace

// Follows nearly the same choices as layoutEntries, but for one name and without the later passes
// of catalogue(), so the result holds what the style rules alone give.
std::vector<Picture> sequencePictures(const std::string& name) {
  const Value table = game::AnimationLayouts::get();
  Builder b;
  const Value r = field(table, name.c_str());
  const int parts = intOr(field(r, "parts"), 1);
  if (parts > 1) {
    // The frames per part are 24 divided by the parts, rounded up and held between 1 and 6: two
    // parts give 12, cut to 6, five give 5, and 24 or more give 1. The formula is the one in
    // layoutEntries and has to stay equal to it, or the two would cut a long scene differently.
    b.addParts(name, groupOf(name), parts, flag(field(r, "big")) ? std::clamp((24 + parts - 1) / parts, 1, 6) : 4);
  } else if (!field(r, "columns").isNull() || !field(r, "rows").isNull()) {
    b.addGrid(name, groupOf(name), intOr(field(r, "columns"), 1), intOr(field(r, "rows"), 1),
              intOr(field(r, "count"), 0));
  } else if (!r.isNull() && !flag(field(r, "loadDescription"))) {
    // A record that asks for neither a grid nor a descriptor means a single whole image.
    b.addWhole(name, groupOf(name));
  } else {
    // Serves records with a descriptor and names the layout table does not have.
    b.add(name, groupOf(name));
  }
  // The explicit move is needed because a member of a local object is not moved on return by
  // itself; without it the list would be copied.
  return std::move(b.result);
}

std::vector<Picture> catalogue() {
  const Value table = game::AnimationLayouts::get();
  Builder b;
  // Goes first so that the form a layout record asks for holds against the name lists that follow,
  // whose add() calls then skip the name.
  layoutEntries(b, table);
  // Needs the layout pictures in the list already, since it also gives the hero sequences among
  // them their colours.
  heroSheets(b, table);
  kindPictures(b);
  interfacePictures(b);
  menuAndPickerPictures(b);
  // Screens are gathered apart and checked one by one, because push() itself lets duplicates
  // through; a name already taken keeps its earlier picture.
  std::vector<Picture> screens;
  addScreens(screens);
  for (Picture& p : screens)
    if (!b.has(p.name)) b.push(std::move(p));
  // Runs once over the pictures gathered so far; one appended by a later call does not pass
  // through it.
  for (Picture& p : b.result) dialogArt(p);
  addPickerArt(b.result);
  storyArt::add(b.result);
  adaptMenuPictures(b.result);
  addGroundArt(b.result);
  return std::move(b.result);
}

}  // namespace orv::tools::content
