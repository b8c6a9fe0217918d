/*
 * Exercises the level's economy: resource counters, job prices, emissions on the map overlay, the
 * production cycle and the timed altar effects. Each test drives the Level made by the fixture and
 * reads the outcome from the values entity, the context flags, the recording overlay or counted
 * events. Listeners are attached before the call under test, since they count only from then on.
 * The timed tests move the clock with program->advance and check just before and just after a
 * deadline.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "LevelFixture.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "game/workers/Job.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "support/SameData.h"

namespace orv::game::test {

/// A map overlay that only reads the emissions it is shown, as the game's does.
class EmissionReader : public Entity, public MapOverlay {
  ORV_CLASS(EmissionReader, Entity)

 public:
  void show(const Value&, const std::optional<GroundSpot>&) override {}
  void hide() override {}
  Value jobMark(const Value&) override { return Value(); }
  Value taskMark(const Value&) override { return Value(); }
  void demonstrateEmitters(const Value&) override {}
  void demonstrateBlocking(const Value&) override {}
  void refuseAt(const Value&) override {}
  void showEmission(const Value& e) override {
    // The record is turned into text before returning; a stored Value would follow whatever the
    // sender writes into the same record next.
    const rt::Point at = Dynamo::get(e, ORV_SYM("pos")).pointValue();
    std::string line = std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y));
    // Amounts are written in iteration order, and the expected lines rely on that being the order
    // in which they were given, wood before stone.
    Dynamo::iterate(Dynamo::get(e, ORV_SYM("resources")),
                    [&](Sym k, const Value& v) { line += " " + k.str() + "=" + toString(v); });
    line += toBool(Dynamo::get(e, ORV_SYM("sound"))) ? " loud" : " quiet";
    shown.push_back(line);
  }
  std::vector<std::string> shown;
};

ORV_DEFINE_CLASS(EmissionReader, "test.level.EmissionReader") {
  c.method("showEmission", [](EmissionReader& r, const Value& e) { r.showEmission(e); });
}

namespace {

using orv::test::sameData;

// Each case makes one call on a preset food counter. One "resourcesUpdated" is expected every
// time, even for the skipped negative addition, while "collect" belongs to real additions and not
// to refunds.
TEST_F(LevelTest, CountersStayBetweenZeroAndThirtyAndReportShortages) {
  const struct {
    const char* what;
    double start;
    std::function<void(Level&)> act;
    double expected;
    int collects;
  } cases[] = {
      {"adding caps at 30", 28, [](Level& l) { l.addResources(rt::record({{"food", 5}}), Value(), Value()); }, 30, 1},
      {"a negative addition is skipped", 10, [](Level& l) { l.addResources(rt::record({{"food", -3}}), Value(), Value()); },
       10, 0},
      {"paying stops at 0", 3, [](Level& l) { l.chargeResources(rt::record({{"food", 5}})); }, 0, 0},
      {"paying takes the amount", 7, [](Level& l) { l.chargeResources(rt::record({{"food", 5}})); }, 2, 0},
      {"a refund raises the counter", 4, [](Level& l) { l.refundResources(rt::record({{"food", 3}})); }, 7, 0},
      {"a refund is capped too", 29, [](Level& l) { l.refundResources(rt::record({{"food", 3}})); }, 30, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Preset before the listeners are attached, so that setting the counter is not counted as part
    // of the case.
    have("food", c.start);
    auto updates = count("resourcesUpdated");
    auto collects = std::make_shared<int>(0);
    auto hook = values->on(ORV_SYM("collect"), Value(rt::fn([collects](Value v) {
      EXPECT_EQ(toString(v), "food");
      ++*collects;
    })));
    c.act(*level);
    hook->drop();
    EXPECT_DOUBLE_EQ(amount("food"), c.expected);
    EXPECT_EQ(*collects, c.collects);
    EXPECT_EQ(*updates, 1);
  }

  have("food", 3);
  have("wood", 9);
  // Only what is missing is listed, as stock minus price: food gives 3 - 5 = -2, while wood gives
  // 9 - 9 = 0 and is left out.
  EXPECT_TRUE(sameData(level->resourceShortage(rt::record({{"food", 5}, {"wood", 9}})), rt::record({{"food", -2.0}})));
  EXPECT_FALSE(level->enoughResources(rt::record({{"food", 5}})));
  have("food", 5);
  // Null, not an empty record, means that nothing is short; a null price further down counts as
  // covered.
  EXPECT_TRUE(level->resourceShortage(rt::record({{"food", 5}, {"wood", 9}})).isNull());
  EXPECT_TRUE(level->enoughResources(rt::record({{"food", 5}})));
  EXPECT_TRUE(level->enoughResources(Value()));
  // A resource never set counts as none.
  EXPECT_TRUE(sameData(level->resourceShortage(rt::record({{"gold", 1}})), rt::record({{"gold", -1.0}})));
}

// A job is paid when it is queued; one that cannot be paid is refused whole; dropping a queued job
// (the second click on its item) gives its price back, capped at 30, without a collection.
TEST_F(LevelTest, AJobIsPaidWhenQueuedRefusedWhenShortAndRefundedWhenCancelled) {
  have("food", 6);
  have("wood", 2);
  auto collects = std::make_shared<int>(0);
  auto hook = values->on(ORV_SYM("collect"), Value(rt::fn([collects](Value) { ++*collects; })));
  auto job = [](double food, double wood) {
    return rt::record({{"demands", rt::record({{"food", food}, {"wood", wood}})}, {"availableTo", rt::array({"Dirivo"})}});
  };
  // Food would do (6 against 5) but wood would not (2 against 3), so the whole price has to be
  // checked before anything is taken.
  EXPECT_TRUE(level->addJob(job(5, 3)).isNull()) << "short of wood";
  EXPECT_DOUBLE_EQ(amount("food"), 6) << "a refused job costs nothing";
  EXPECT_DOUBLE_EQ(amount("wood"), 2);

  const Value queued = level->addJob(job(5, 2));
  ASSERT_NE(queued.as<Job>(), nullptr);
  EXPECT_DOUBLE_EQ(amount("food"), 1);
  EXPECT_DOUBLE_EQ(amount("wood"), 0);
  EXPECT_EQ(level->jobs.size(), 1u) << "no worker: the job waits";

  // Raised so that the refund meets the cap: 28 + 5 = 33 is cut to 30, while wood goes back from 0
  // to 2.
  have("food", 28);
  queued.as<Job>()->drop();
  EXPECT_DOUBLE_EQ(amount("food"), 30) << "the refund is capped";
  EXPECT_DOUBLE_EQ(amount("wood"), 2);
  // Wood is the telling counter here, because food already sits at its cap and would hide a second
  // refund.
  queued.as<Job>()->drop();
  EXPECT_DOUBLE_EQ(amount("wood"), 2) << "a second drop refunds nothing";
  EXPECT_EQ(*collects, 0);
  hook->drop();
}

// Two of the four calls give a place and reach the overlay, while all four raise the counter: 2 +
// 1 + 1 + 1 = 5 wood.
TEST_F(LevelTest, AdditionsFlyFromTheirProducerOnlyWhenAPlaceIsGiven) {
  level->addResources(rt::record({{"wood", 2}, {"stone", 0}}), Value(rt::Point{40, 50}), Value(true));
  level->addResources(rt::record({{"wood", 1}}), Value(rt::Point{1, 2}), Value());
  level->addResources(rt::record({{"wood", 1}}), Value(), Value());
  level->refundResources(rt::record({{"wood", 1}}));
  const auto shown = overlay->said("showEmission");
  ASSERT_EQ(shown.size(), 2u);
  // The emission carries the amounts as they were given, the stone entry of 0 included, although
  // no counter for stone is written.
  EXPECT_TRUE(sameData(shown[0], rt::record({{"pos", Value(rt::Point{40, 50})},
                                             {"resources", rt::record({{"wood", 2}, {"stone", 0}})},
                                             {"sound", true}})));
  EXPECT_FALSE(toBool(Dynamo::get(shown[1], ORV_SYM("sound"))));
  EXPECT_DOUBLE_EQ(amount("wood"), 5);
  EXPECT_TRUE(values->lookup(ORV_SYM("stone")).isNull()) << "an amount of 0 writes nothing";
}

// An overlay that only reads the emissions gets one record filled again: each shows only its own
// place, amounts and sound.
TEST_F(LevelTest, AnEmissionCarriesOnlyItsOwnPlaceAmountsAndSound) {
  auto reader = Entity::create<EmissionReader>(rt::record({{"strict", false}}));
  level->mapInterface = reader;
  level->addResources(rt::record({{"wood", 2}, {"stone", 1}}), Value(rt::Point{40, 50}), Value(true));
  level->addResources(rt::record({{"food", 1}}), Value(rt::Point{1, 2}), Value());
  level->addResources(rt::record({{"gold", 3}}), Value(), Value(true));  // no place: nothing shown
  EXPECT_EQ(reader->shown, (std::vector<std::string>{"40,50 wood=2 stone=1 loud", "1,2 food=1 quiet"}));
  EXPECT_DOUBLE_EQ(amount("gold"), 3);
  level->mapInterface = nullptr;
}

// The cycle runs on routine time: one "doEmit" and one sound per cycle length from the context.
TEST_F(LevelTest, EachProductionCycleEmitsOnceAndPlaysItsSound) {
  for (const int length : {12, 15}) {
    SCOPED_TRACE(length);
    // A fresh program and level for each length, so no running cycle or count carries over. The
    // length must be defined after SetUp, which sets emitCycle to 12 itself.
    TearDown();
    SetUp();
    Context::define(ORV_SYM("emitCycle"), Value(length));
    auto emits = count("doEmit");
    level->massProductionCycle(Value());
    level->massProductionCycle(Value());  // already running: no second cycle
    // Stops 0.2 s short of the end; for 12 that is a progress of 11.8 / 12, about 0.98. The next
    // 0.3 s cross the end.
    program->advance(length - 0.2);
    EXPECT_EQ(*emits, 0);
    EXPECT_NEAR(values->lookup(ORV_SYM("emitCycleProgress")).floatValue(), (length - 0.2) / length, 0.01);
    program->advance(0.3);
    EXPECT_EQ(*emits, 1);
    program->advance(length);
    EXPECT_EQ(*emits, 2);
    EXPECT_EQ(gameSounds->names.size(), 2u);
    EXPECT_EQ(gameSounds->last(), "productionCycle");
  }
}

// Each cycle reads the length as it starts: a change reaches the next cycle, not the one running.
TEST_F(LevelTest, ANewCycleLengthTakesEffectAtTheNextCycle) {
  Context::define(ORV_SYM("emitCycle"), Value(12));
  auto emits = count("doEmit");
  // On the test's clock the first cycle ends at 12 and the second, begun on 6 s, at 18. The change
  // back to 12 comes at 18.1, after the third has begun, so that one ends at 24 and the fourth at
  // 36. The checks fall at 12.1, 17.9, 18.1, 24.1, 35.9 and 36.3.
  level->massProductionCycle(Value());
  program->advance(11.9);
  Context::define(ORV_SYM("emitCycle"), Value(6));
  program->advance(0.2);
  EXPECT_EQ(*emits, 1) << "the running cycle keeps its 12 s";
  program->advance(5.8);
  EXPECT_EQ(*emits, 1);
  program->advance(0.2);
  EXPECT_EQ(*emits, 2) << "the next one lasts 6 s";
  Context::define(ORV_SYM("emitCycle"), Value(12));
  program->advance(6);
  EXPECT_EQ(*emits, 3) << "the cycle that started on 6 s ends on 6 s";
  program->advance(11.8);
  EXPECT_EQ(*emits, 3);
  program->advance(0.4);
  EXPECT_EQ(*emits, 4) << "then 12 s again";
}

// The fixture's cycle lasts 12 s, so it is paused at 6 / 12 = 0.5. The 30 s of pause add nothing,
// and the 6 s left then run out between the checks at 5.8 and 6.2.
TEST_F(LevelTest, APauseHoldsTheCycleWhereItStood) {
  auto emits = count("doEmit");
  level->massProductionCycle(Value());
  program->advance(6);
  Context::call(ORV_SYM("paused"), Value(true));
  const double stood = values->lookup(ORV_SYM("emitCycleProgress")).floatValue();
  EXPECT_NEAR(stood, 0.5, 0.01);
  program->advance(30);
  EXPECT_EQ(*emits, 0);
  EXPECT_DOUBLE_EQ(values->lookup(ORV_SYM("emitCycleProgress")).floatValue(), stood);
  Context::call(ORV_SYM("paused"), Value(false));
  program->advance(5.8);
  EXPECT_EQ(*emits, 0);
  program->advance(0.4);
  EXPECT_EQ(*emits, 1);
}

TEST_F(LevelTest, AltarEffectsSetTheirFlagForTheirDuration) {
  const struct {
    const char* altar;
    const char* flag;
    const char* duration;
  } altars[] = {{"altarZeus", "timerFrozen", "timerFrozenDuration"},
                {"altarHermes", "speedBoost", "speedBoostDuration"},
                {"altarAphrodite", "goldenSheepVisible", "goldenSheepVisibleDuration"}};
  // The second round with another length shows that the duration is read from the context at each
  // use and not kept from the first.
  for (const double length : {24.0, 16.0}) {
    for (const auto& a : altars) {
      SCOPED_TRACE(std::string(a.altar) + " " + std::to_string(length));
      Context::define(Sym(a.duration), Value(length));
      // The Aphrodite effect needs a bonus item to show; with an empty list it does not start.
      level->bonusItems = rt::array({Value(Recorder::make())});
      level->altarEffect(Value(a.altar));
      EXPECT_TRUE(toBool(Context::lookup(Sym(a.flag))));
      program->advance(length - 0.2);
      EXPECT_TRUE(toBool(Context::lookup(Sym(a.flag))));
      program->advance(0.3);
      EXPECT_FALSE(toBool(Context::lookup(Sym(a.flag))));
    }
  }
}

// The fixture gives each effect 24 s. Used at 0 and again at 20, the freeze must still hold at 40,
// past the first end at 24, and be gone at 44.2, just past the second end at 44.
TEST_F(LevelTest, AnAltarUsedAgainRestartsItsEffectAndALevelBuildEndsThemAll) {
  level->altarEffect(Value("altarZeus"));
  program->advance(20);
  level->altarEffect(Value("altarZeus"));
  program->advance(20);
  EXPECT_TRUE(toBool(Context::lookup(ORV_SYM("timerFrozen"))));
  program->advance(4.2);
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("timerFrozen"))));

  level->altarEffect(Value("altarHermes"));
  level->altarEffect(Value("altarZeus"));
  level->altarEffect(Value("altarUnknown"));
  level->altarEffect(Value());
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("timerFrozen"))));
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("speedBoost"))));
  EXPECT_FALSE(level->altarZeusEffectHook);
  EXPECT_FALSE(level->altarHermesEffectHook);
  // A dropped effect does not come back to clear a flag set later.
  Context::call(ORV_SYM("speedBoost"), Value(true));
  // Longer than the 24 s a dropped effect could still have had, so a timer left alive would have
  // cleared the flag by now.
  program->advance(30);
  EXPECT_TRUE(toBool(Context::lookup(ORV_SYM("speedBoost"))));
}

TEST_F(LevelTest, AphroditeShowsHalfTheGoldenSheepEachOnce) {
  // The seed makes the choice of sheep repeatable; the checks count the sheep shown and do not
  // depend on which ones they are.
  Maths::seed(7);
  auto sheep = rt::Array::make();
  for (int i = 0; i < 5; ++i) sheep->push(Value(Recorder::make()));
  level->bonusItems = Value(sheep);
  level->altarEffect(Value("altarAphrodite"));
  int shown = 0;
  for (const Value& s : sheep->items()) {
    const auto shows = s.as<Recorder>()->said("show");
    EXPECT_LE(shows.size(), 1u);
    shown += static_cast<int>(shows.size());
    for (const Value& v : shows) EXPECT_TRUE(toBool(v));
  }
  // Half of 5 is 2.5, rounded up to 3.
  EXPECT_EQ(shown, 3);

  // The running effect is ended first; otherwise its flag and hook would still be set when the
  // empty list is tried.
  level->altarEffect(Value());
  level->bonusItems = rt::array({});
  level->altarEffect(Value("altarAphrodite"));
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("goldenSheepVisible"))));
  EXPECT_FALSE(level->altarAphroditeEffectHook);
}

}  // namespace
}  // namespace orv::game::test
