/*
 * Checks how a `Filters` trait turns keys written to its owner into the filter list and colour
 * transform of the owner's display object. `filtered` builds an element with the trait attached,
 * the tests write keys on that element, and `describe` turns the resulting filters into short text
 * that a table can compare. The last test uses the trait alone, where keys are stored but there is
 * no display object to change.
 */
#include "framework/display/Filters.h"

#include <gtest/gtest.h>

#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/display/FilterMode.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "runtime/Array.h"
#include "runtime/Error.h"

namespace orv::display {
namespace {

using rt::array;
using rt::record;

class FiltersTest : public test::DisplayTest {
 protected:
  /// An element with a `Filters` trait, and the text of the filters on its display object.
  Ref<Element> filtered(const Value& traitParams = Value(), const Value& extra = Value()) {
    auto trait = Entity::create<Filters>(traitParams);
    return element(Dynamo::m(record({{"traits", array({Value(trait)})}}), extra));
  }
  static std::string describe(const platform::DisplayObject& d) {
    std::string out;
    for (const auto& f : d.filters()) {
      char buf[200];
      if (auto* g = dynamic_cast<const platform::GlowFilter*>(f.get())) {
        // `%g` drops trailing zeros, so the expected texts read `a1` and `b4x4`; words such as
        // `inner` appear only when the flag is set.
        std::snprintf(buf, sizeof buf, "glow %06X a%g b%gx%g s%g q%d%s%s", g->color(), g->alpha(), g->blurX(), g->blurY(),
                      g->strength(), g->quality(), g->inner() ? " inner" : "", g->knockout() ? " knockout" : "");
      } else if (auto* s = dynamic_cast<const platform::DropShadowFilter*>(f.get())) {
        std::snprintf(buf, sizeof buf, "shadow d%g @%g %06X a%g b%gx%g s%g q%d%s%s", s->distance(), s->angle(), s->color(),
                      s->alpha(), s->blurX(), s->blurY(), s->strength(), s->quality(), s->inner() ? " inner" : "",
                      s->hideObject() ? " hide" : "");
      } else if (auto* b = dynamic_cast<const platform::BlurFilter*>(f.get())) {
        std::snprintf(buf, sizeof buf, "blur %gx%g q%d", b->blurX(), b->blurY(), b->quality());
      } else {
        std::snprintf(buf, sizeof buf, "other");
      }
      // The separator is left off before the first entry, so a display object without filters
      // gives an empty text, which some tests expect.
      out += (out.empty() ? "" : "; ") + std::string(buf);
    }
    return out;
  }
};

TEST_F(FiltersTest, TheFilterFollowsTheKeys) {
  struct Case {
    const char* name;
    Value writes;
    const char* expected;
  } cases[] = {
      {"glow defaults", record({{"filterMode", FilterMode::Glow()}}), "glow FFFFFF a1 b4x4 s2 q1"},
      {"inner glow", record({{"filterMode", FilterMode::InnerGlow()}, {"knockout", true}}),
       "glow FFFFFF a1 b4x4 s2 q1 inner knockout"},
      {"shadow defaults", record({{"filterMode", FilterMode::Shadow()}}), "shadow d45 @45 FFFFFF a1 b4x4 s2 q1"},
      {"inner shadow", record({{"filterMode", FilterMode::InnerShadow()}, {"filterColor", 0x102030}}),
       "shadow d45 @45 102030 a1 b4x4 s2 q1 inner"},
      {"blur", record({{"filterMode", FilterMode::Blur()}, {"blur", Value(Point{2, 6})}, {"filterQuality", 3}}),
       "blur 2x6 q3"},
      {"a quality write alone rebuilds", record({{"filterMode", FilterMode::Glow()}, {"filterQuality", 2}}),
       "glow FFFFFF a1 b4x4 s2 q2"},
      {"strength is an integer", record({{"filterMode", FilterMode::Glow()}, {"filterStrength", 2.7}}),
       "glow FFFFFF a1 b4x4 s2 q1"},
      {"no mode, no filter", record({{"filterColor", 0}}), ""},
  };
  for (const auto& c : cases) {
    // A new element per case means that keys a row leaves out show their defaults, such as quality
    // 1. A strength of 2.7 is cut to 2, not rounded to 3.
    auto e = filtered();
    e->apply(c.writes);
    EXPECT_EQ(describe(*e->display()), c.expected) << c.name;
  }
}

TEST_F(FiltersTest, EveryRebuildReplacesTheWholeList) {
  auto e = filtered(record({{"filterColor", 0xFF0000}}), record({{"filterMode", FilterMode::Glow()}}));
  EXPECT_EQ(describe(*e->display()), "glow FF0000 a1 b4x4 s2 q1") << "the trait's own parameters count";
  // Put on the display object directly, past the trait, to show that clearing the mode empties the
  // list instead of removing just the trait's own entry.
  e->display()->setFilters({rt::make<platform::BlurFilter>()});
  e->call("filterMode", Value());
  EXPECT_EQ(describe(*e->display()), "") << "filters the trait did not set go too";
  EXPECT_EQ(toString(e->lookup("filterColor")), "16711680") << "the owner reads the trait's keys";
}

TEST_F(FiltersTest, BrightnessOffsetsTheColours) {
  auto e = filtered();
  // The offset is the brightness times 255, so 0.5 gives 127.5 on the three colours and leaves
  // alpha alone.
  e->call("brightness", 0.5);
  const auto& ct = e->display()->colorTransform();
  EXPECT_EQ(ct.redOffset, 127.5);
  EXPECT_EQ(ct.greenOffset, 127.5);
  EXPECT_EQ(ct.blueOffset, 127.5);
  EXPECT_EQ(ct.alphaOffset, 0);
  EXPECT_EQ(ct.redMultiplier, 1);
  // A write sets the offset afresh: added to the earlier 127.5, this one would give -127.5, not
  // -255.
  e->call("brightness", -1);
  EXPECT_EQ(e->display()->colorTransform().blueOffset, -255);
}

TEST_F(FiltersTest, WithoutAnOwnerNothingIsTouched) {
  auto trait = Entity::create<Filters>(record({{"filterMode", FilterMode::Glow()}, {"brightness", 1}}));
  EXPECT_EQ(toString(trait->filterMode), "Glow");
  trait->call("filterQuality", 2);
  EXPECT_EQ(trait->filterQuality, 2);
  // The string is refused although a `Glow` case exists: the key wants the enumeration value
  // itself, even with no owner.
  EXPECT_THROW(trait->call("filterMode", "Glow"), rt::Error);
}

}  // namespace
}  // namespace orv::display
