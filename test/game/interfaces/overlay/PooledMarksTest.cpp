/*
 * Tests the marks shown over the map, each taken from a pool of its real class. A lease passes the
 * "show" arguments to a mark and returns a hook; dropping the hook hides the mark and frees it,
 * while arrows and emissions also free themselves when their time is up. The tests therefore watch
 * three things together: the pool's free count, the mark's place and look in its layer, and
 * whether an old hook can still touch a mark that has a new user. The last tests cover how a mark
 * joins its layer, also when the layer comes later or not at all.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/interfaces/overlay/MarkFixture.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Clip.h"
#include "framework/display/Glyphs.h"
#include "game/interfaces/overlay/BlockerMark.h"
#include "game/interfaces/overlay/JobMark.h"
#include "game/interfaces/overlay/ResourceEmission.h"
#include "game/interfaces/overlay/ResourceMark.h"
#include "game/interfaces/overlay/TaskMark.h"

namespace orv::game::interfaces::test {
namespace {

using display::Clip;
using display::Element;
using rt::Point;

// The pool creates instances of the given class on demand, so it starts with nothing free and
// nothing in the layer.
Ref<containers::Pool> poolOf(const rt::ClassInfo& cls) { return containers::Pool::make(cls.value()); }

// The caller must keep the hook to end the show early; `shown` is a plain point for a tick and a
// record for the other marks.
Ref<closures::ProxyHook> lease(containers::Pool& pool, const Value& shown) {
  return pool.hooked(rt::record({{"show", shown}}));
}

// The mark itself stays at its place while this child fades and bobs, so a test of the visible
// height has to add both positions.
Element& arrowOf(const Value& mark) { return *mark.as<Element>()->children()->lookup(Sym("arrow")).as<Element>(); }

// ---- Tick and task marks

TEST_F(MarkTest, TwoOrderedJobsShowTwoTicksEachGoingWithItsOwnHook) {
  auto pool = poolOf(JobMark::staticClass());
  auto first = lease(*pool, Value(Point{100, 200}));
  auto second = lease(*pool, Value(Point{300, 400}));
  ASSERT_EQ(layerSize("jobMarks"), 2u) << "each mark joins its layer once, when made";
  std::vector<Clip*> marks;
  // The stacking order follows the order of making here, so index 0 belongs to the first lease and
  // index 1 to the second.
  for (const Value& v : layer("jobMarks").stackingOrder()) marks.push_back(v.as<Clip>());
  ASSERT_EQ(marks.size(), 2u);
  EXPECT_EQ(marks[0]->pos(), (Point{100, 200}));
  EXPECT_EQ(marks[1]->pos(), (Point{300, 400}));
  program->advance(1);
  for (Clip* m : marks) {
    EXPECT_TRUE(m->visible());
    EXPECT_FALSE(m->playing()) << "the tick plays once";
    EXPECT_EQ(m->frameKey(), 19) << "and holds its last frame";
  }

  first->drop();
  EXPECT_FALSE(marks[0]->visible());
  EXPECT_TRUE(marks[1]->visible());
  EXPECT_EQ(pool->count(), 1);

  auto third = lease(*pool, Value(Point{50, 60}));
  EXPECT_EQ(layerSize("jobMarks"), 2u) << "the freed tick is reused";
  EXPECT_TRUE(marks[0]->visible());
  EXPECT_EQ(marks[0]->pos(), (Point{50, 60}));
  // One frame lets the restarted clip move; its frame key below 2, after resting on 19, shows that
  // it began again.
  program->frames(1);
  EXPECT_TRUE(marks[0]->playing());
  EXPECT_LT(marks[0]->frameKey(), 2) << "played again from the start";
  // This hook was already dropped and its mark now belongs to `third`. A second drop must neither
  // hide the mark nor free it under its new user.
  first->drop();
  EXPECT_TRUE(marks[0]->visible()) << "the first order's hook no longer reaches the mark";
  second->drop();
  third->drop();
  EXPECT_EQ(pool->count(), 2);
}

TEST_F(MarkTest, ATaskMarkShowsTheBlueEllipseOfItsItemsSize) {
  auto pool = poolOf(TaskMark::staticClass());
  // "Small" is capitalised on purpose to the test: the size's first letter may come in either
  // case, and the frame set name still has it in upper case.
  const struct {
    const char* size;
    const char* set;
  } cases[] = {{"big", "gmBlueBig"}, {"Small", "gmBlueSmall"}, {"medium", "gmBlueMedium"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    auto hook = lease(*pool, rt::record({{"pos", Value(Point{120, 80})}, {"size", c.size}}));
    // The layer holds one mark in each round because the drop at the end of the round frees it for
    // the next, which must then replace the earlier size.
    ASSERT_EQ(layerSize("taskMarks"), 1u);
    auto* mark = layer("taskMarks").stackingOrder()[0].as<Clip>();
    EXPECT_TRUE(mark->visible());
    EXPECT_EQ(mark->pos(), (Point{120, 80}));
    EXPECT_EQ(toString(mark->frameSet()), c.set);
    hook->drop();
    EXPECT_FALSE(mark->visible());
  }
}

// ---- Arrow marks

struct ArrowCase {
  const char* name;
  // A pointer to the function, not the class itself, so that the table can be built without asking
  // for the class before the test runs.
  const rt::ClassInfo& (*cls)();
  double step;      // each bob leg
  double lifetime;  // from show to the mark's own free
};

const ArrowCase kArrows[] = {
    {"blocker", &BlockerMark::staticClass, 0.2, 1.5},
    {"resource", &ResourceMark::staticClass, 0.3, 2.6},
};

TEST_F(MarkTest, AnArrowStandsAboveItsItemBobsAndFreesItselfWhenItsScriptEnds) {
  for (const ArrowCase& c : kArrows) {
    SCOPED_TRACE(c.name);
    auto pool = poolOf(c.cls());
    auto hook = lease(*pool, rt::record({{"pos", Value(Point{100, 300})}}));
    std::vector<Value> marks = layer("jobMarks").stackingOrder();
    ASSERT_EQ(marks.size(), 1u);
    auto& m = *marks[0].as<Element>();
    Element& arrow = arrowOf(marks[0]);
    // The mark stands 40 px above its item: 300 - 40 = 260.
    EXPECT_EQ(m.pos(), (Point{100, 260}));
    program->frames(1);
    EXPECT_LT(arrow.alpha(), 0.1) << "fades in from transparent";

    // Samples every frame for about three bob legs, enough to meet both the lowest and the highest
    // point. At 60 frames a second that is 180 * step: 36 frames or 0.6 s for the blocker, 54
    // frames or 0.9 s for the resource arrow. Since y grows downwards, `high` is the lowest place
    // on screen.
    double low = 1e9, high = -1e9;
    for (int f = 0; f < 60 * 2 * c.step * 1.5; ++f) {
      program->frames(1);
      low = std::min(low, m.pos().y + arrow.pos().y);
      high = std::max(high, m.pos().y + arrow.pos().y);
    }
    EXPECT_NEAR(arrow.alpha(), 1, 1e-9);
    EXPECT_NEAR(high, 270, 0.5) << "bobs 10 px below the mark";
    EXPECT_NEAR(low, 250, 0.5) << "and 10 px above it";

    // Takes off the three legs already run and stops about 0.1 s before the end. For the blocker
    // 1.5 - 0.6 - 0.1 = 0.8 s more, so the next 0.2 s carry it over its lifetime.
    program->advance(c.lifetime - 3 * c.step - 0.1);
    EXPECT_EQ(pool->count(), 0) << "still running";
    program->advance(0.2);
    EXPECT_EQ(pool->count(), 1) << "back in its pool";
    EXPECT_EQ(arrow.alpha(), 0);
    EXPECT_TRUE(hook->dropped()) << "the hook reports the mark gone";
    // Dropping the hook of a mark that has freed itself must not put the mark into the pool a
    // second time, or two later users would share it.
    hook->drop();
    EXPECT_EQ(pool->count(), 1);
    // A free mark stays in its layer, so it is taken out by hand; the next case expects to find
    // exactly one.
    layer("jobMarks").call(Sym("children"), containers::CUpdate::Remove(Value(rt::array({marks[0]}))));
  }
}

TEST_F(MarkTest, AnOldHookNeverReachesTheArrowsNextUser) {
  for (const ArrowCase& c : kArrows) {
    SCOPED_TRACE(c.name);
    auto pool = poolOf(c.cls());
    // Freed by itself, then handed out again: the stale hook must leave the new arrow alone.
    auto old = lease(*pool, rt::record({{"pos", Value(Point{100, 300})}}));
    program->advance(c.lifetime + 0.1);
    ASSERT_EQ(pool->count(), 1);
    auto current = lease(*pool, rt::record({{"pos", Value(Point{400, 500})}}));
    std::vector<Value> marks = layer("jobMarks").stackingOrder();
    ASSERT_EQ(marks.size(), 1u) << "the same mark again";
    Element& arrow = arrowOf(marks[0]);
    // Dropped twice, as a holder may drop late and more than once; neither call may count as the
    // end of the current lease.
    old->drop();
    old->drop();
    program->advance(0.4);
    EXPECT_NEAR(arrow.alpha(), 1, 1e-9) << "the new arrow still shows";
    EXPECT_EQ(pool->count(), 0);

    // Dropped early: transparent at once and free; the old script's end must not free the next lease.
    current->drop();
    EXPECT_EQ(arrow.alpha(), 0);
    EXPECT_EQ(pool->count(), 1);
    program->advance(0.1);
    auto next = lease(*pool, rt::record({{"pos", Value(Point{10, 500})}}));
    EXPECT_EQ(marks[0].as<Element>()->pos(), (Point{10, 460}));
    // The dropped show began 0.4 + 0.1 s before this lease, so its script would have ended by now:
    // for the blocker 0.5 + 1.2 = 1.7 s against 1.5 s. The new lease is only 1.2 s old and has to
    // be running still.
    program->advance(c.lifetime - 0.3);
    EXPECT_EQ(pool->count(), 0) << "past the end of the dropped show, the new one still runs";
    EXPECT_FALSE(next->dropped());
    program->advance(0.4);
    EXPECT_EQ(pool->count(), 1);
    layer("jobMarks").call(Sym("children"), containers::CUpdate::Remove(Value(rt::array({marks[0]}))));
  }
}

// ---- Emissions

TEST_F(MarkTest, CollectedResourcesRiseOneAfterAnotherWithTheirSound) {
  auto pool = poolOf(ResourceEmission::staticClass());
  emit(*pool, rt::record({{"gold", 5}, {"food", 0}, {"fish", 2}}), Value(Point{200, 400}), true);
  // All requests are made at once with a delay, so both are logged before time moves. The food
  // with amount 0 takes no turn either: the fish follows at 0.45 s, not at 0.9 s.
  ASSERT_EQ(soundRequests.size(), 2u) << "no sound for the food";
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(soundRequests[i].name, "resourceCollected");
    EXPECT_DOUBLE_EQ(soundRequests[i].delay, 0.45 * static_cast<double>(i));
  }

  ASSERT_EQ(layerSize("emissions"), 1u) << "the first one shows at once";
  auto* gold = layer("emissions").stackingOrder()[0].as<Element>();
  // An emission starts 15 px above the given point: 400 - 15 = 385.
  EXPECT_EQ(gold->pos(), (Point{200, 385}));
  EXPECT_EQ(gold->alpha(), 1);
  auto& icon = *gold->children()->lookup(Sym("icon")).as<Clip>();
  auto& value = *gold->children()->lookup(Sym("value")).as<display::Glyphs>();
  EXPECT_EQ(toString(icon.frameSet()), "gold");
  EXPECT_EQ(toString(value.lines()), toString(rt::array({"5"})));

  program->advance(0.4);
  EXPECT_EQ(layerSize("emissions"), 1u);
  program->advance(0.1);
  ASSERT_EQ(layerSize("emissions"), 2u) << "the fish 0.45 s later, on a second emission";
  auto* fish = layer("emissions").stackingOrder()[1].as<Element>();
  EXPECT_EQ(toString(fish->children()->lookup(Sym("icon")).as<Clip>()->frameSet()), "fish");
  EXPECT_EQ(toString(fish->children()->lookup(Sym("value")).as<display::Glyphs>()->lines()),
            toString(rt::array({"2"})));
  EXPECT_GT(fish->alpha(), 0.9);

  program->advance(0.45);  // 0.95 s: the gold is transparent but not back yet
  EXPECT_NEAR(gold->alpha(), 0, 1e-9);
  EXPECT_EQ(pool->count(), 0);
  program->advance(0.1);
  EXPECT_EQ(gold->pos(), (Point{200, 325})) << "60 px above where it started";
  EXPECT_EQ(pool->count(), 1) << "back 1 s after its own start";
  // 1.5 s after the call, just past the fish's end at 0.45 + 1 = 1.45 s.
  program->advance(0.45);
  EXPECT_EQ(fish->pos(), (Point{200, 325}));
  EXPECT_NEAR(fish->alpha(), 0, 1e-9);
  EXPECT_EQ(pool->count(), 2);

  emit(*pool, rt::record({{"gold", 5}, {"food", 0}, {"fish", 2}}), Value(Point{600, 100}), false);
  EXPECT_EQ(soundRequests.size(), 2u) << "no sound asked";
  // The gold was freed at 1 s and the fish at 1.45 s, so the gold's object is handed out first. It
  // starts at 100 - 15 = 85 and ends 60 px higher, at 25.
  EXPECT_EQ(gold->pos(), (Point{600, 85})) << "the longest free goes first";
  program->advance(1.6);
  EXPECT_EQ(gold->pos(), (Point{600, 25})) << "a reused one rises from its new point";
  EXPECT_EQ(layerSize("emissions"), 2u) << "a repeat makes none";
  EXPECT_EQ(pool->count(), 2);

  emit(*pool, rt::record({{"gold", 7}}), Value(Point{100, 200}), false);
  auto* again = layer("emissions").stackingOrder()[0].as<Element>();
  EXPECT_EQ(toString(again->children()->lookup(Sym("value")).as<display::Glyphs>()->lines()), toString(rt::array({"7"})))
      << "a new amount, not the one it showed before";
  program->advance(1.1);
  // From 200 the emission starts at 185 and rises 60 px to 125.
  EXPECT_EQ(again->pos(), (Point{100, 125}));
}

TEST_F(MarkTest, EmissionsShownTogetherEachTakeTheirOwnObject) {
  auto pool = poolOf(ResourceEmission::staticClass());
  // Nothing is freed between these requests, so the pool has to make three objects. No hook is
  // kept: the emissions return by themselves after their second.
  for (const char* r : {"goldenWool", "oil", "marble"})
    pool->allocate(rt::record({{"show", rt::record({{"resource", r}, {"amount", 12}, {"pos", Value(Point{0, 0})}})}}));
  const std::vector<Value> shown = layer("emissions").stackingOrder();
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(toString(shown[0].as<Element>()->children()->lookup(Sym("icon")).as<Clip>()->frameSet()), "goldenWool")
      << "the golden wool has an icon of its own";
  EXPECT_EQ(toString(shown[2].as<Element>()->children()->lookup(Sym("value")).as<display::Glyphs>()->lines()),
            toString(rt::array({"12"})));
  program->advance(1.1);
  EXPECT_EQ(pool->count(), 3);
}

}  // namespace
}  // namespace orv::game::interfaces::test

namespace orv::game::interfaces::test {
namespace {

TEST_F(MarkTest, AMarkMadeBeforeItsLayerJoinsItWhenItComes) {
  const struct {
    const rt::ClassInfo* cls;
    const char* layer;
  } cases[] = {{&JobMark::staticClass(), "jobMarks"},       {&TaskMark::staticClass(), "taskMarks"},
               {&BlockerMark::staticClass(), "jobMarks"},   {&ResourceMark::staticClass(), "jobMarks"},
               {&ResourceEmission::staticClass(), "emissions"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.cls->path());
    // Clears the layer that the fixture defined, so the mark finds none when it is created.
    Context::define(Sym(c.layer), Value());
    Ref<rt::Object> mark = c.cls->create({});
    auto later = Entity::create<Element>(rt::record({{"name", c.layer}}));
    // Defining the layer is the event the waiting mark reacts to; nothing else is called on the
    // mark before the check.
    Context::define(Sym(c.layer), Value(later));
    ASSERT_EQ(later->children()->size(), 1u);
    EXPECT_EQ(later->stackingOrder()[0].as<rt::Object>(), mark.get());
    // Replacing the layer must not move or add the mark, which has finished waiting once it joined
    // the first one.
    auto another = Entity::create<Element>(rt::record({{"name", c.layer}}));
    Context::define(Sym(c.layer), Value(another));
    EXPECT_EQ(another->children()->size(), 0u) << "a mark joins one layer, once";
  }
}

TEST_F(MarkTest, AMarkMadeWithoutItsLayerIsFreedWithItsLastReference) {
  // Outside a level there is no layer to join: the mark must not wait for one and outlive its use.
  for (const char* name : {"jobMarks", "taskMarks", "emissions"}) Context::define(Sym(name), Value());
  for (const rt::ClassInfo* cls : {&JobMark::staticClass(), &TaskMark::staticClass(), &BlockerMark::staticClass(),
                                   &ResourceMark::staticClass(), &ResourceEmission::staticClass()}) {
    SCOPED_TRACE(cls->path());
    // A weak reference sees the object go without keeping it alive.
    rt::Weak<rt::Object> gone;
    {
      // The inner scope ends the one reference the test holds. If waiting for the layer held the
      // mark strongly, `gone` would still find it afterwards.
      Ref<rt::Object> mark = cls->create({});
      gone = mark.get();
    }
    EXPECT_EQ(gone.get(), nullptr);
  }
}

}  // namespace
}  // namespace orv::game::interfaces::test
