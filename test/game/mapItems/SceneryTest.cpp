/*
 * Checks scenery items, whose record decides whether the picture is a Decor with numbered
 * animations or a single clip. The tests make items through `scenery()`, send them commands such
 * as `forceAnim1`, and count the events that come back on the scenery itself. The sound player is
 * put in the context before any item is made, because items book their sounds with it when they
 * are built. Time moves only when a test advances it.
 */
#include "game/mapItems/Scenery.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/display/Clip.h"
#include "game/mapItems/Decor.h"
#include "game/mapItems/MapItemFixture.h"
#include "platform/TempFolder.h"
#include "support/framework/TonePlayer.h"

namespace orv::game::test {
namespace {

using mapItems::Decor;
using mapItems::Scenery;

class SceneryTest : public EffectsTest {
 protected:
  void SetUp() override {
    EffectsTest::SetUp();
    // Tones exist for the two sound names that the sound test books.
    desk = orv::test::tonePlayer(folder.path(), {"splash", "churchBell"});
    Context::define(ORV_SYM("gameSounds"), Value(desk));
  }
  void TearDown() override {
    // Items go first, while the sound player and the base surroundings still exist.
    for (auto& s : made_) s->drop();
    made_.clear();
    desk = nullptr;
    EffectsTest::TearDown();
  }
  Ref<Scenery> scenery(const Value& params) {
    auto s = Scenery::create(Dynamo::m(rt::record({{"path", "scenery/tree"}, {"pos", rt::Point{10, 20}}}), params));
    made_.push_back(s);
    return s;
  }
  static Ref<Entity> child(Scenery& s) { return childrenOf(s).at(0); }
  /// Counts the scenery's events of that name.
  std::shared_ptr<int> count(Scenery& s, const std::string& event) {
    // The counter is shared between the listener and the test, so it stays valid for as long as
    // either holds it.
    auto n = std::make_shared<int>(0);
    s.on(Sym(event), Value(rt::fn([n](Value) { ++*n; })));
    return n;
  }
  static std::string frameSet(Entity& e) { return toString(e.lookup(ORV_SYM("frameSet"))); }

  platform::test::TempFolder folder;
  /// The game's sound player, on tones of the scenery's sounds.
  Ref<orv::test::NotingSounds> desk;

 private:
  std::vector<Ref<Scenery>> made_;
};

TEST_F(SceneryTest, TheRecordChoosesTheForm) {
  struct Case {
    const char* name;
    Value params;
    bool decor;
    const char* lastAnimation;  // the Decor's last numbered animation, or null
  };
  // The last animation is one less than the number of animations: a count of 3 ends at anim2, and
  // a dice of four entries at anim3. In the mixed case a count of 2 gives anim1, where the three
  // dice entries would have given anim2.
  const Case cases[] = {
      {"counted", rt::record({{"count", 3}}), true, "anim2"},
      {"counted with a null count", rt::record({{"count", Value()}}), true, "anim0"},
      {"count wins over dice", rt::record({{"count", 2}, {"dice", rt::array({1, 1, 1})}}), true, "anim1"},
      {"dice", rt::record({{"dice", rt::array({3, 1, 1, 1})}}), true, "anim3"},
      // A kind may carry a null dice (the crowd): one animation, as the Decor's own default.
      {"dice with a null dice", rt::record({{"dice", Value()}}), true, "anim0"},
      {"single", rt::record({}), false, nullptr},
  };
  for (const Case& c : cases) {
    auto s = scenery(c.params);
    ASSERT_EQ(childrenOf(*s).size(), 1u) << c.name;
    auto picture = child(*s);
    EXPECT_EQ(dynamic_cast<Decor*>(picture.get()) != nullptr, c.decor) << c.name;
    // The single form has no numbered set to probe, so its plain picture is recognised by its name
    // and the rest is skipped.
    if (!c.decor) {
      EXPECT_EQ(toString(picture->lookup(ORV_SYM("name"))), "c") << c.name;
      continue;
    }
    // The last animation can be forced; there is no command for one past it.
    const std::string last = c.lastAnimation;
    // Takes the digits after "anim" and adds one: "anim2" gives 2, then "anim3", the first
    // animation that must not exist.
    const std::string beyond = "anim" + std::to_string(std::stoi(last.substr(4)) + 1);
    auto started = count(*s, last + "Started");
    auto none = count(*s, beyond + "Started");
    // With just anim0 there is nothing further to force, so such a case checks only that anim1
    // never starts.
    if (last != "anim0") s->call(Sym("forceAnim" + last.substr(4)), Value());
    s->call(Sym("forceAnim" + beyond.substr(4)), Value());
    seconds(1);
    if (last != "anim0") {
      // At least one, because the Decor may also pick this animation by itself during the second.
      EXPECT_GE(*started, 1) << c.name;
    }
    EXPECT_EQ(*none, 0) << c.name;
  }
}

TEST_F(SceneryTest, ForcedAnimationsReportBackOnTheScenery) {
  auto counted = scenery(rt::record({{"count", 2}}));
  auto started = count(*counted, "anim1Started");
  auto completed = count(*counted, "anim1Complete");
  counted->call(ORV_SYM("forceAnim1"), Value());
  seconds(1.0);
  EXPECT_EQ(*started, 1);
  EXPECT_EQ(*completed, 1);

  // A name listed in `extra` gets its own command and events, as the numbered animations do:
  // "disappear" answers to `forceDisappear` and reports `disappearStarted` and
  // `disappearComplete`.
  auto diced = scenery(rt::record({{"dice", rt::array({1})}, {"extra", rt::array({"disappear"})}}));
  auto gone = count(*diced, "disappearComplete");
  auto going = count(*diced, "disappearStarted");
  diced->call(ORV_SYM("forceDisappear"), Value());
  seconds(1.5);
  EXPECT_EQ(*going, 1);
  EXPECT_EQ(*gone, 1);
}

TEST_F(SceneryTest, TheSingleFormStandsOrLoopsAndPlaysOnceWhenForced) {
  auto still = scenery(rt::record({{"frame", 3}}));
  Ref<Entity> clip = child(*still);
  seconds(1);
  EXPECT_EQ(clip->lookup(ORV_SYM("frameKey")).intValue(), 3) << "one frame, no animation";
  auto started = count(*still, "anim0Started");
  auto completed = count(*still, "anim0Complete");
  // An unknown animation is ignored rather than mapped to anim0, so nothing completes.
  still->call(ORV_SYM("forceAnim1"), Value());
  seconds(0.5);
  EXPECT_EQ(*completed, 0) << "only anim0 exists in the single form";
  still->call(ORV_SYM("forceAnim0"), Value());
  // No time has passed since the call, so the start is reported from within the command.
  EXPECT_EQ(*started, 1) << "at once";
  seconds(1);
  EXPECT_EQ(*completed, 1);
  EXPECT_EQ(clip->lookup(ORV_SYM("frameKey")).intValue(), 7) << "it keeps its last frame";

  // Read before any time passes, so this is the frame the clip begins on.
  auto fromStart = scenery(rt::record({{"randomStart", false}}));
  EXPECT_EQ(child(*fromStart)->lookup(ORV_SYM("frameKey")).intValue(), 0);
}

TEST_F(SceneryTest, ForceAnim0PlaysOnceShortlyAfterConstruction) {
  lengths["scenery/tree"] = 4;
  auto s = scenery(rt::record({{"forceAnim0", true}, {"frame", 0}}));
  // Listening after construction is early enough because the forced start is delayed: nothing has
  // started at 0.05 s, and it has by 0.15 s.
  auto started = count(*s, "anim0Started");
  auto completed = count(*s, "anim0Complete");
  program->advance(0.05);
  EXPECT_EQ(*started, 0);
  program->advance(0.1);
  EXPECT_EQ(*started, 1);
  seconds(1);
  EXPECT_EQ(*completed, 1);
  // Still one start after completion, so the clip does not go into a loop.
  EXPECT_EQ(*started, 1);
}

TEST_F(SceneryTest, SoundsAreBookedOnceAndPlayedOnTheirKey) {
  // The key forms the command and, without a `name`, is also the sound's name. So "splash" plays
  // splash through `soundSplash`, while "bell" plays churchBell through `soundBell`.
  auto s = scenery(rt::record({{"sounds", rt::record({{"splash", rt::record({{"delay", 0.5}})},
                                                      {"bell", rt::record({{"name", "churchBell"}})}})}}));
  // A reference, so it shows the plays made further down.
  const auto& played = desk->handed;
  // Compared before any sound command, so the booking comes from construction alone.
  EXPECT_EQ(desk->booked, (std::vector<std::string>{"splash", "churchBell"}));
  for (const char* name : {"splash", "churchBell"}) EXPECT_TRUE(desk->held(name)) << name << " is held by the scenery";
  s->call(ORV_SYM("soundSplash"), Value());
  s->call(ORV_SYM("soundSplash"), Value());
  s->call(ORV_SYM("soundBell"), Value());
  ASSERT_EQ(played.size(), 3u);
  EXPECT_EQ(toString(Dynamo::get(played[0], ORV_SYM("name"))), "splash");
  // The second play still carries the delay from the record, so one play does not use the settings
  // up.
  EXPECT_EQ(Dynamo::get(played[1], ORV_SYM("delay")).floatValue(), 0.5);
  EXPECT_EQ(toString(Dynamo::get(played[2], ORV_SYM("name"))), "churchBell");
}

TEST_F(SceneryTest, LayerVisibilityAndDisplayKeys) {
  auto plain = scenery(rt::record({{"count", 1}}));
  EXPECT_EQ(toString(plain->zLayer), "items");
  auto floor = scenery(rt::record({{"count", 1}, {"zLayer", "floor"}, {"uid", "grille1"}, {"item", "grille"}}));
  EXPECT_EQ(toString(floor->zLayer), "floor");
  EXPECT_EQ(toString(floor->uid), "grille1");
  EXPECT_EQ(toString(floor->item), "grille");
  floor->call(ORV_SYM("toInvisible"), Value());
  EXPECT_FALSE(toBool(floor->lookup(ORV_SYM("visible"))));
  floor->call(ORV_SYM("toVisible"), Value());
  EXPECT_TRUE(toBool(floor->lookup(ORV_SYM("visible"))));

  // The kind's display keys act on the picture, not on the scenery.
  auto turned = scenery(rt::record({{"count", 1}, {"slowdown", 4}, {"mirror", true}}));
  EXPECT_EQ(child(*turned)->lookup(ORV_SYM("slowdown")).floatValue(), 4);
  // If the picture took the position too, it would be drawn at 20 instead of 10, as its place is
  // relative to the scenery.
  EXPECT_EQ(child(*turned)->lookup(ORV_SYM("pos")).pointValue().x, 0) << "the position is the scenery's";
  EXPECT_EQ(turned->lookup(ORV_SYM("pos")).pointValue().x, 10);
}

}  // namespace
}  // namespace orv::game::test
