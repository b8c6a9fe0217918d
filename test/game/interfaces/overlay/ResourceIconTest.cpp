/*
 * Tests the small icon that shows a resource with its amount in the hover panel. Each test creates
 * an icon, calls its "show" with a record of key, value and perhaps a shortage flag, and reads the
 * result back from the icon's named children. The glow is read in two ways, as the strength the
 * icon animates and as the filters on its display object, because an icon without glow must also
 * carry no filter.
 */
#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/overlay/HoverFixture.h"
#include "framework/display/Clip.h"
#include "game/interfaces/overlay/ResourceIcon.h"
#include "platform/display/DisplayObject.h"

namespace orv::game::interfaces::test {
namespace {

using display::Clip;
using display::Element;

class ResourceIconTest : public HoverTest {
 protected:
  // `emitIcon` decides between the plus and the minus sign. The pictures come from the context's
  // resource list, so the icon must be made after the fixture has defined it.
  Ref<ResourceIcon> icon(bool emitIcon = false) {
    return show(Entity::create<ResourceIcon>(rt::record({{"name", "minus0"},
                                                         {"iconList", Context::lookup(Sym("resources"))},
                                                         {"emitIcon", emitIcon},
                                                         {"pos", Value(rt::Point{200, 200})}})));
  }
  static std::string picture(ResourceIcon& i) { return toString(at<Clip>(i, "content.icon").frameSet()); }
  static std::string sign(ResourceIcon& i) { return toString(at<Clip>(i, "content.sign").frameSet()); }
  static double strength(ResourceIcon& i) { return numericValue(i.lookup(Sym("filterStrength"))); }
  static bool filtered(ResourceIcon& i) { return !i.display()->filters().empty(); }
};

// The sign follows the kind of icon and not the value: -5 gives "5" with a minus on a cost icon
// and "5" with a plus on a yield icon. A value of 0 or a missing one hides the icon but still sets
// its picture.
TEST_F(ResourceIconTest, ShowsThePictureTheUnsignedAmountAndItsSign) {
  const struct {
    const char* what;
    bool emitIcon;
    Value shown;
    bool visible;
    const char* picture;
    const char* amount;  // checked while visible
    const char* sign;
  } cases[] = {
      {"a cost shows its amount without its sign", false, rt::record({{"key", "gold"}, {"value", -5}}), true, "gold", "5", "minus"},
      {"a yield", true, rt::record({{"key", "oil"}, {"value", 2}}), true, "oil", "2", "plus"},
      {"the same value on a yield icon", true, rt::record({{"key", "gold"}, {"value", -5}}), true, "gold", "5", "plus"},
      {"no amount: the picture is set, the icon hidden", false, rt::record({{"key", "fish"}, {"value", 0}}), false, "fish", "", ""},
      {"a name alone: hidden", true, rt::record({{"key", "axe"}}), false, "axe", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto i = icon(c.emitIcon);
    i->call(Sym("show"), c.shown);
    EXPECT_EQ(i->visible(), c.visible);
    EXPECT_EQ(picture(*i), c.picture);
    // A hidden icon's amount and sign are left unchecked, which is why those rows have empty
    // strings.
    if (!c.visible) continue;
    EXPECT_EQ(firstLine(*i, "content.value"), c.amount);
    EXPECT_EQ(sign(*i), c.sign);
  }
  auto i = icon();
  // Shown first, so that the null has something to hide.
  i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", 3}}));
  i->call(Sym("show"), Value());
  EXPECT_FALSE(i->visible()) << "null hides";
}

TEST_F(ResourceIconTest, ALongerAmountPushesTheSignLeft) {
  auto i = icon();
  for (int amount : {1, 25, 1234567}) {
    i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", amount}}));
    const double width = at(*i, "content.value").dimensions().x;
    EXPECT_GT(width, 0);
    // The sign keeps 16 px from the middle plus half the amount's width: an amount 20 px wide puts
    // it at -16 - 10 = -26.
    EXPECT_DOUBLE_EQ(at(*i, "content.sign").pos().x, -16 - 0.5 * width) << amount;
  }
}

TEST_F(ResourceIconTest, AShortageGlowsForSixTenthsOfASecondAndAPlainShowEndsIt) {
  auto i = icon();
  i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", 5}}));
  EXPECT_EQ(strength(*i), 0);
  EXPECT_FALSE(filtered(*i)) << "an icon at rest draws no glow";

  i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", 5}, {"shortage", true}}));
  program->advance(0.3);
  // Halfway through the 0.6 s the glow is near its peak of 5; the tolerance of 1 leaves room for
  // the frame on which it is read.
  EXPECT_NEAR(strength(*i), 5, 1);
  EXPECT_TRUE(filtered(*i));
  program->advance(0.35);
  EXPECT_EQ(strength(*i), 0) << "back to 0 after 0.6 s";
  EXPECT_FALSE(filtered(*i));

  i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", 5}, {"shortage", true}}));
  // Stops early in the pulse, so that the plain show has a running glow to end.
  program->advance(0.15);
  EXPECT_GT(strength(*i), 0);
  i->call(Sym("show"), rt::record({{"key", "gold"}, {"value", 5}}));
  EXPECT_EQ(strength(*i), 0) << "at once";
  EXPECT_FALSE(filtered(*i));
  // 0.65 s after the pulse began, later than its own end, so a leftover animation would have shown
  // itself in the strength.
  program->advance(0.5);
  EXPECT_EQ(strength(*i), 0) << "the ended pulse does not come back";
}

}  // namespace
}  // namespace orv::game::interfaces::test
