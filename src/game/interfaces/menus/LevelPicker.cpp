/*
 * Puts the level map together as a stack of layers and holds the tables that place its figures and
 * marks. `construct` lists the layers from back to front: water, map picture, figures and marks,
 * frame, and the two menu buttons. Visibility is passed down by wires, so the moving parts stop
 * when the screen is hidden. Once the children exist, a listener on the profile's next level
 * switches the figures' glows.
 */
#include "game/interfaces/menus/LevelPicker.h"

#include "framework/Dynamo.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "framework/display/Clip.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/shell/Localisation.h"
#include "game/interfaces/menus/Atlant.h"
#include "game/interfaces/menus/LevelMark.h"
#include "game/interfaces/menus/LevelPickerKit.h"
#include "game/interfaces/widgets/MenuButton.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/CreateByPath.h"

namespace orv::game::interfaces {

using display::Alignment;
using display::Horizontal;
using display::Vertical;
using rt::array;
using rt::Point;
using rt::record;

ORV_DEFINE_CLASS(LevelPicker, "tests.orvathil.interfaces.LevelPicker") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<LevelPicker>(rt::arg(a, 0))); });
}

namespace {

/// The first route is laid out around its own origin, so it can be moved as one.
constexpr Point kFirstRouteOrigin{-45, 40};
constexpr Point kFirstRoute[8] = {{100, 200}, {90, 260}, {115, 310}, {165, 320},
                                  {215, 305}, {255, 280}, {280, 240}, {250, 200}};

Value water() {
  auto cells = rt::Array::make();
  for (const auto& c : LevelPicker::waterCells()) cells->push(array({c[0], c[1]}));
  Value tiles = array({record({{"type", "globalDark"},
                               {"reverse", true},
                               {"slowdown", 3},
                               {"overlap", LevelPicker::kWaterOverlap},
                               {"list", Value(cells)}})});
  // The water is a direct child of the picker, so "parent.visible" here is the picker's own
  // `visible`.
  return rt::createByPath(kWaterClass, record({{"tiles", tiles}, {"wires", record({{"paused", Value(Wire::not_(Value("parent.visible")))}})}}));
}

Value mapItems() {
  auto items = rt::Array::make();
  // A figure's name serves twice: it picks the picture inside `Atlant`, and it is the step in
  // paths such as "mapItems.greek.big" that `construct` writes. Renaming a figure in the table
  // means changing that path as well.
  for (const LevelPicker::Figure& f : LevelPicker::figures())
    items->push(Value(Entity::create<Atlant>(record({{"name", f.name}, {"x", f.x}, {"y", f.y}}))));
  for (const LevelPicker::Mark& m : LevelPicker::marks())
    items->push(Value(Entity::create<LevelMark>(
        record({{"x", m.x}, {"y", m.y}, {"level", m.level}, {"episode", m.episode}, {"index", m.index}}))));
  return rt::createByPath(kYOrderedClass, record({{"name", "mapItems"}, {"children", Value(items)}}));
}

}  // namespace

const std::array<LevelPicker::Mark, 40>& LevelPicker::marks() {
  // The table is filled once, on the first call, and stays constant afterwards, so the returned
  // reference is valid from then until the program ends.
  static const std::array<Mark, 40> table = [] {
    std::array<Mark, 40> t = {{
        {1, "levelO0", 1, 0, 0},    {2, "levelO1", 1, 0, 0},    {3, "levelO2", 1, 0, 0},    {4, "levelO3", 1, 0, 0},
        {5, "levelO4", 1, 0, 0},    {6, "levelO5", 1, 0, 0},    {7, "levelO6", 1, 0, 0},    {8, "levelO7", 1, 0, 0},
        {9, "levelS0", 2, 170, 540}, {10, "levelS2", 2, 185, 600}, {11, "levelS1", 2, 225, 640}, {12, "levelS3", 2, 270, 660},
        {13, "levelS4", 2, 320, 652}, {14, "levelS5", 2, 370, 640}, {15, "levelS6", 2, 420, 625}, {16, "levelS7", 2, 470, 600},
        {17, "level1", 3, 670, 540}, {18, "level4", 3, 685, 600}, {19, "level5", 3, 725, 640}, {20, "level7", 3, 770, 660},
        {21, "level10", 3, 820, 652}, {22, "level8", 3, 870, 640}, {23, "level6", 3, 920, 625}, {24, "level9", 3, 970, 600},
        {25, "levelH0", 4, 370, 150}, {26, "levelH1", 4, 385, 210}, {27, "levelH2", 4, 425, 250}, {28, "levelH3", 4, 470, 270},
        {29, "levelH4", 4, 520, 262}, {30, "levelH5", 4, 570, 250}, {31, "levelH6", 4, 620, 235}, {32, "levelH7", 4, 670, 210},
        {33, "levelA0", 5, 800, 190}, {34, "levelA1", 5, 790, 250}, {35, "levelA2", 5, 815, 300}, {36, "levelA3", 5, 865, 320},
        {37, "levelA4", 5, 915, 305}, {38, "levelA5", 5, 955, 280}, {39, "levelA6", 5, 980, 240}, {40, "levelA7", 5, 950, 200},
    }};
    // The first route's points are relative to its origin, which is added here: mark 1 lands at
    // (-45 + 100, 40 + 200) = (55, 240) and mark 8 at (205, 240). The loop relies on that route's
    // marks being the first eight rows of the table, in the order of `kFirstRoute`.
    for (int i = 0; i < 8; ++i) {
      t[static_cast<size_t>(i)].x = static_cast<int>(kFirstRouteOrigin.x + kFirstRoute[i].x);
      t[static_cast<size_t>(i)].y = static_cast<int>(kFirstRouteOrigin.y + kFirstRoute[i].y);
    }
    return t;
  }();
  return table;
}

// The first number of a cell runs from 0 to 7 and the second from 0 to 5. Cells that are not
// listed, such as {1, 0}, get no water tile.
const std::vector<std::array<int, 2>>& LevelPicker::waterCells() {
  static const std::vector<std::array<int, 2>> cells = {
      {0, 0}, {6, 0}, {7, 0}, {0, 1}, {1, 1}, {2, 1}, {5, 1}, {6, 1}, {7, 1}, {2, 2}, {3, 2}, {4, 2}, {5, 2}, {6, 2}, {7, 2},
      {0, 3}, {1, 3}, {2, 3}, {3, 3}, {4, 3}, {5, 3}, {6, 3}, {7, 3}, {0, 4}, {1, 4}, {3, 4}, {4, 4}, {3, 5}, {4, 5}};
  return cells;
}

const std::array<LevelPicker::Figure, 3>& LevelPicker::figures() {
  static const std::array<Figure, 3> table = {{{"hyper", 512, 68}, {"persian", 780, 390}, {"greek", 305, 415}}};
  return table;
}

void LevelPicker::construct(const Value& params) {
  // Used both as pivot and as alignment for the frame, so the frame's top centre is pinned to the
  // top centre of the screen whatever its width.
  const Value topCentre = Alignment::B(Horizontal::HCenter(), Vertical::Top());
  Value children = array({
      water(),
      // Top-left at (0, 0): a clip is centred unless told otherwise.
      Value(Entity::create<display::Clip>(record({{"frames", "globalMap/back"}, {"pivot", Value()}}))),
      mapItems(),
      Value(Entity::create<display::Clip>(record({{"frames", "interface/globalMapFrame"}, {"pivot", topCentre}, {"alignment", topCentre}}))),
      rt::createByPath(kMenuButtonClass, record({{"name", "menuBtn"},
                                             {"alignment", Alignment::B(Horizontal::A(Value(40)), Vertical::A(Value(-1)))},
                                             {"pivot", Alignment::B(Horizontal::Left(), Vertical::Top())},
                                             {"label", localisation::loc(Value("menu"))}})),
      rt::createByPath(kMenuButtonClass, record({{"name", "bookBtn"},
                                             {"alignment", Alignment::B(Horizontal::Z(Value(40)), Vertical::A(Value(-1)))},
                                             {"pivot", Alignment::B(Horizontal::Right(), Vertical::Top())},
                                             {"label", localisation::loc(Value("book"))}})),
  });
  // `mapItems` has to mirror the picker's `visible`, because figures and marks watch
  // "parent.visible" and their parent is `mapItems`, not the picker. Without this wire they would
  // go on moving on a hidden map.
  Value description = record({
      {"wires", record({{"dimensions", "parent.dimensions"}, {"mapItems.visible", "visible"}})},
      {"children", children},
  });
  // This has to come before the listener is set up, since its writes go through the `mapItems`
  // child.
  Element::construct(Dynamo::m(description, params));

  // Each figure's glow grows once its episodes are won; also while hidden, so it is right when shown.
  remember(lookFor(ORV_SYM("context.currentProfile.nextLevel"), rt::whileAlive(this, [](LevelPicker& p, const Value& v) {
                     // `nextLevel` counts from 0, so 16 stands for mark 17, the first of episode
                     // 3: a value above 15 means that the sixteen marks of episodes 1 and 2 are
                     // done. In the same way 24 is mark 25, the first of episode 4, and 32 is mark
                     // 33, the first of episode 5. The three flags are written on every change,
                     // false as well as true, so a switch to a profile with less progress makes
                     // the glows small again.
                     const int n = static_cast<int>(numericValue(v));
                     p.call(ORV_SYM("mapItems.greek.big"), Value(n > 15));
                     p.call(ORV_SYM("mapItems.persian.big"), Value(n > 23));
                     p.call(ORV_SYM("mapItems.hyper.big"), Value(n > 31));
                   })));
}

}  // namespace orv::game::interfaces
