// Where the levels put their items, as the player sees them: each item's picture is the frames its
// kind shows over its life, cut as the frames library cuts them and placed by its pivot at the
// item's position, and only its solid pixels count (not its soft shadow). Every picture stays clear
// of the interface over the map (the top bar, the lower bar, the task and bonus panels) and of the
// other items' pictures, the pickups lie beside the roads, not on them, and every tutorial hint
// shines its light and points its arrow at the picture of what it names.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Spatial.h"
#include "framework/display/Vertical.h"
#include "framework/resources/Frame.h"
#include "framework/resources/Frames.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "game/mapItems/Hint.h"
#include "game/shell/AnimationLayouts.h"
#include "platform/display/BitmapData.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/ContentValues.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using display::Alignment;
using display::Horizontal;
using display::Vertical;
using platform::Files;
using platform::Json;
using rt::Value;

using test::get;
using test::has;
using test::text;
using test::items;

/// A rectangle in map pixels; empty when it has no area.
struct Box {
  double left = 0, top = 0, right = 0, bottom = 0;

  [[nodiscard]] bool empty() const { return right <= left || bottom <= top; }
  [[nodiscard]] Box moved(double dx, double dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
  [[nodiscard]] Box joined(const Box& o) const {
    if (empty()) return o;
    if (o.empty()) return *this;
    return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right), std::max(bottom, o.bottom)};
  }
  [[nodiscard]] Box cut(const Box& o) const {
    return {std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
  }
  [[nodiscard]] bool meets(const Box& o) const { return !cut(o).empty(); }
  [[nodiscard]] std::string str() const {
    auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
    return "(" + n(left) + "," + n(top) + ")-(" + n(right) + "," + n(bottom) + ")";
  }
};

/// A pixel counts as drawn from this alpha up: shadows and glows are lighter.
constexpr uint32_t kSolid = 128;

/// One picture an item shows: a sequence of the frames library, placed by `pivot` at the item's
/// position moved by (dx, dy); `first` when it shows as the level starts.
struct Shown {
  std::string name;
  Value pivot;
  double dx = 0, dy = 0;
  bool first = true;
};

Value bottomCentre(double share) { return Alignment::B(Horizontal::HCenter(), Vertical::R(Value(share))); }

/// The pictures an item entry shows on the map over its life, by the class its kind names, as the
/// map items build them: a building's ruin, its standing figure, its boost and its field; a staged
/// item's stages; a figure's numbered animations and its extra ones. A hint bubble and a beacon draw
/// nothing on the map; a custom scene draws its own figures, at places of its own. Those it shows as
/// the level starts are marked `first`: a ruin, or the standing figure of a building placed
/// "working" or an altar placed "idle"; a first stage; a figure at rest; nothing of a golden sheep.
std::vector<Shown> picturesOf(const Value& entry) {
  static const Value kinds = game::mapItems::GRules::get();
  const std::string kindName = text(get(entry, "item"));
  const Value kind = get(kinds, kindName.c_str());
  const Value config = Dynamo::m(Dynamo::exclude(kind, rt::array({"instantiate"})), entry);
  const std::string cls = text(get(kind, "instantiate"));
  const Value prefix = get(kind, "prefix");
  const Value image = get(config, "image");
  const std::string P =
      (prefix.isNull() ? std::string("animations/") : text(prefix)) + (image.isNull() ? kindName : text(image));
  // The kind's pivot where the class hands it to its picture, else the picture's own default.
  auto pivot = [&](const Value& fallback) { return has(config, "pivot") ? get(config, "pivot") : fallback; };
  const Value clip = Alignment::Center(), decor = bottomCentre(0.8);
  // A figure's numbered animations: `count` of them, or one per die.
  auto numbered = [&](bool countable, const Value& pivotOf, std::vector<Shown>& out) {
    size_t n = 1;
    if (countable && has(config, "count")) {
      n = get(config, "count").isNull() ? 1
                                        : static_cast<size_t>(std::max<int64_t>(0, get(config, "count").intValue()));
    } else if (!get(config, "dice").isNull()) {
      n = items(Dynamo::array(get(config, "dice"))).size();
    }
    for (size_t i = 0; i < n; ++i) out.push_back({P + std::to_string(i), pivotOf});
  };
  std::vector<Shown> out;
  const std::string state = text(get(config, "state"));
  const bool standing = state == "working" || state == "idle";
  // Marks the pictures from `from` on as shown later, not at the start.
  auto later = [&out](size_t from) {
    for (size_t i = from; i < out.size(); ++i) out[i].first = false;
  };
  if (cls == "Camp") {
    // The roof covers the body exactly.
    out.push_back({"animations/buildings/camp", pivot(clip)});
  } else if (cls == "Building") {
    for (const char* s : {"Broken", "", "Boost", "Field"}) out.push_back({P + s, pivot(clip)});
    out[0].first = !standing;
    out[1].first = standing;
    later(2);
  } else if (cls == "Altar") {
    out.push_back({P + "Broken", pivot(clip)});
    numbered(false, pivot(decor), out);
    for (const char* s : {"std", "boost"}) out.push_back({P + s, pivot(decor)});
    for (size_t i = 1; i < out.size(); ++i) out[i].first = standing;
    out[0].first = !standing;
    later(out.size() - 1);
  } else if (cls == "BigItem") {
    const size_t stages = items(get(config, "stages")).size();
    for (size_t i = 0; i < stages; ++i) out.push_back({P + "Broken" + std::to_string(i), pivot(clip)});
    out.push_back({P, pivot(clip)});
    later(1);
  } else if (cls == "Blockage") {
    out.push_back({P, pivot(clip)});
  } else if (cls == "Bonfire") {
    out.push_back({P, clip});
    out.push_back({"fx/fire0", decor});
  } else if (cls == "Bridge") {
    const std::string oriented = P + text(get(config, "orientation"));
    out.push_back({oriented + "Broken", clip});
    out.push_back({oriented, clip});
    later(1);
  } else if (cls == "Guard" || cls == "RCBlockage") {
    numbered(false, pivot(bottomCentre(0.7)), out);
  } else if (cls == "GoldenSheep") {
    numbered(true, pivot(decor), out);
    for (const char* s : {"appear", "disappear"}) out.push_back({P + s, pivot(decor)});
    later(0);
  } else if (cls == "Merchant") {
    numbered(true, pivot(decor), out);
    const size_t resting = out.size();
    out.push_back({P + "trade", pivot(decor)});
    const Value table = get(config, "table");
    if (table.isNull() || table.boolValue()) {
      const Value d = get(config, "tableDistance");
      const double distance = (d.isNull() ? 23 : d.floatValue()) *
                              (get(config, "mirrorTable").isBool() && get(config, "mirrorTable").boolValue() ? -1 : 1);
      out.push_back({"interface/merchantPlate", Alignment::B(Horizontal::HCenter(), Vertical::Bottom()), distance, 0});
    }
    later(resting);
  } else if (cls == "Scenery") {
    if (has(config, "count")) {
      numbered(true, pivot(decor), out);
    } else if (has(config, "dice")) {
      numbered(false, pivot(decor), out);
    } else {
      out.push_back({P, pivot(clip)});
    }
  }
  return out;
}

/// The drawn bounds of the frames of one sequence, relative to the point its pivot places at the
/// item's position; every frame of the sequence counts. Read as the frames library reads them: the
/// layout table's record or the descriptor beside the image, each part file of a sequence in parts.
class Pictures {
 public:
  explicit Pictures(std::string root) : root_(std::move(root)) {}

  /// Empty when the sequence shows nothing or is not stored.
  Box bounds(const Shown& s) {
    Box out;
    for (const Cut& c : cuts(s.name)) {
      const rt::Point at = display::Spatial::align(s.pivot, platform::Rectangle{0, 0, c.width, c.height});
      out = out.joined(c.solid.moved(-at.x + s.dx, -at.y + s.dy));
    }
    return out;
  }

  /// One frame: its box and the solid pixels within it, from its top-left corner.
  struct Cut {
    double width, height;
    Box solid;
  };

  /// The frames of a stored sequence, in order; none when it is not stored.
  const std::vector<Cut>& frames(const std::string& name) { return cuts(name); }

 private:

  const std::vector<Cut>& cuts(const std::string& requested) {
    auto known = cache_.find(requested);
    if (known != cache_.end()) return known->second;
    static const Value layouts = game::AnimationLayouts::get();
    static const Value proxies = game::AnimationLayouts::frameProxies();
    const Value alias = get(proxies, requested.c_str());
    const std::string name = alias.isString() ? alias.str() : requested;
    const Value record = layouts.dict()->get(rt::Sym(name));
    std::vector<std::string> files;
    const int parts =
        record.isNull() || get(record, "parts").isNull() ? 1 : static_cast<int>(get(record, "parts").intValue());
    for (int i = 0; i < parts; ++i) files.push_back(parts > 1 ? name + "Part" + std::to_string(i) : name);
    std::vector<Cut>& out = cache_[requested];
    for (const std::string& file : files) {
      const std::string image = root_ + "webp/" + file + ".webp";
      if (!Files::exists(image)) continue;
      const Value own = layouts.dict()->get(rt::Sym(file));
      const bool fromTable = !own.isNull() && get(own, "parts").isNull() &&
                             !(get(own, "loadDescription").isBool() && get(own, "loadDescription").boolValue());
      const std::string descriptor = root_ + "webp/" + file + ".json";
      const Value d = fromTable ? own : Files::exists(descriptor) ? Json::parseFile(descriptor) : Value();
      const rt::Ref<platform::BitmapData> bitmap = platform::BitmapData::load(image);
      for (const Value& f : items(resources::Frames::makeFrames(d, bitmap))) {
        const resources::Frame& frame = *f.as<resources::Frame>();
        const platform::Rectangle shown = frame.shownRect();
        Box solid;
        for (int y = static_cast<int>(shown.y); y < static_cast<int>(shown.y + shown.height); ++y)
          for (int x = static_cast<int>(shown.x); x < static_cast<int>(shown.x + shown.width); ++x)
            if ((bitmap->getPixel32(x, y) >> 24) >= kSolid) {
              const double bx = frame.trimLeft + (x - frame.atlasLeft), by = frame.trimTop + (y - frame.atlasTop);
              solid = solid.joined({bx, by, bx + 1, by + 1});
            }
        out.push_back({frame.width, frame.height, solid});
      }
    }
    return out;
  }

  std::string root_;
  std::map<std::string, std::vector<Cut>> cache_;
};

/// What lies over the map during a level, on the 1024 × 768 stage: the top bar across the top
/// (its back panel, the counters, the timer and the menu button), the lower bar centred at the
/// bottom as wide as it grows with all three altar effects running, the main task panels down the
/// right edge (80 px in, 20 more while hovered, one every 60 px from y 50) and the bonus panel on
/// the left edge at y 80 (sliding 20 px out while it counts).
struct Interface {
  static Box topBar() { return {0, 0, 1024, 46}; }
  static Box lowerBar() { return {512 - 292, 768 - 46, 512 + 292, 768}; }
  static Box taskPanels(int panels) { return {1024 - 100, 0, 1024, 50.0 + 60 * panels}; }
  static Box bonusPanel() { return {0, 0, 90, 112}; }
};

/// One item of a level with the box its picture covers.
struct Placed {
  std::string what;  // kind and uid, for the messages
  double x = 0, y = 0;
  int node = -1;  // the node it is bound to, or -1
  bool pickup = false;
  Box box;
  Box first;  // what it shows as the level starts
  std::string kind;
  double reach = 0;  // how far from its foot its button takes clicks; 0: it takes none
};

/// Whether a kind is a pickup: a golden sheep, or what a short job (at most 1.5 s) gathers
/// without asking anything: fish, meat, gold, mana.
bool isPickup(const Value& kind) {
  if (text(get(kind, "instantiate")) == "GoldenSheep") return true;
  const Value duration = get(kind, "duration");
  return !get(kind, "emits").isNull() && get(kind, "demands").isNull() && duration.isNumber() &&
         duration.floatValue() <= 1.5;
}

/// How far from its foot an item of a kind takes clicks besides its opaque pixels, or 0 for what
/// takes none (the camp, scenery, hints). Map items reach 50 px; a big item its own, when further.
double reachOf(const Value& kind) {
  const std::string cls = text(get(kind, "instantiate"));
  if (cls.empty() || cls == "Camp" || cls == "Scenery" || cls == "Hint") return 0;
  const Value own = get(kind, "trapRadius");
  return std::max(50.0, own.isNumber() ? own.floatValue() : 0.0);
}

/// Half the width of a road as the ground draws it, without its rim.
constexpr double kRoadHalf = 13.5;

/// How far the segment a-b comes to a box (0 when it crosses it).
double distanceTo(const Box& box, double ax, double ay, double bx, double by) {
  auto inside = [&](double x, double y) { return x >= box.left && x <= box.right && y >= box.top && y <= box.bottom; };
  auto pointToSegment = [](double px, double py, double x0, double y0, double x1, double y1) {
    const double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    const double t = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0;
    return std::hypot(px - x0 - t * dx, py - y0 - t * dy);
  };
  // Sampled finely enough to find a crossing of the box; corners and ends give the distance.
  const double len = std::hypot(bx - ax, by - ay);
  for (double d = 0; d <= len; d += 1)
    if (inside(ax + (bx - ax) * d / std::max(len, 1.0), ay + (by - ay) * d / std::max(len, 1.0))) return 0;
  double out = 1e9;
  for (const auto& [x, y] :
       {std::pair{box.left, box.top}, {box.right, box.top}, {box.left, box.bottom}, {box.right, box.bottom}})
    out = std::min(out, pointToSegment(x, y, ax, ay, bx, by));
  for (const auto& [x, y] : {std::pair{ax, ay}, {bx, by}}) {
    const double cx = std::clamp(x, box.left, box.right), cy = std::clamp(y, box.top, box.bottom);
    out = std::min(out, std::hypot(x - cx, y - cy));
  }
  return out;
}

std::vector<Placed> placed(const game::LevelDocument& doc, Pictures& pictures) {
  static const Value kinds = game::mapItems::GRules::get();
  std::vector<Placed> out;
  for (const Value& entry : items(doc.items)) {
    Value pos = get(entry, "fPos");
    if (pos.isNull()) pos = get(entry, "pos");
    Placed p;
    const std::string kind = text(get(entry, "item"));
    p.what = kind + (get(entry, "uid").isString() ? " " + text(get(entry, "uid")) : "");
    p.x = pos.array()->get(0).floatValue();
    p.y = pos.array()->get(1).floatValue();
    const Value binding = get(entry, "binding");
    p.node = binding.isNumber() ? static_cast<int>(binding.intValue()) : -1;
    p.pickup = isPickup(get(kinds, kind.c_str()));
    p.reach = reachOf(get(kinds, kind.c_str()));
    p.kind = kind;
    for (const Shown& s : picturesOf(entry)) {
      const Box b = pictures.bounds(s).moved(p.x, p.y);
      p.box = p.box.joined(b);
      if (s.first) p.first = p.first.joined(b);
    }
    out.push_back(std::move(p));
  }
  return out;
}

/// What a level's places get wrong, each kind of fault on its own.
struct Findings {
  std::vector<std::string> underInterface;  // a picture under the interface or off the map
  std::vector<std::string> overlapping;     // two pictures on one another
  std::vector<std::string> onRoads;         // a pickup on a road other than its own
  std::vector<std::string> hintsOff;        // a hint's light or arrow off what it names
  std::vector<std::string> clicksTaken;     // a foot within the reach of another item's button
};

/// The arrow's other end lies this far inside the bubble, which stands `Hint::MARGIN` px off the
/// point the hint shows.
constexpr double kArrowInside = 25;

/// Where a hint's arrow tip stands at the farthest from the point it shows as the arrow bobs, and
/// towards which side: the arrow's frames as stored, placed as the hint places them.
rt::Point arrowTip(const std::string& side, rt::Point at, Pictures& pictures) {
  const std::map<std::string, std::string> arrows = {
      {"top", "interface/arrowDown"}, {"bottom", "interface/arrowUp"}, {"left", "interface/arrowRight"}, {"right", "interface/arrowLeft"}};
  double d = 0;
  for (const Pictures::Cut& f : pictures.frames(arrows.at(side))) {
    if (f.solid.empty()) continue;
    const double reach = side == "top"      ? f.solid.bottom - kArrowInside
                         : side == "bottom" ? f.height - kArrowInside - f.solid.top
                         : side == "left"   ? f.solid.right - kArrowInside
                                            : f.width - kArrowInside - f.solid.left;
    d = std::max(d, game::mapItems::Hint::MARGIN - reach);
  }
  if (side == "top") return {at.x, at.y - d};
  if (side == "bottom") return {at.x, at.y + d};
  if (side == "left") return {at.x - d, at.y};
  return {at.x + d, at.y};
}

bool holds(const Box& b, rt::Point p) { return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom; }

/// Every hint's light (its target moved by its `hShift`) and arrow tip lie on what it names: the
/// picture an item of the kind its text teaches shows as the level starts, or the panel it
/// explains (the first task panel, the bonus panel, whose wool the golden sheep's hint counts).
void checkHints(const game::LevelDocument& doc, const std::vector<Placed>& all, Pictures& pictures, Findings& out) {
  // The panels at rest, centred 80 px down: the bonus panel's picture held 20 px from its left end
  // at the stage's left edge, the first task panel's 80 px from its left end at the right edge.
  const Box stage{0, 0, 1024, 768};
  const Box bonus = pictures.bounds({"interface/bonusTaskPanel", Alignment::B(Horizontal::A(Value(20)), Vertical::VCenter())})
                        .moved(0, 80)
                        .cut(stage);
  const Box task = pictures.bounds({"interface/taskPanel", Alignment::B(Horizontal::A(Value(80)), Vertical::VCenter())})
                       .moved(1024, 80)
                       .cut(stage);
  const std::map<std::string, std::pair<const char*, Box>> panels = {{"teachTask", {"the first task panel", task}},
                                                                     {"teachBonus", {"the bonus panel", bonus}},
                                                                     {"teachSheep", {"the bonus panel", bonus}}};
  for (const Value& entry : items(doc.items)) {
    if (text(get(entry, "item")) != "hint") continue;
    const std::string key = text(get(entry, "text")), uid = text(get(entry, "uid"));
    const std::vector<Value> xy = items(get(entry, "target"));
    if (xy.size() != 2) {
      out.hintsOff.push_back(uid + " " + key + " shows no point of the stage");
      continue;
    }
    const rt::Point at{xy[0].floatValue(), xy[1].floatValue()};
    const std::vector<Value> shift = items(get(entry, "hShift"));
    const rt::Point light = shift.size() == 2 ? rt::Point{at.x + shift[0].floatValue(), at.y + shift[1].floatValue()} : at;
    const rt::Point tip = arrowTip(text(get(entry, "align")), at, pictures);
    std::vector<std::pair<std::string, Box>> named;
    if (auto p = panels.find(key); p != panels.end()) {
      named.emplace_back(p->second.first, p->second.second);
    } else if (key.rfind("teach", 0) == 0 && key.size() > 5) {
      std::string kind = key.substr(5);
      kind[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(kind[0])));
      for (const Placed& item : all)
        if (item.kind == kind) named.emplace_back(item.what + " " + item.first.str(), item.first);
    }
    if (named.empty()) {
      out.hintsOff.push_back(uid + " " + key + " names nothing of the level");
      continue;
    }
    auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
    const bool on = std::any_of(named.begin(), named.end(), [&](const auto& b) { return holds(b.second, light) && holds(b.second, tip); });
    if (!on)
      out.hintsOff.push_back(uid + " " + key + ": its light at " + n(light.x) + "," + n(light.y) + " and arrow tip at " +
                             n(tip.x) + "," + n(tip.y) + " are not both on " + named.front().first);
  }
}

Findings check(const game::LevelDocument& doc, Pictures& pictures) {
  Findings out;
  const std::vector<Placed> all = placed(doc, pictures);
  int panels = 0;
  for (const Value& task : items(doc.tasks)) panels += text(get(task, "item")) == "goldenWool" ? 0 : 1;
  const std::pair<const char*, Box> zones[] = {{"the top bar", Interface::topBar()},
                                               {"the lower bar", Interface::lowerBar()},
                                               {"the task panels", Interface::taskPanels(panels)},
                                               {"the bonus panel", Interface::bonusPanel()}};
  for (const Placed& p : all) {
    if (p.box.empty()) continue;
    for (const auto& [zone, box] : zones)
      if (p.box.meets(box)) out.underInterface.push_back(p.what + " " + p.box.str() + " reaches under " + zone);
    if (p.box.left < 0 || p.box.top < 0 || p.box.right > 1024 || p.box.bottom > 768)
      out.underInterface.push_back(p.what + " " + p.box.str() + " reaches off the map");
  }
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j)
      if (!all[i].box.empty() && all[i].box.meets(all[j].box))
        out.overlapping.push_back(all[i].what + " " + all[i].box.str() + " and " + all[j].what + " " +
                                  all[j].box.str());
  // A pickup lies beside the roads: none passes over it but the one that leads to its node.
  std::map<int, std::pair<double, double>> at;
  for (const Value& n : items(get(doc.graph, "nodes")))
    at[static_cast<int>(get(n, "index").intValue())] = {get(n, "pos").array()->get(0).floatValue(),
                                                        get(n, "pos").array()->get(1).floatValue()};
  std::vector<std::pair<int, int>> roads;
  std::map<int, std::vector<int>> next;
  for (const Value& e : items(get(doc.graph, "edges"))) {
    const int a = static_cast<int>(e.array()->get(0).intValue()), b = static_cast<int>(e.array()->get(1).intValue());
    roads.emplace_back(a, b);
    next[a].push_back(b);
    next[b].push_back(a);
  }
  // The road that leads to a node: the last step of the walk from the camp.
  std::map<int, int> from{{doc.campNode, -1}};
  std::vector<int> queue{doc.campNode};
  for (size_t q = 0; q < queue.size(); ++q)
    for (int m : next[queue[q]])
      if (!from.count(m)) {
        from[m] = queue[q];
        queue.push_back(m);
      }
  for (const Placed& p : all) {
    if (!p.pickup || p.box.empty()) continue;
    for (const auto& [a, b] : roads) {
      const bool approach = p.node >= 0 && ((b == p.node && from[p.node] == a) || (a == p.node && from[p.node] == b));
      if (!approach && distanceTo(p.box, at[a].first, at[a].second, at[b].first, at[b].second) < kRoadHalf)
        out.onRoads.push_back(p.what + " " + p.box.str() + " on the road from node " + std::to_string(a) + " to " +
                              std::to_string(b));
    }
  }
  // Whichever is drawn on top, a click on the foot of either orders that one.
  for (size_t i = 0; i < all.size(); ++i)
    for (size_t j = i + 1; j < all.size(); ++j) {
      const Placed &a = all[i], &b = all[j];
      if (a.reach <= 0 || b.reach <= 0) continue;
      const double apart = std::hypot(a.x - b.x, a.y - b.y);
      if (apart < std::max(a.reach, b.reach))
        out.clicksTaken.push_back(a.what + " and " + b.what + " stand " + std::to_string(std::lround(apart)) +
                                  " px apart");
    }
  checkHints(doc, all, pictures, out);
  return out;
}

class Places : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = orv::test::contentRoot();
    ASSERT_TRUE(fs::is_directory(root_)) << root_ << " is missing; the build generates it (target orv_content)";
  }

  /// Every level's findings of one kind, a line each, and how many levels were looked at.
  static std::string everyLevels(std::vector<std::string> Findings::*kind, int& levels) {
    static Pictures pictures(root_);
    std::string out;
    for (const auto& level : game::LevelTable::levels()) {
      const Findings found = check(game::LevelDocument::read(root_, level.name), pictures);
      for (const std::string& line : found.*kind) out += "\n  " + std::string(level.name) + ": " + line;
      ++levels;
    }
    return out;
  }

  static inline std::string root_;
};

TEST_F(Places, EveryItemsPictureStaysClearOfTheInterfaceOverTheMap) {
  int levels = 0;
  const std::string wrong = everyLevels(&Findings::underInterface, levels);
  EXPECT_EQ(levels, 40);
  EXPECT_TRUE(wrong.empty()) << "pictures under the interface:" << wrong;
}

TEST_F(Places, NoTwoItemsPicturesStandOnOneAnother) {
  int levels = 0;
  const std::string wrong = everyLevels(&Findings::overlapping, levels);
  EXPECT_TRUE(wrong.empty()) << "pictures on one another:" << wrong;
}

TEST_F(Places, EveryPickupLiesBesideTheRoads) {
  int levels = 0;
  const std::string wrong = everyLevels(&Findings::onRoads, levels);
  EXPECT_TRUE(wrong.empty()) << "pickups on roads:" << wrong;
}

TEST_F(Places, EveryItemAClickOrdersTakesTheClicksOnItsFoot) {
  int levels = 0;
  const std::string wrong = everyLevels(&Findings::clicksTaken, levels);
  EXPECT_TRUE(wrong.empty()) << "items within the reach of another's button:" << wrong;
}

TEST_F(Places, EveryHintShinesAndPointsOnThePictureOfWhatItNames) {
  int levels = 0;
  const std::string wrong = everyLevels(&Findings::hintsOff, levels);
  EXPECT_TRUE(wrong.empty()) << "hints beside what they name:" << wrong;
}

// The hint check on a small level: a hint near the foot of a pile of logs pointing down at it and
// one on the bonus panel stand well; one shining on the grass above the ruin of an altar, one whose
// light is on the pile but whose arrow reaches past its foot, and one naming a kind the level does
// not have are found, each by its uid.
TEST_F(Places, TheHintCheckFindsALightOrAnArrowBesideWhatTheHintNames) {
  static Pictures pictures(root_);
  const char* items = R"({"item": "camp", "fPos": [150, 400], "binding": 0},
              {"item": "pile", "fPos": [400, 400], "binding": 1, "uid": "pile1"},
              {"item": "altarHermes", "fPos": [650, 400], "binding": 2, "uid": "altarHermes1"})";
  // What the pile and the ruined altar show as the level starts, to aim at and beside.
  const game::LevelDocument bare = game::LevelDocument::parse(
      std::string(R"({"graph": {"nodes": [{"index": 0, "pos": [150, 400]}, {"index": 1, "pos": [400, 400]}, {"index": 2, "pos": [650, 400]}],
                   "edges": [[0, 1], [1, 2]]}, "items": [)") + items + R"(], "tasks": [], "properties": {}})",
      "fixture");
  const std::vector<Placed> all = placed(bare, pictures);
  const Box pile = all[1].first, altar = all[2].first;
  ASSERT_FALSE(pile.empty());
  ASSERT_FALSE(altar.empty());
  auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
  // Near its foot, with the bubble above: the arrow reaches up into the picture.
  const std::string nearFoot = n((pile.left + pile.right) / 2) + ", " + n(pile.bottom - 2);
  const std::string foot = n((pile.left + pile.right) / 2) + ", " + n(pile.bottom - 1);
  const std::string aboveAltar = n((altar.left + altar.right) / 2) + ", " + n(altar.top - 50);
  auto hint = [](const char* uid, const char* text, const std::string& at, const char* side) {
    return std::string(R"(, {"item": "hint", "uid": ")") + uid + R"(", "text": ")" + text + R"(", "fPos": [)" + at +
           R"(], "target": [)" + at + R"(], "align": ")" + side + R"("})";
  };
  const std::string level =
      std::string(R"({"graph": {"nodes": [{"index": 0, "pos": [150, 400]}, {"index": 1, "pos": [400, 400]}, {"index": 2, "pos": [650, 400]}],
                   "edges": [[0, 1], [1, 2]]}, "items": [)") +
      items + hint("onThePile", "teachPile", nearFoot, "top") + hint("onThePanel", "teachBonus", "20, 85", "right") +
      hint("aboveTheAltar", "teachAltarHermes", aboveAltar, "bottom") + hint("arrowPastTheFoot", "teachPile", foot, "bottom") +
      hint("nothingOfTheLevel", "teachQuarry", nearFoot, "top") + R"(], "tasks": [], "properties": {}})";
  const Findings found = check(game::LevelDocument::parse(level, "fixture"), pictures);
  std::string lines;
  for (const std::string& line : found.hintsOff) lines += line + "; ";
  ASSERT_EQ(found.hintsOff.size(), 3u) << lines;
  EXPECT_EQ(found.hintsOff[0].rfind("aboveTheAltar", 0), 0u) << lines;
  EXPECT_EQ(found.hintsOff[1].rfind("arrowPastTheFoot", 0), 0u) << lines;
  EXPECT_EQ(found.hintsOff[2].rfind("nothingOfTheLevel", 0), 0u) << lines;
}

// The check itself, on a small level with one fault of each kind beside pictures that stand well:
// a tree whose feet stand far below the top bar and whose crown reaches under it, a building over a
// pile, a fish on a road that leads elsewhere, and a golden sheep on the end of its own road.
TEST_F(Places, TheCheckFindsEachFaultByThePicturesNotTheFeet) {
  const char* level = R"({
    "graph": {"nodes": [{"index": 0, "pos": [150, 400]}, {"index": 1, "pos": [350, 400]}, {"index": 2, "pos": [550, 400]},
                        {"index": 3, "pos": [350, 300]}, {"index": 4, "pos": [550, 120]}, {"index": 5, "pos": [700, 520]}],
              "edges": [[0, 1], [1, 2], [1, 3], [2, 4], [2, 5]]},
    "items": [{"item": "camp", "fPos": [150, 400], "binding": 0},
              {"item": "pine", "fPos": [550, 120], "binding": 4, "uid": "underTheBar"},
              {"item": "grainFarm", "fPos": [350, 280], "binding": 3, "uid": "farm"},
              {"item": "pile", "fPos": [420, 330], "binding": 3, "uid": "underTheFarm"},
              {"item": "fish", "fPos": [450, 410], "binding": 5, "uid": "onTheRoad"},
              {"item": "goldenSheep", "fPos": [700, 500], "binding": 5, "uid": "sheep"},
              {"item": "gold", "fPos": [150, 600], "uid": "coin"},
              {"item": "gold", "fPos": [192, 600], "uid": "nearCoin"},
              {"item": "gold", "fPos": [250, 600], "uid": "farCoin"}],
    "tasks": [{"task": "collect", "item": "goldenWool", "count": 1}],
    "properties": {}
  })";
  static Pictures pictures(root_);
  const Findings found = check(game::LevelDocument::parse(level, "fixture"), pictures);
  auto lines = [](const std::vector<std::string>& v) {
    std::string out;
    for (const std::string& line : v) out += line + "; ";
    return out;
  };
  // The tree's feet at y 120 stand clear of the bar (46 px); its crown does not.
  ASSERT_EQ(found.underInterface.size(), 1u) << lines(found.underInterface);
  EXPECT_NE(found.underInterface[0].find("underTheBar"), std::string::npos);
  EXPECT_NE(found.underInterface[0].find("top bar"), std::string::npos);
  ASSERT_EQ(found.overlapping.size(), 1u) << lines(found.overlapping);
  EXPECT_NE(found.overlapping[0].find("farm"), std::string::npos);
  EXPECT_NE(found.overlapping[0].find("underTheFarm"), std::string::npos);
  ASSERT_EQ(found.onRoads.size(), 1u) << lines(found.onRoads);
  EXPECT_NE(found.onRoads[0].find("onTheRoad"), std::string::npos);
  // Two coins 42 px apart take each other's clicks; 58 px apart, each keeps its own. The camp and
  // the tree take none.
  ASSERT_EQ(found.clicksTaken.size(), 1u) << lines(found.clicksTaken);
  EXPECT_NE(found.clicksTaken[0].find("coin"), std::string::npos);
  EXPECT_NE(found.clicksTaken[0].find("nearCoin"), std::string::npos);
}

}  // namespace
}  // namespace orv
