/*
 * Pins down what the runtime registry knows about the display classes: member lists, statics,
 * enumeration cases and creation by path. Lookups go by string path, and the results are compared
 * with literal tables, so a renamed or reordered member shows up as a failure here. The layer test
 * differs: it calls a static through reflection and sets a root container shared by the whole
 * class, so the order of its steps matters.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "DisplayFixture.h"
#include "framework/display/Column.h"
#include "framework/display/Constrained.h"
#include "framework/display/Filters.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Row.h"
#include "framework/display/Shape.h"
#include "framework/display/Stretchy.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Layer.h"
#include "platform/display/Sprite.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::display {
namespace {

class RegistrationTest : public test::DisplayTest {};

/// The members a class declares beyond its base's, in order.
std::vector<std::string> ownMembers(const rt::ClassInfo& info) {
  std::vector<std::string> out;
  // `info` must have a base class, because the pointer is followed without a check.
  const auto& base = info.base()->memberNames();
  // A member that overrides one of the base's is already in the base's list and is left out, which
  // is why `onChildren` is missing from the `Row` entry below.
  for (Sym s : info.memberNames())
    if (std::find(base.begin(), base.end(), s) == base.end()) out.push_back(s.str());
  return out;
}

// Keys are members exactly when the class lists them, so the lists are behaviour.
TEST_F(RegistrationTest, EachClassDeclaresExactlyItsMembers) {
  using L = std::vector<std::string>;
  struct Case {
    const char* path;
    L members;
  } cases[] = {
      {"display.Element",
       {"_alignmentHook", "_pivotShift", "_zSortedChildren", "stage", "autoBounds", "alignment", "pivot", "dimensions",
        "globalBounds", "bounds", "globalPos", "rounded", "zIndex", "reallyVisible", "visible", "alpha", "rotation", "pos",
        "name", "parent", "children", "display", "killChildren", "displayProps", "rotationGuard", "onChildren",
        "onBoundsUpdated", "contentUpdated", "parentChain", "set_alignment", "get_reallyVisible", "set_pivot",
        "set_rotation", "set_visible", "set_alpha", "set_pos", "forceGlobalPos", "updateGlobalPos", "set_dimensions",
        "get_globalBounds", "set_bounds", "get_bounds"}},
      {"display.Shape",
       {"_drawHook", "painter", "draw", "lines", "fillAlpha", "fillColor", "lineThickness", "lineAlpha", "lineColor",
        "radius", "rect", "defaultPainter", "drawRoutine", "set_draw"}},
      {"display.Row", {"_updating", "gap", "secondary", "_vertical", "updateLayout"}},
      {"display.Column", {}},
      {"display.Stretchy", {"matchSecondary", "stretchWeight"}},
      {"display.Constrained", {"constraintCSRot", "constraintCSPos", "constraintRect"}},
      {"display.Filters",
       {"filterMode", "shadowDistance", "shadowAngle", "filterStrength", "filterColor", "filterAlpha", "knockout",
        "filterQuality", "blur", "brightness"}},
  };
  for (const auto& c : cases) {
    const rt::ClassInfo* info = rt::Registry::instance().findClass(c.path);
    ASSERT_NE(info, nullptr) << c.path;
    // Whole vectors are compared, so order counts and an extra member fails as much as a missing
    // one. The empty list for `Column` says that it adds nothing to its base.
    EXPECT_EQ(ownMembers(*info), c.members) << c.path;
    EXPECT_TRUE(info->creatable()) << c.path;
  }
  // A row's onChildren overrides the element's in its slot.
  EXPECT_NE(Row::staticClass().member(Sym("onChildren")), nullptr);
}

TEST_F(RegistrationTest, StaticsAreReachableByName) {
  struct Case {
    const char* path;
    std::vector<std::string> statics;
  } cases[] = {
      {"display.Spatial", {"align", "pivot", "pos", "setPos", "rot", "setRot", "localRect", "globalRect", "dimensions"}},
      {"display.Utils", {"rectBitmap", "aBitmap", "getPixel32", "hookStage", "globalDepthSort"}},
      {"display.Element", {"freshPointOnly", "updateDisplayContents"}},
      {"display.ui.Layer", {"toRoot", "toGlobal"}},
  };
  for (const auto& c : cases) {
    const rt::ClassInfo* info = rt::Registry::instance().findClass(c.path);
    ASSERT_NE(info, nullptr) << c.path;
    // Presence is all that is checked, so a further static would not fail here, unlike the member
    // lists above.
    for (const auto& s : c.statics) EXPECT_NE(info->staticMember(Sym(s)), nullptr) << c.path << "." << s;
  }
}

TEST_F(RegistrationTest, EnumerationsKeepTheirCaseOrder) {
  struct Case {
    const char* path;
    // The number is how many arguments the case takes: `Center` 0, `H` 1, `B` 2. The position in
    // the list is the index of the case.
    std::vector<std::pair<const char*, int>> cases;
  } cases[] = {
      {"display.Horizontal", {{"HCenter", 0}, {"Left", 0}, {"Right", 0}, {"A", 1}, {"R", 1}, {"Z", 1}}},
      {"display.Vertical", {{"VCenter", 0}, {"Top", 0}, {"Bottom", 0}, {"A", 1}, {"R", 1}, {"Z", 1}}},
      {"display.Alignment", {{"Center", 0}, {"H", 1}, {"V", 1}, {"B", 2}}},
      {"display.CSys", {{"Global", 0}, {"Parent", 0}, {"Relative", 1}}},
      {"display.FilterMode", {{"Glow", 0}, {"InnerGlow", 0}, {"Blur", 0}, {"Shadow", 0}, {"InnerShadow", 0}}},
  };
  for (const auto& c : cases) {
    const rt::EnumInfo* info = rt::Registry::instance().findEnum(c.path);
    ASSERT_NE(info, nullptr) << c.path;
    // Asserted because the loop uses one counter to index both lists.
    ASSERT_EQ(info->cases().size(), c.cases.size()) << c.path;
    for (size_t i = 0; i < c.cases.size(); ++i) {
      EXPECT_EQ(info->cases()[i].name.str(), c.cases[i].first) << c.path;
      EXPECT_EQ(info->cases()[i].arity, c.cases[i].second) << c.path;
    }
  }
  // The arguments are enumeration values themselves, one for each axis, and the text form nests
  // them.
  EXPECT_EQ(rt::toString(rt::Registry::instance().createEnum("display.Alignment", Sym("B"),
                                                          std::vector<Value>{Horizontal::Left(), Vertical::Z(3)})),
            "B(Left,Z(3))");
}

TEST_F(RegistrationTest, ClassesAreCreatedByPathFromDescriptions) {
  auto row = rt::Registry::instance().create("display.Column", std::vector<Value>{rt::record({{"gap", 4}})});
  auto* column = row.get() ? dynamic_cast<Column*>(row.get()) : nullptr;
  ASSERT_NE(column, nullptr);
  // The description gives just `gap`, so being vertical comes from the class.
  EXPECT_TRUE(column->vertical());
  EXPECT_EQ(column->gap(), 4);
  auto stretchy = rt::Registry::instance().create("display.Stretchy", std::vector<Value>{rt::record({{"stretchWeight", 2}})});
  // The cast is to a reference, so a wrong type throws instead of yielding null.
  EXPECT_EQ(dynamic_cast<Stretchy&>(*stretchy).stretchWeight, 2);
}

TEST_F(RegistrationTest, LayerConvertsBetweenStageAndRoot) {
  Value toRoot = rt::getField(ui::Layer::staticClass().value(), Sym("toRoot"));
  // This has to run before `setRootContainer`: once a root is set, the point is converted.
  EXPECT_EQ(toRoot(Value(Point{7, 8})).pointValue(), (Point{7, 8})) << "no root yet: the point itself";
  auto root = rt::make<platform::Sprite>();
  root->setX(100);
  root->setScaleX(2);
  root->setScaleY(2);
  ui::Layer::setRootContainer(root);
  // The root's position is taken off and the rest divided by its scale: (120 - 100) / 2 = 10 and
  // 10 / 2 = 5. `toGlobal` reverses it: 10 * 2 + 100 = 120.
  EXPECT_EQ(ui::Layer::toRoot({120, 10}), (Point{10, 5}));
  EXPECT_EQ(ui::Layer::toGlobal({10, 5}), (Point{120, 10}));
  // The `toRoot` value fetched at the start sees the new root, so it need not be looked up again.
  EXPECT_EQ(toRoot(Value(Point{120, 10})).pointValue(), (Point{10, 5}));
}

}  // namespace
}  // namespace orv::display
