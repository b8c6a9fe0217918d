/*
 * Measures the rectangles that the drawn pixels of map items cover. For a kind of item,
 * `picturesOf` reads its record in the game's rules and lists the sequences its class shows, each
 * with a pivot and a flag for the level's start. `sequenceBox` joins the solid boxes of a
 * sequence's frames, which `frameBoxes` finds by rendering the sheets. `footprint` joins every
 * listed picture and `firstLook` just the flagged ones, while `sceneFigures` names its pictures
 * itself. Measured boxes stay in static maps until the program ends, so a picture changed after
 * its first measurement keeps its old box.
 */
#include "Footprints.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "Picture.h"
#include "Sheets.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Spatial.h"
#include "framework/display/Vertical.h"
#include "game/mapItems/BurningShip.h"
#include "game/mapItems/BurningShips.h"
#include "game/mapItems/GRules.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::tools::content {

// An empty box adds nothing, wherever it lies. Without the two early returns, a default box joined
// with {5, 5, 9, 9} would stretch it to {0, 0, 9, 9}, so loops could not start from `Box{}`.
Box Box::joined(const Box& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

// The comparisons are strict: boxes that share just an edge, one ending at 10 and the other
// starting at 10, do not meet.
bool Box::meets(const Box& o) const {
  return !empty() && !o.empty() && std::max(left, o.left) < std::min(right, o.right) &&
         std::max(top, o.top) < std::min(bottom, o.bottom);
}

namespace {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::Value;

/// A pixel counts as drawn from this alpha up: shadows and glows are lighter.
constexpr uint32_t kSolid = 128;

Value field(const Value& v, const char* key) { return Dynamo::get(v, rt::Sym(key)); }
// A missing or non-string value becomes "", so a kind without a class name matches no branch in
// `picturesOf`.
std::string text(const Value& v) { return v.isString() ? v.str() : ""; }

/// The solid pixels of every frame of a sequence, relative to the point its pivot puts at the
/// item's position.
Box sequenceBox(const std::string& name, const Value& pivot) {
  Box out;
  for (const FrameBox& c : frameBoxes(name)) {
    // `at` is the pivot's point inside the frame; subtracting it makes that point the origin. With
    // `at` = (50, 80), solid pixels from (40, 30) to (60, 80) become (-10, -50) to (10, 0).
    const rt::Point at = display::Spatial::align(pivot, platform::Rectangle{0, 0, c.width, c.height});
    out = out.joined(c.solid.moved(-at.x, -at.y));
  }
  return out;
}

/// One picture an item shows, placed by its pivot, and whether it shows when the level starts.
struct Shown {
  std::string name;
  Value pivot;
  bool first = false;
};

/// The pictures an item of `kind` shows over its life, as the map items build them, marked by
/// whether they show in the first `state`; `extra` gets what stands beside them (a merchant's
/// plate), which shows only while he trades.
std::vector<Shown> picturesOf(const std::string& kind, const std::string& state, const std::string& image,
                              const std::string& orientation, Box& extra) {
  static const Value kinds = game::mapItems::GRules::get();
  const Value record = field(kinds, kind.c_str());
  const std::string cls = text(field(record, "instantiate"));
  const Value prefix = field(record, "prefix");
  const Value ownImage = field(record, "image");
  // The level's own image wins over the record's, and that over the kind's name: "pine" with no
  // image or prefix gives "animations/pine".
  const std::string P =
      (prefix.isNull() ? std::string("animations/") : text(prefix)) + (!image.empty()        ? image
                                                                       : ownImage.isString() ? ownImage.str()
                                                                                             : kind);
  // The kind's pivot where the class hands it to its picture, else the picture's own default.
  auto pivot = [&](const Value& fallback) {
    // Tests that the field exists, not that it has a value, so the fallback serves just records
    // without a pivot field.
    return Dynamo::hasField(record, rt::Sym("pivot")) ? field(record, "pivot") : fallback;
  };
  const Value clip = Alignment::Center(), decor = Alignment::B(Horizontal::HCenter(), Vertical::R(Value(0.8)));
  // A figure's numbered animations: `count` of them, or one per die.
  auto numbered = [&](bool countable) {
    size_t n = 1;
    if (countable && Dynamo::hasField(record, rt::Sym("count"))) {
      // A null count means one animation. The clamp to 0 keeps a negative count from wrapping to a
      // huge `size_t`.
      n = field(record, "count").isNull()
              ? 1
              : static_cast<size_t>(std::max<int64_t>(0, field(record, "count").intValue()));
    } else if (!field(record, "dice").isNull()) {
      n = rt::itemsOf(Dynamo::array(field(record, "dice"))).size();
    }
    std::vector<std::string> names;
    // Numbers start at 0: a count of 3 gives P + "0", "1" and "2", and a record with neither count
    // nor dice gives P + "0" alone.
    for (size_t i = 0; i < n; ++i) names.push_back(P + std::to_string(i));
    return names;
  };
  std::vector<Shown> shown;
  auto show = [&](const std::vector<std::string>& names, const Value& p, bool first) {
    for (const std::string& n : names) shown.push_back({n, p, first});
  };
  // A building works and an altar stands once repaired; the level may place them so.
  const bool standing = state == "working" || state == "idle";
  // There is no final `else`: a class not named below leaves `shown` empty, and its box is empty
  // too.
  if (cls == "Camp") {
    show({"animations/buildings/camp"}, pivot(clip), true);
  } else if (cls == "Building") {
    // The two flags are opposites, so a first look holds either the ruin or the standing building,
    // never both.
    show({P + "Broken"}, pivot(clip), !standing);
    show({P}, pivot(clip), standing);
    show({P + "Boost", P + "Field"}, pivot(clip), false);
  } else if (cls == "Altar") {
    show({P + "Broken"}, pivot(clip), !standing);
    show(numbered(false), pivot(decor), standing);
    show({P + "std"}, pivot(decor), standing);
    show({P + "boost"}, pivot(decor), false);
  } else if (cls == "BigItem") {
    const Value given = field(record, "stages");
    const size_t n = given.isNull() ? 0 : rt::itemsOf(given).size();
    // Three stages give "Broken0" to "Broken2", with "Broken0" first; without stages the finished
    // picture is there from the start.
    for (size_t i = 0; i < n; ++i) show({P + "Broken" + std::to_string(i)}, pivot(clip), i == 0);
    show({P}, pivot(clip), n == 0);
  } else if (cls == "Blockage") {
    show({P}, pivot(clip), true);
  } else if (cls == "Bonfire") {
    show({P}, clip, true);
    show({"fx/fire0"}, decor, true);
  } else if (cls == "Bridge") {
    // The orientation goes between the image and "Broken". The pivot is fixed here; one in the
    // record is not read.
    show({P + orientation + "Broken"}, clip, true);
    show({P + orientation}, clip, false);
  } else if (cls == "Guard" || cls == "RCBlockage") {
    show(numbered(false), pivot(Alignment::B(Horizontal::HCenter(), Vertical::R(Value(0.7)))), true);
  } else if (cls == "GoldenSheep") {
    // Hidden until a blessing shows it.
    show(numbered(true), pivot(decor), false);
    show({P + "appear", P + "disappear"}, pivot(decor), false);
  } else if (cls == "Merchant") {
    show(numbered(true), pivot(decor), true);
    show({P + "trade"}, pivot(decor), false);
    const Value table = field(record, "table");
    // A missing `table` counts as true; only an explicit false leaves the plate out.
    if (table.isNull() || table.boolValue()) {
      const Value d = field(record, "tableDistance");
      extra = sequenceBox("interface/merchantPlate", Alignment::B(Horizontal::HCenter(), Vertical::Bottom()))
                  .moved(d.isNull() ? 23 : d.floatValue(), 0);
    }
  } else if (cls == "Scenery") {
    // `count` takes precedence over `dice`; with neither, the picture's name has no number and its
    // default pivot is the centre.
    if (Dynamo::hasField(record, rt::Sym("count"))) {
      show(numbered(true), pivot(decor), true);
    } else if (Dynamo::hasField(record, rt::Sym("dice"))) {
      show(numbered(false), pivot(decor), true);
    } else {
      show({P}, pivot(clip), true);
    }
  }
  return shown;
}

}  // namespace

const std::vector<FrameBox>& frameBoxes(const std::string& sequence) {
  // Returned references stay valid as the cache grows, because `std::map` does not move its
  // entries and none is erased.
  static std::map<std::string, std::vector<FrameBox>> cache;
  auto known = cache.find(sequence);
  if (known != cache.end()) return known->second;
  std::vector<FrameBox> cuts;
  for (const Picture& p : sequencePictures(sequence)) {
    const Sheets::Image sheet = Sheets::render(p);
    auto solidIn = [&](int cell) {
      // Cells run row by row: with 4 columns, cell 6 is column 2 of row 1.
      const Sheets::Image::Area b = sheet.bounds(
          {(cell % p.columns) * p.frameWidth, (cell / p.columns) * p.frameHeight, p.frameWidth, p.frameHeight}, kSolid);
      // A cell with no solid pixel gives an empty box, which `joined` ignores.
      if (b.width == 0) return Box{};
      return Box{double(b.x), double(b.y), double(b.x + b.width), double(b.y + b.height)};
    };
    if (!p.atlas.empty()) {
      // An atlas cell may hold just part of its frame: `left` and `top` shift its box to the
      // frame's coordinates, and a box size of 0 falls back to the cell's size.
      for (const AtlasFrame& f : p.atlas)
        cuts.push_back({f.boxWidth > 0 ? f.boxWidth : p.frameWidth, f.boxHeight > 0 ? f.boxHeight : p.frameHeight,
                        solidIn(f.cell).moved(f.left, f.top)});
    } else {
      for (int k = 0; k < p.frames(); ++k)
        cuts.push_back({static_cast<double>(p.frameWidth), static_cast<double>(p.frameHeight), solidIn(k)});
    }
  }
  return cache.emplace(sequence, std::move(cuts)).first->second;
}

Box footprint(const std::string& kind, const std::string& image, const std::string& orientation) {
  static std::map<std::string, Box> cache;
  // The separators keep different argument splits apart: "a" with "bc" and "ab" with "c" get
  // different keys.
  const std::string key = kind + "|" + image + "|" + orientation;
  if (auto known = cache.find(key); known != cache.end()) return known->second;
  Box out;
  // `picturesOf` runs once, before the first pass, and may put the merchant's plate in `out`; the
  // loop then joins the pictures to it.
  for (const Shown& s : picturesOf(kind, "", image, orientation, out)) out = out.joined(sequenceBox(s.name, s.pivot));
  return cache.emplace(key, out).first->second;
}

std::vector<Box> sceneFigures(const std::string& scene) {
  if (scene != "burningShips") return {};
  // The ships at the places the scene gives them, each with its crews (at rest and jumping)
  // below; every picture by its middle.
  using game::mapItems::BurningShip;
  const std::string P = "animations/custom/burningShips/";
  const Value middle = Alignment::Center();
  // One box serves for every ship: it is built around the ship's own position, then moved to each
  // place.
  Box ship;
  for (const char* s : {"ship0", "ship1"}) ship = ship.joined(sequenceBox(P + s, middle));
  for (const char* s : {"warriors0", "warriors1", "warriors2", "warriors3"})
    ship = ship.joined(sequenceBox(P + s, middle).moved(0, BurningShip::kCrewBelow));
  std::vector<Box> out;
  for (const auto& s : game::mapItems::BurningShips::kShips) out.push_back(ship.moved(s.x, s.y));
  return out;
}

Box firstLook(const std::string& kind, const std::string& state, const std::string& image, const std::string& orientation) {
  static std::map<std::string, Box> cache;
  // Unlike in `footprint`, the state is part of the key, since it decides which pictures are
  // flagged.
  const std::string key = kind + "|" + state + "|" + image + "|" + orientation;
  if (auto known = cache.find(key); known != cache.end()) return known->second;
  // `beside` takes the merchant's plate and is dropped, as the plate does not show at the start.
  Box beside, out;
  for (const Shown& s : picturesOf(kind, state, image, orientation, beside))
    if (s.first) out = out.joined(sequenceBox(s.name, s.pivot));
  return cache.emplace(key, out).first->second;
}

}  // namespace orv::tools::content
