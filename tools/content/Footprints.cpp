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
#include "game/mapItems/GRules.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"

namespace orv::tools::content {

Box Box::joined(const Box& o) const {
  if (empty()) return o;
  if (o.empty()) return *this;
  return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
}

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
std::string text(const Value& v) { return v.isString() ? v.str() : ""; }

/// The solid pixels of every frame of a sequence, relative to the point its pivot puts at the
/// item's position.
Box sequenceBox(const std::string& name, const Value& pivot) {
  // Each frame's box and solid pixels, once per sequence.
  struct Cut {
    double width, height;
    Box solid;
  };
  static std::map<std::string, std::vector<Cut>> cache;
  auto known = cache.find(name);
  if (known == cache.end()) {
    std::vector<Cut> cuts;
    for (const Picture& p : sequencePictures(name)) {
      const Sheets::Image sheet = Sheets::render(p);
      auto solidIn = [&](int cell) {
        const Sheets::Image::Area b = sheet.bounds(
            {(cell % p.columns) * p.frameWidth, (cell / p.columns) * p.frameHeight, p.frameWidth, p.frameHeight}, kSolid);
        if (b.width == 0) return Box{};
        return Box{double(b.x), double(b.y), double(b.x + b.width), double(b.y + b.height)};
      };
      if (!p.atlas.empty()) {
        for (const AtlasFrame& f : p.atlas)
          cuts.push_back({f.boxWidth > 0 ? f.boxWidth : p.frameWidth, f.boxHeight > 0 ? f.boxHeight : p.frameHeight,
                          solidIn(f.cell).moved(f.left, f.top)});
      } else {
        for (int k = 0; k < p.frames(); ++k)
          cuts.push_back({static_cast<double>(p.frameWidth), static_cast<double>(p.frameHeight), solidIn(k)});
      }
    }
    known = cache.emplace(name, std::move(cuts)).first;
  }
  Box out;
  for (const auto& c : known->second) {
    const rt::Point at = display::Spatial::align(pivot, platform::Rectangle{0, 0, c.width, c.height});
    out = out.joined(c.solid.moved(-at.x, -at.y));
  }
  return out;
}

}  // namespace

Box footprint(const std::string& kind, const std::string& image, const std::string& orientation) {
  static std::map<std::string, Box> cache;
  const std::string key = kind + "|" + image + "|" + orientation;
  if (auto known = cache.find(key); known != cache.end()) return known->second;
  static const Value kinds = game::mapItems::GRules::get();
  const Value record = field(kinds, kind.c_str());
  const std::string cls = text(field(record, "instantiate"));
  const Value prefix = field(record, "prefix");
  const Value ownImage = field(record, "image");
  const std::string P =
      (prefix.isNull() ? std::string("animations/") : text(prefix)) + (!image.empty()        ? image
                                                                       : ownImage.isString() ? ownImage.str()
                                                                                             : kind);
  // The kind's pivot where the class hands it to its picture, else the picture's own default.
  auto pivot = [&](const Value& fallback) {
    return Dynamo::hasField(record, rt::Sym("pivot")) ? field(record, "pivot") : fallback;
  };
  const Value clip = Alignment::Center(), decor = Alignment::B(Horizontal::HCenter(), Vertical::R(Value(0.8)));
  // A figure's numbered animations: `count` of them, or one per die.
  auto numbered = [&](bool countable) {
    size_t n = 1;
    if (countable && Dynamo::hasField(record, rt::Sym("count"))) {
      n = field(record, "count").isNull()
              ? 1
              : static_cast<size_t>(std::max<int64_t>(0, field(record, "count").intValue()));
    } else if (!field(record, "dice").isNull()) {
      n = rt::itemsOf(Dynamo::array(field(record, "dice"))).size();
    }
    std::vector<std::string> names;
    for (size_t i = 0; i < n; ++i) names.push_back(P + std::to_string(i));
    return names;
  };
  std::vector<std::pair<std::string, Value>> shown;
  auto show = [&](const std::vector<std::string>& names, const Value& p) {
    for (const std::string& n : names) shown.emplace_back(n, p);
  };
  Box extra;
  if (cls == "Camp") {
    show({"animations/buildings/camp"}, pivot(clip));
  } else if (cls == "Building") {
    show({P + "Broken", P, P + "Boost", P + "Field"}, pivot(clip));
  } else if (cls == "Altar") {
    show({P + "Broken"}, pivot(clip));
    show(numbered(false), pivot(decor));
    show({P + "std", P + "boost"}, pivot(decor));
  } else if (cls == "BigItem") {
    std::vector<std::string> stages;
    const Value given = field(record, "stages");
    const size_t n = given.isNull() ? 0 : rt::itemsOf(given).size();
    for (size_t i = 0; i < n; ++i) stages.push_back(P + "Broken" + std::to_string(i));
    stages.push_back(P);
    show(stages, pivot(clip));
  } else if (cls == "Blockage") {
    show({P}, pivot(clip));
  } else if (cls == "Bonfire") {
    show({P}, clip);
    show({"fx/fire0"}, decor);
  } else if (cls == "Bridge") {
    show({P + orientation + "Broken", P + orientation}, clip);
  } else if (cls == "Guard" || cls == "RCBlockage") {
    show(numbered(false), pivot(Alignment::B(Horizontal::HCenter(), Vertical::R(Value(0.7)))));
  } else if (cls == "GoldenSheep") {
    show(numbered(true), pivot(decor));
    show({P + "appear", P + "disappear"}, pivot(decor));
  } else if (cls == "Merchant") {
    show(numbered(true), pivot(decor));
    show({P + "trade"}, pivot(decor));
    const Value table = field(record, "table");
    if (table.isNull() || table.boolValue()) {
      const Value d = field(record, "tableDistance");
      extra = sequenceBox("interface/merchantPlate", Alignment::B(Horizontal::HCenter(), Vertical::Bottom()))
                  .moved(d.isNull() ? 23 : d.floatValue(), 0);
    }
  } else if (cls == "Scenery") {
    if (Dynamo::hasField(record, rt::Sym("count"))) {
      show(numbered(true), pivot(decor));
    } else if (Dynamo::hasField(record, rt::Sym("dice"))) {
      show(numbered(false), pivot(decor));
    } else {
      show({P}, pivot(clip));
    }
  }
  Box out = extra;
  for (const auto& [name, p] : shown) out = out.joined(sequenceBox(name, p));
  return cache.emplace(key, out).first->second;
}

}  // namespace orv::tools::content
