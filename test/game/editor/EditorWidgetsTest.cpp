// The editor's vector-drawn widgets, made by their class paths.

#include <span>
#include <string>

#include "support/game/InterfaceTiers.h"
#include "framework/display/Shape.h"
#include "framework/display/Text.h"
#include "runtime/Registry.h"

namespace orv::game::editor::test {
namespace {

using Tier = orv::game::test::WithPointer<orv::game::test::InterfaceTest>;

// Widgets are made through the registry and then driven by dynamic lookups and calls, so the
// checks depend on registered paths and property names rather than on the widgets' C++ types. What
// a widget draws is checked by reading single pixels or the properties of its named parts.
class EditorWidgetsTest : public Tier {
 protected:
  // Params travel as a one-element argument list, so a call without them still passes one empty
  // value. A result that is not a display element comes back as a null Ref.
  static Ref<display::Element> make(const std::string& name, const Value& params = Value()) {
    const Value made =
        Value(rt::Registry::instance().create("tests.orvathil.editor." + name, std::span<const Value>(&params, 1)));
    return Ref<display::Element>(made.as<display::Element>());
  }
  static Value key(Entity& e, const char* k) { return e.lookup(Sym(k)); }
};

TEST_F(EditorWidgetsTest, TheSixLiveInTheEditorPackage) {
  for (const char* name : {"YesBtn", "CloseBtn", "YesMark", "KillCross", "LayerIndicator", "LabeledBtn"}) {
    auto w = make(name);
    ASSERT_NE(w, nullptr) << name;
    EXPECT_EQ(w->classInfo()->path(), std::string("tests.orvathil.editor.") + name);
    // Guards the package as well as the name: the same widget must not also be registered under
    // the interfaces path.
    EXPECT_EQ(rt::Registry::instance().findClass(std::string("tests.orvathil.interfaces.") + name), nullptr) << name;
  }
}

TEST_F(EditorWidgetsTest, RoundButtonsDrawTheirMarkCentredOnTheirBody) {
  struct Case {
    const char* widget;
    // The body is 24 by 24, so its middle is (12, 12) and {-2.5, 2.5} reads the pixel at (9.5,
    // 14.5). The corner case {-11.5, -11.5} reads (0.5, 0.5), about 16 from the middle and so
    // beyond the radius of 12.
    Point at;  // from the middle of the body
    uint32_t color;
  } cases[] = {
      {"YesBtn", {-2.5, 2.5}, 0xFF006600},  // on the tick's first stroke
      {"YesBtn", {2.5, 0}, 0xFF006600},     // on its second
      {"YesBtn", {0, -9}, 0xFF000000},      // the body around it
      {"CloseBtn", {0, 0}, 0xFFCC0000},     // where the two strokes cross
      {"CloseBtn", {-4, 4}, 0xFFCC0000},   {"CloseBtn", {0, -9}, 0xFF000000},
      {"CloseBtn", {-11.5, -11.5}, 0},  // outside the circle
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.widget) + " " + toString(Value(c.at)));
    auto b = shown(make(c.widget, rt::record({{"pos", Value(Point{300, 300})}})));
    EXPECT_EQ(b->dimensions(), (Point{24, 24})) << "sized by its body";
    EXPECT_EQ(b->pos(), (Point{300, 300}));
    // Pixels are read in the widget's own coordinates, so the position of (300, 300) does not
    // enter the sum.
    EXPECT_EQ(b->display()->pixelAt({12 + c.at.x, 12 + c.at.y}), c.color);
  }

  // A host's style with a size makes the body a rounded rectangle of that size.
  Context::define(ORV_SYM("btnStyle"), rt::record({{"rect", Value(Point{60, 30})}, {"fillColor", 0x335533}}));
  auto styled = shown(make("YesBtn"));
  EXPECT_EQ(styled->dimensions(), (Point{60, 30}));
  // The point lies 22 left of the middle of the 60 by 30 body, well away from the mark. The fill
  // was given without alpha and reads back as opaque.
  EXPECT_EQ(styled->display()->pixelAt({8, 15}), 0xFF335533u);
}

TEST_F(EditorWidgetsTest, ALayerIndicatorFollowsItsEntitysEnabledFlag) {
  // The indicator is made before anything called "walls" exists, so it has to pick the entity up
  // when it is defined later.
  auto lamp = make("LayerIndicator", rt::record({{"lookAfter", "walls"}}));
  auto& body = at<display::Shape>(*lamp, "body");
  auto color = [&] { return numericValue(key(body, "fillColor")); };
  EXPECT_EQ(color(), 0x222244) << "no such entity yet";

  auto walls = Entity::create(rt::record({{"strict", false}, {"enabled", true}}));
  Context::define(ORV_SYM("walls"), Value(walls));
  // Both steps that turn the lamp off follow a lit one, so a missed update would show. The last
  // passes an empty value, which counts as disabled.
  struct Step {
    Value enabled;
    bool active;
    int color;
  } steps[] = {{Value(true), true, 0x9999FF},
               {Value(false), false, 0x222244},
               {Value(true), true, 0x9999FF},
               {Value(), false, 0x222244}};
  for (const auto& s : steps) {
    walls->call(ORV_SYM("enabled"), s.enabled);
    EXPECT_EQ(toBool(key(*lamp, "active")), s.active) << toString(s.enabled);
    EXPECT_EQ(color(), s.color) << toString(s.enabled);
  }
}

TEST_F(EditorWidgetsTest, ALabeledButtonShowsItsLabelOnABackOfItsSize) {
  auto b = shown(make("LabeledBtn", rt::record({{"label", "Save"}})));
  auto& back = at<display::Shape>(*b, "back");
  auto& text = at<display::Text>(*b, "textLabel");
  EXPECT_EQ(toString(key(text, "text")), "Save");
  EXPECT_EQ(key(back, "rect").pointValue(), (Point{80, 30}));
  EXPECT_EQ(back.dimensions().x, 80);
  b->call(ORV_SYM("label"), Value("Load"));
  EXPECT_EQ(toString(key(text, "text")), "Load");
  b->call(ORV_SYM("dimensions"), Value(Point{120, 40}));
  // The new size is read back after one frame has run, whereas the label above is checked straight
  // after its call.
  program->frames(1);
  EXPECT_EQ(key(back, "rect").pointValue(), (Point{120, 40}));
  EXPECT_EQ(back.dimensions().x, 120);
}

}  // namespace
}  // namespace orv::game::editor::test
