/*
 * Tests a decoration that plays numbered animations, either resting after one or going on to
 * random picks weighted by "dice". The fixture logs the start and end events of its sequences with
 * a frame number, and most tests compare the order or spacing of those entries. This covers the
 * choice of animations, forced changes, single-frame animations held for a period, appearing and
 * disappearing, and the pivot of each sequence. Frames have to be run through the fixture's own
 * counter for the logged numbers to mean anything; one test keeps a separate record because it
 * watches two decorations at once.
 */
#include "game/mapItems/Decor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "game/effects/EffectsFixture.h"

namespace orv::game::mapItems {
namespace {

using display::Alignment;

class DecorTest : public game::test::EffectsTest {
 protected:
  struct Event {
    int frame;
    std::string name;
  };

  /// A decoration on the asset path "deco/", whose Started and Complete events of the sequences
  /// anim0 to anim3, appear and disappear are logged with the frame they came in.
  Ref<Decor> decor(const Value& description) {
    // The listeners are attached right after creation, before a frame has run, so the first
    // animation's start is logged too. Decorations made in the same test write to the same log,
    // with nothing to tell them apart.
    auto d = Decor::create(Dynamo::m(rt::record({{"path", "deco/"}}), description));
    for (const char* n : {"anim0", "anim1", "anim2", "anim3", "appear", "disappear"})
      for (const char* what : {"Started", "Complete"}) {
        const std::string event = std::string(n) + what;
        d->on(Sym(event), Value(rt::fn([this, event](Value) { log.push_back({frame, event}); })));
      }
    return d;
  }
  /// Runs n frames, counting them for the log.
  void run(int n) {
    // The counter goes up after the step, so events raised in the first step carry frame 0, and a
    // call made between two runs carries the number of the step to come.
    for (int i = 0; i < n; ++i) {
      program->frames(1);
      ++frame;
    }
  }
  [[nodiscard]] std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const Event& e : log) out.push_back(e.name);
    return out;
  }
  // Returns the first match, or null. The pointer leads into the log and may dangle as soon as
  // another event is added, so use it before running more frames.
  [[nodiscard]] const Event* find(const std::string& name) const {
    for (const Event& e : log)
      if (e.name == name) return &e;
    return nullptr;
  }
  static std::string pivotOf(Entity& e) { return toString(e.lookup(ORV_SYM("pivot"))); }

  std::vector<Event> log;
  int frame = 0;
};

TEST_F(DecorTest, TheAnimationTableFollowsCountDiceAndExtra) {
  // "count" gives as many numbered assets as it says, "dice" one for each weight, and without
  // either there is just asset 0. Extra sequences are added under their own names. Without a count
  // the decoration goes on to further animations by itself, and one that has an "appear" sequence
  // starts hidden.
  struct Case {
    const char* name;
    Value description;
    std::vector<std::string> assets;
    bool autoSwitch;
    bool visible;
  } cases[] = {
      {"count 3", rt::record({{"count", 3}}), {"deco/0", "deco/1", "deco/2"}, false, true},
      {"dice [5, 1, 1]", rt::record({{"dice", rt::array({5, 1, 1})}}), {"deco/0", "deco/1", "deco/2"}, true, true},
      {"neither", Value(), {"deco/0"}, true, true},
      {"extras", rt::record({{"count", 1}, {"extra", rt::array({"appear", "disappear"})}}),
       {"deco/0", "deco/appear", "deco/disappear"}, false, false},
  };
  for (const Case& c : cases) {
    asked.clear();
    auto d = decor(c.description);
    std::vector<std::string> assets = asked;
    // Sorted because only the set of assets asked for matters here, not the order of asking.
    std::sort(assets.begin(), assets.end());
    EXPECT_EQ(assets, c.assets) << c.name;
    EXPECT_EQ(d->autoSwitch, c.autoSwitch) << c.name;
    EXPECT_EQ(toBool(d->lookup(ORV_SYM("visible"))), c.visible) << c.name << ": hidden until it appears";
    d->drop();
  }
}

TEST_F(DecorTest, PickedAnimationsNeverRepeatExceptTheFirst) {
  for (const char* n : {"deco/0", "deco/1", "deco/2"}) lengths[n] = 2;
  auto d = decor(rt::record({{"dice", rt::array({5, 1, 1})}}));
  // One minute, or 3600 frames, to gather enough picks for the ratio below.
  run(60 * 60);
  std::vector<std::string> started;
  for (const Event& e : log)
    if (e.name.ends_with("Started")) started.push_back(e.name);
  ASSERT_GT(started.size(), 500u);
  int afterZero = 0, zeroAgain = 0;
  // Animation 0 may follow itself and the others may not. The test therefore counts how often 0
  // comes again after 0, and for any other animation demands a change.
  for (size_t i = 1; i < started.size(); ++i) {
    if (started[i - 1] == "anim0Started") {
      ++afterZero;
      zeroAgain += started[i] == "anim0Started";
    } else {
      EXPECT_NE(started[i], started[i - 1]) << "pick " << i;
    }
  }
  // After animation 0 the weights apply in full: 5 out of 5 + 1 + 1, about 0.71. The picks are
  // random, hence the wide tolerance.
  EXPECT_NEAR(double(zeroAgain) / afterZero, 5.0 / 7, 0.07);
  const auto completes = std::count_if(log.begin(), log.end(), [](const Event& e) { return e.name.ends_with("Complete"); });
  EXPECT_EQ(completes, 1) << "only the animation forced at the start reports its end";
}

TEST_F(DecorTest, AnAnimationPickedAgainPlaysWholeEveryTime) {
  // Two animations of 4 frames, each picked many times over: every start must come a whole
  // sequence after the one before, however often the animation has played already.
  lengths["deco/0"] = lengths["deco/1"] = 4;
  auto d = decor(rt::record({{"dice", rt::array({1, 1})}}));
  run(60 * 20);
  std::vector<int> starts;
  std::map<std::string, int> picks;
  for (const Event& e : log)
    if (e.name.ends_with("Started")) {
      starts.push_back(e.frame);
      ++picks[e.name];
    }
  ASSERT_GT(starts.size(), 20u);
  EXPECT_GT(picks["anim0Started"], 5);
  EXPECT_GT(picks["anim1Started"], 5);
  // Measured between the second and third starts, leaving out the animation forced at the
  // beginning. A start that came early, with the sequence cut short, would break the equal
  // spacing.
  const int gap = starts[2] - starts[1];
  EXPECT_GE(gap, 4);
  for (size_t i = 2; i < starts.size(); ++i) EXPECT_EQ(starts[i] - starts[i - 1], gap) << "start " << i;
  d->drop();
}

TEST_F(DecorTest, AForcedAnimationReportsItsStartAndItsEnd) {
  for (const char* n : {"deco/0", "deco/1", "deco/2"}) lengths[n] = 10;
  auto d = decor(rt::record({{"count", 3}}));
  // With a count nothing is picked afterwards, so the animation plays once and rests. Ten frames
  // at slowdown 3 take about 30 ticks, and 40 leave some room.
  run(40);
  EXPECT_EQ(names(), (std::vector<std::string>{"anim0Started", "anim0Complete"}));
  EXPECT_EQ(d->frameSet().str(), "anim0");
  EXPECT_EQ(d->frameKey(), 9) << "it rests on the last frame";

  d->call(ORV_SYM("force"), "anim0");
  run(40);
  EXPECT_EQ(log.size(), 2u) << "forcing the sequence already shown does nothing";

  d->call(ORV_SYM("force"), "anim1");
  run(40);
  EXPECT_EQ(names(), (std::vector<std::string>{"anim0Started", "anim0Complete", "anim1Started", "anim1Complete"}));

  // Forced mid-play, the current animation first runs its remaining frames at full speed.
  d->call(ORV_SYM("force"), "anim2");
  run(40);
  // Animation 2 has finished by now; clearing the log lets the searches below see only the forced
  // change from 1 to 0.
  log.clear();
  d->call(ORV_SYM("force"), "anim1");
  run(6);  // anim1 shows its frame 2 of 10
  ASSERT_EQ(d->frameSet().str(), "anim1");
  const int forcedAt = frame;
  d->call(ORV_SYM("force"), "anim0");
  run(40);
  const Event* started = find("anim0Started");
  ASSERT_NE(started, nullptr);
  // Six ticks at slowdown 3 bring animation 1 to frame 2, leaving frames 3 to 9. At one tick each
  // that is 7 ticks, so the bound of 10 holds only if the rest is played faster.
  EXPECT_LE(started->frame - forcedAt, 10) << "7 frames at slowdown 1, not 21 at slowdown 3";
  EXPECT_NE(find("anim0Complete"), nullptr);
  EXPECT_EQ(find("anim1Complete"), nullptr) << "the cut animation does not report an end";
}

TEST_F(DecorTest, AStillIsHeldForThePeriod) {
  // A later period of -1 means that none is written. Otherwise it is set after creation and must
  // replace the default of 7 s, which is 420 frames.
  struct Case {
    const char* name;
    Value description;
    double laterPeriod;
    int frames;
  } cases[] = {
      {"the default", Value(), -1, 7 * 60},
      {"from the description", rt::record({{"period", 2}}), -1, 2 * 60},
      {"written later", Value(), 3, 3 * 60},
  };
  for (const Case& c : cases) {
    // A length of one frame turns both animations into stills, so the spacing of the starts comes
    // from the period and not from playing.
    lengths["deco/0"] = lengths["deco/1"] = 1;
    log.clear();
    auto d = decor(Dynamo::m(rt::record({{"dice", rt::array({1, 1})}}), c.description));
    if (c.laterPeriod > 0) d->call(ORV_SYM("period"), Value(c.laterPeriod));
    run(3);
    EXPECT_TRUE(d->playing()) << c.name << ": a held still counts as playing";
    // Two whole periods and a little more, enough for the first start and two further ones. The
    // gap is read between the later two.
    run(c.frames * 2 + 10);
    std::vector<int> starts;
    for (const Event& e : log)
      if (e.name.ends_with("Started")) starts.push_back(e.frame);
    ASSERT_GE(starts.size(), 3u) << c.name;
    EXPECT_NEAR(starts[2] - starts[1], c.frames, 1) << c.name;
    d->drop();
  }
}

// A decoration's stills wait on routines it keeps and hands out again: each wait is its own
// decoration's, for the period of its own start, and a wait cut short by a forced animation never
// picks afterwards.
TEST_F(DecorTest, KeptStillWaitsCarryNothingOver) {
  lengths["deco/0"] = lengths["deco/1"] = 1;
  // Animation 2 has weight 0 in the dice below, so it plays only when forced and its events cannot
  // be mistaken for picks.
  lengths["deco/2"] = 10;
  struct Case {
    const char* what;
    double periods[2];
    double laterPeriod;  // written on the first decoration at frame 90 (mid-wait), unless 0
    bool force;          // the first decoration is forced to anim2 at frame 90
    int lastGaps[2];     // frames between its last two picks
  };
  const Case cases[] = {
      {"two decorations, two periods", {1, 3}, 0, false, {60, 180}},
      {"a period written mid-wait", {1, 1}, 2, false, {120, 60}},
      {"a force cuts the wait under way", {1, 1}, 0, true, {60, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    struct Seen {
      int frame = 0;
      std::vector<std::pair<int, std::string>> starts[2];
    };
    // Shared with the listeners, so the record lives as long as any of them still holds it.
    auto seen = std::make_shared<Seen>();
    Ref<Decor> pair[2];
    for (int i = 0; i < 2; ++i) {
      // Created directly instead of through the fixture's helper, whose log could not say which of
      // the two decorations an event came from.
      pair[i] = Decor::create(rt::record({{"path", "deco/"}, {"dice", rt::array({1, 1, 0})}, {"period", c.periods[i]}}));
      for (const char* n : {"anim0Started", "anim1Started", "anim2Started", "anim2Complete"})
        pair[i]->on(Sym(n), Value(rt::fn([seen, i, n](Value) { seen->starts[i].push_back({seen->frame, n}); })));
    }
    // Frame 90 falls in the middle of the second wait of a 1 s period, which runs from about 60 to
    // 120. Ten seconds also give the 3 s period its starts near 0, 180, 360 and 540.
    for (; seen->frame < 600; ++seen->frame) {
      if (seen->frame == 90 && c.laterPeriod > 0) pair[0]->call(ORV_SYM("period"), Value(c.laterPeriod));
      if (seen->frame == 90 && c.force) pair[0]->call(ORV_SYM("force"), Value("anim2"));
      program->frames(1);
    }
    for (int i = 0; i < 2; ++i) {
      std::vector<int> picks;
      for (const auto& [at, name] : seen->starts[i])
        if (name != "anim2Complete" && name != "anim2Started") picks.push_back(at);
      ASSERT_GE(picks.size(), 3u) << "decoration " << i;
      // Only the last two picks count, long after the change at frame 90. A period of 2 s written
      // to the first decoration must give 120 there and leave the second at 60.
      EXPECT_NEAR(picks.back() - picks[picks.size() - 2], c.lastGaps[i], 2) << "decoration " << i;
    }
    if (c.force) {
      // Nothing is picked between the force and the forced animation's end, which picks at once.
      const auto& log0 = seen->starts[0];
      auto complete = std::find_if(log0.begin(), log0.end(), [](const auto& e) { return e.second == "anim2Complete"; });
      ASSERT_NE(complete, log0.end());
      for (const auto& [at, name] : log0)
        if (at >= 90 && at < complete->first) EXPECT_EQ(name, "anim2Started") << "a pick at frame " << at;
      auto next = std::next(complete);
      ASSERT_NE(next, log0.end());
      EXPECT_LE(next->first - complete->first, 1) << "the forced animation's end picks at once";
    }
    for (auto& d : pair) d->drop();
  }
}

TEST_F(DecorTest, ADecorationWithAnAppearanceWaitsForAppear) {
  lengths["deco/appear"] = 4;
  auto d = decor(rt::record({{"extra", rt::array({"appear"})}}));
  run(30);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(toBool(d->lookup(ORV_SYM("visible"))));
  d->call(ORV_SYM("appear"), Value());
  EXPECT_TRUE(toBool(d->lookup(ORV_SYM("visible"))));
  run(30);
  ASSERT_FALSE(log.empty());
  // The log also listens for the start and end of "appear". With the first animation in front, the
  // appearance itself has reported neither before it.
  EXPECT_EQ(log.front().name, "anim0Started") << "after appearing it picks its first animation";
  EXPECT_EQ(d->lookup(ORV_SYM("alpha")).floatValue(), 1);
}

TEST_F(DecorTest, DisappearingPlaysTheSequenceOrFades) {
  // The "twice" column is the number of calls to disappear. Halfway is 30 frames after the last
  // call, and the final values are read 40 frames later.
  struct Case {
    const char* name;
    Value description;
    int twice;
    bool visibleAfter;
    double alphaHalfway;
    double alphaAfter;
  } cases[] = {
      {"with a disappear sequence", rt::record({{"count", 1}, {"extra", rt::array({"disappear"})}}), 1, false, 1, 1},
      {"neither sequence nor fade", rt::record({{"count", 1}}), 1, true, 0, 0},
      {"a fade", rt::record({{"count", 1}, {"disappearance", rt::record({{"duration", 1}})}}), 1, true, 0.5, 0},
      {"again while the sequence plays",
       rt::record({{"count", 1}, {"extra", rt::array({"disappear"})}, {"disappearance", rt::record({{"duration", 1}})}}), 2,
       false, 0.5, 0},
  };
  for (const Case& c : cases) {
    auto d = decor(c.description);
    run(30);
    d->call(ORV_SYM("disappear"), Value());
    if (c.twice == 2) {
      run(3);
      ASSERT_EQ(d->frameSet().str(), "disappear") << c.name;
      d->call(ORV_SYM("disappear"), Value());
    }
    run(30);
    // A fade of 1 s is half done after 30 frames. In the case with two calls the 30 frames start
    // at the second one, which shows that the first call did not begin the fade.
    EXPECT_NEAR(d->lookup(ORV_SYM("alpha")).floatValue(), c.alphaHalfway, 0.05) << c.name;
    run(40);
    EXPECT_EQ(toBool(d->lookup(ORV_SYM("visible"))), c.visibleAfter) << c.name;
    EXPECT_NEAR(d->lookup(ORV_SYM("alpha")).floatValue(), c.alphaAfter, 1e-9) << c.name;
    d->drop();
  }
}

TEST_F(DecorTest, EverySequenceIsAnchoredOnItsOwnPivot) {
  const Value corner = Alignment::B(display::Horizontal::Left(), display::Vertical::Top());
  const Value bottom = Alignment::B(display::Horizontal::HCenter(), display::Vertical::Bottom());
  // Only animation 1 has a pivot of its own. Animation 0 falls back to the decoration's "pivot" if
  // one is given, and to the centre if not.
  auto plain = decor(rt::record({{"count", 2}, {"pivots", rt::record({{"anim1", corner}})}}));
  auto given = decor(rt::record({{"count", 2}, {"pivots", rt::record({{"anim1", corner}})}, {"pivot", bottom}}));
  run(30);
  EXPECT_EQ(pivotOf(*plain), toString(Alignment::Center()));
  EXPECT_EQ(pivotOf(*given), toString(bottom));
  for (Decor* d : {plain.get(), given.get()}) d->call(ORV_SYM("force"), "anim1");
  // Forcing lets the animation on screen run out first, so some frames have to pass before the new
  // sequence and its pivot are in place.
  run(30);
  EXPECT_EQ(pivotOf(*plain), toString(corner));
  EXPECT_EQ(pivotOf(*given), toString(corner));
}

}  // namespace
}  // namespace orv::game::mapItems
