// Every generated level, entered once: wherever an item a click orders shows its picture and no
// other such item shows one, the pointer hovers that item and a press orders it, also where the
// reach a neighbour's button has around its foot lies over that picture; and each item's foot
// orders that item. The pointer walks a grid over the picture of every item whose foot stands near
// another's, through the input layers' own hit test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "framework/display/Element.h"
#include "framework/display/Utils.h"
#include "framework/display/ui/Button.h"
#include "framework/display/ui/Layer.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/Hint.h"
#include "game/mapItems/MapItem.h"
#include "playthrough/Playthrough.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::game::playthrough::test {
namespace {

using display::ui::Button;
using display::ui::Layer;
using rt::Point;
using rt::Value;

/// Feet nearer than this on the 1024 x 768 stage make a pair whose pictures are walked: a map item's
/// reach is 50 px, a big item's a little more, and a picture stands above its foot.
constexpr double kNear = 90;
/// The grid over each picture, in each direction.
constexpr int kGrid = 10;

std::string text(const Value& v) { return v.isString() ? v.str() : std::string(); }

/// An item a click orders, as the level starts.
struct Clickable {
  std::string uid;
  display::Element* item = nullptr;
  display::Element* area = nullptr;  // its child "button", the picture the pointer hits
  Button* button = nullptr;
  Point foot;        // in the window: the centre of the button's reach
  double reach = 0;  // in the picture's own units
  bool pixelWise = false;
};

/// Whether the item shows its picture at a window point, as its button sees it: a pixel that is not
/// clear (anywhere within its bounds for a button that does not look at pixels).
bool shows(const Clickable& c, Point p) {
  const platform::Rectangle b = c.area->globalBounds();
  if (!b.contains(p.x, p.y)) return false;
  if (!c.pixelWise) return true;
  platform::DisplayObject* d = c.area->display();
  return display::Utils::getPixel32(*d, d->globalToLocal(p)) != 0;
}

/// Whether a window point lies within the reach of the item's button around its foot, measured as
/// the button measures it: in its picture's own units.
bool withinReach(const Clickable& c, Point p) {
  const Point local = c.area->display()->globalToLocal(p);
  const Point foot = c.area->pivotShift();
  return std::hypot(local.x - foot.x, local.y - foot.y) < c.reach;
}

display::Element* buttonChild(display::Element& item) {
  if (auto* e = item.lookup(ORV_SYM("button")).as<display::Element>()) return e;
  display::Element* found = nullptr;
  rt::forEachItem(item.lookup(ORV_SYM("children")), [&found](const Value& child) {
    auto* e = child.as<display::Element>();
    if (!found && e && toString(e->name()) == "button") found = e;
  });
  return found;
}

/// The items of the running level that stand ready to be ordered, their buttons shown and enabled.
std::vector<Clickable> clickables() {
  std::vector<Clickable> out;
  int i = 0;
  rt::forEachItem(Playthrough::value("level.items"), [&](const Value& one) {
    auto* item = one.as<display::Element>();
    const int index = i++;
    if (!item || !mapItems::MapItem::of(one) || text(item->lookup(ORV_SYM("state"))) != "ready") return;
    display::Element* area = buttonChild(*item);
    Button* button = area ? area->traits()->lookup(ORV_SYM("Button")).as<Button>() : nullptr;
    if (!button || !button->enabled() || !area->get_reallyVisible()) return;
    Clickable c;
    const Value uid = item->lookup(ORV_SYM("uid"));
    c.uid = uid.isString() && !uid.str().empty() ? uid.str()
                                                 : text(item->lookup(ORV_SYM("item"))) + "#" + std::to_string(index);
    c.item = item;
    c.area = area;
    c.button = button;
    c.foot = area->display()->localToGlobal(area->pivotShift());
    c.reach = rt::numericValue(button->lookup(ORV_SYM("trapRadius")));
    c.pixelWise = toBool(button->lookup(ORV_SYM("pixelWise")));
    out.push_back(c);
  });
  return out;
}

/// What one level showed: the points walked and the ones that went to another item, a line per
/// picture that lost any.
struct Walk {
  int points = 0;
  int wrong = 0;
  int presses = 0;
  std::vector<std::string> lines;
};

std::string at(const Playthrough& game, Point window) {
  const Point p = game.onStage(window);
  char s[48];
  std::snprintf(s, sizeof s, "(%ld, %ld)", std::lround(p.x), std::lround(p.y));
  return s;
}

/// The uid of the item whose button the pointer hovers, "nothing", or "something else" and the
/// names of the hovered element and its parents.
std::string hovered(const std::vector<Clickable>& all) {
  Button* over = Layer::mouseOverButton();
  if (!over) return "nothing";
  for (const Clickable& c : all)
    if (c.button == over) return c.uid;
  std::string path;
  for (Entity* e = over->nexus(); e; e = e->lookup(ORV_SYM("parent")).as<Entity>()) {
    const Value n = e->lookup(ORV_SYM("name"));
    path = (n.isString() ? n.str() : std::string(e->classInfo()->path())) + (path.empty() ? "" : "/" + path);
  }
  return "something else: " + path;
}

/// A press where the pointer is; answers the uid of the item whose button took it. An item the
/// press queued a job for is pressed again, which cancels the job, so the level stays as it was.
std::string pressHere(Playthrough& game, const std::vector<Clickable>& all, std::string& pressed) {
  pressed = "nothing";
  game.tap();
  const std::string took = pressed;
  for (const Clickable& c : all)
    if (c.uid == took && text(c.item->lookup(ORV_SYM("state"))) == "queued") game.tap();
  return took;
}

void readHint(Playthrough& game) {
  if (!game.readHint()) throw rt::Error(Value("a hint would not go"));
}

Walk walkLevel(Playthrough& game) {
  Walk walk;
  // The level's screen fades once the level starts, and takes the pointer until it has gone.
  if (!game.waitUntil([] { return !toBool(Playthrough::value("levelScreen.visible")); }, 120))
    throw rt::Error(Value("the level's screen stays"));
  // Tutorial hints darken the stage and take every click until they are read; a level without
  // hints is not waited for.
  bool hints = false;
  rt::forEachItem(Playthrough::value("level.items"),
                  [&hints](const Value& item) { hints = hints || item.as<mapItems::Hint>(); });
  while (hints && game.waitUntil(&Playthrough::hintShown, 60)) readHint(game);
  const std::vector<Clickable> all = clickables();
  std::string pressed;
  std::vector<closures::HookRef> hooks;
  for (const Clickable& c : all) {
    const std::string uid = c.uid;
    hooks.push_back(c.item->on(ORV_SYM("button.mouseDown"), Value(rt::fn([&pressed, uid](Value) { pressed = uid; }))));
  }
  auto onAnother = [&all](const Clickable& own, Point p) {
    for (const Clickable& c : all)
      if (&c != &own && shows(c, p)) return true;
    return false;
  };
  for (const Clickable& own : all) {
    // A hint the walk itself brought up.
    if (Playthrough::hintShown()) readHint(game);
    bool near = false;
    for (const Clickable& other : all) {
      const Point a = game.onStage(own.foot), b = game.onStage(other.foot);
      near = near || (&other != &own && std::hypot(a.x - b.x, a.y - b.y) < kNear);
    }
    // The foot is hovered, and with a neighbour near, a press there orders the item.
    game.pointAt(own.foot);
    const Point foot{std::round(own.foot.x), std::round(own.foot.y)};
    if (!onAnother(own, foot)) {
      ++walk.points;
      std::string got = hovered(all);
      if (near) {
        ++walk.presses;
        const std::string took = pressHere(game, all, pressed);
        if (took != own.uid) got += ", a press orders " + took;
      }
      if (got != own.uid) {
        ++walk.wrong;
        walk.lines.push_back(own.uid + "'s foot at " + at(game, foot) + " hovers " + got);
      }
    }
    if (!near) continue;
    const platform::Rectangle r = own.area->globalBounds();
    int points = 0, wrong = 0;
    std::string first;
    bool pressedInReach = false;
    for (int gy = 0; gy < kGrid; ++gy) {
      for (int gx = 0; gx < kGrid; ++gx) {
        // Whole pixels: the pointer lands on them.
        const Point p{std::round(r.x + r.width * (gx + 0.5) / kGrid), std::round(r.y + r.height * (gy + 0.5) / kGrid)};
        if (!shows(own, p) || onAnother(own, p)) continue;
        ++points;
        game.pointAt(p);
        std::string got = hovered(all);
        // Where a neighbour's reach lies over the picture, a press too, once per picture.
        bool inReach = false;
        for (const Clickable& other : all) inReach = inReach || (&other != &own && withinReach(other, p));
        if (inReach && !pressedInReach) {
          pressedInReach = true;
          ++walk.presses;
          const std::string took = pressHere(game, all, pressed);
          if (took != own.uid) got += ", a press orders " + took;
        }
        if (got == own.uid) continue;
        ++wrong;
        if (first.empty()) first = at(game, p) + " hovers " + got;
      }
    }
    walk.points += points;
    walk.wrong += wrong;
    if (wrong > 0)
      walk.lines.push_back(own.uid + ": " + std::to_string(wrong) + " of " + std::to_string(points) +
                           " points of its picture go elsewhere; the pointer at " + first);
  }
  for (const auto& h : hooks) h->drop();
  return walk;
}

// All the levels on one started game: each is built once, and the game starts once.
TEST(ClickTargets, EveryPointOfAnItemsPictureAndItsFootOrderThatItemInEveryLevel) {
  Playthrough game;
  int levels = 0, points = 0, wrong = 0, presses = 0;
  std::string lines;
  for (const auto& level : LevelTable::levels()) {
    SCOPED_TRACE(level.name);
    game.enterLevel(level.name, "noTimeLimitMode");
    const Walk walk = walkLevel(game);
    ++levels;
    points += walk.points;
    wrong += walk.wrong;
    presses += walk.presses;
    for (const std::string& line : walk.lines) lines += "\n  " + std::string(level.name) + " " + line;
    game.quitLevel();
  }
  std::printf("%d levels, %d points of pictures and feet, %d presses\n", levels, points, presses);
  EXPECT_EQ(levels, 40);
  // A walk that met no pictures near each other would pass whatever the hit test did.
  EXPECT_GT(points, 10000);
  EXPECT_EQ(wrong, 0) << wrong << " of " << points << " points go to another item:" << lines;
}

}  // namespace
}  // namespace orv::game::playthrough::test
