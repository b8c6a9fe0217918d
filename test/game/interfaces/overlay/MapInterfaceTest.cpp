/*
 * Checks how the map overlay hands out work: popups, hints and refusals to its panels, marks and
 * emission icons to its pools, sound requests to the sound player. Panels, marks and player are
 * replaced by recording ones that append a line to `said`, so a test acts on the overlay and
 * compares the lines and their order. `take` returns the lines so far and empties the list, which
 * makes each comparison cover only what happened since the last one. Pooled marks travel in a
 * circle: the overlay takes one, returns a hook for it, and dropping that hook frees the mark for
 * the next request. Emissions also need the program's clock, because later icons rise after a
 * delay.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/Pool.h"
#include "game/level/LevelFixture.h"
#include "game/Package.h"
#include "game/interfaces/overlay/MapInterface.h"
#include "runtime/Registry.h"
#include "support/Headless.h"
#include "support/StubFrames.h"

namespace orv::game::interfaces::test {
namespace {

using containers::Pool;
using game::test::Recorder;
using rt::Point;

/// What a panel's `show` got, as "<who> show <value>" ("<who> show" for null).
using Note = std::function<void(const std::string& who, const Value& shown)>;

// The overlay's panels as the game makes them, each noting what its `show` gets instead of showing it.
class HeardHover : public Hover {
 public:
  // The base `show` is not called, so nothing of the real panel's behaviour runs. `note` must be
  // set before the first call, as calling an empty `std::function` throws.
  void show(const Value& params) override { note("hover", params); }
  Note note;
};
// The ground mark can be reached in two ways, by a record through `show` or by separate values
// through `showAt`; both are noted under the same name.
class HeardGroundMark : public GroundMark {
 public:
  void show(const Value& params) override { note("groundMark", params); }
  void showAt(const Value& size, const Value& color, const Value& pos) override {
    // Packs the values under the same keys and in the same order as the popup's record, so a typed
    // show and a show by name give identical text.
    note("groundMark", rt::record({{"size", size}, {"color", color}, {"pos", pos}}));
  }
  Note note;
};
// Its `show` has a result, which the overlay's `hint` passes on. Null stands for no hook here, so
// these tests cover only the forwarding.
class HeardMiniHint : public MiniHint {
 public:
  Value show(const Value& params) override {
    note("miniHint", params);
    return Value();
  }
  Note note;
};
class HeardNoMark : public NoMark {
 public:
  void show(const Value& pos) override { note("noMark", pos); }
  Note note;
};

/// A game sound player (without sounds) that hands each request to `onPlay` first.
class HeardSounds : public resources::Sounds {
 public:
  // The listener runs before the base call and gets the request itself, so it can write into it or
  // keep it. The base still runs and supplies the result.
  Value playSound(const Value& x) override {
    // Unlike the panels' notes this one may be unset, so a request without a listener is simply
    // passed on.
    if (onPlay) onPlay(x);
    return Sounds::playSound(x);
  }
  std::function<void(const Value&)> onPlay;
};

/// The overlay on its own, with its panels noting what they are shown, a sound player noting what
/// it is asked, and pools of recording marks. Every `show` and `free` any of them hears, and every
/// sound asked for, lands in `said`, as "<who> show <value>".
class MapInterfaceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Comes first: the context definitions and the creation by name further down depend on the
    // running program and on the game package it registers.
    program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
    Context::define(Sym("frames"), orv::test::oneFrameSource());
    // Null is written without a value, so a hide reads "hover show" and is told apart from a show
    // with parameters.
    const Note note = [this](const std::string& who, const Value& v) {
      said.push_back(who + " show" + (v.isNull() ? "" : " " + toString(v)));
    };
    auto hover = Entity::create<HeardHover>();
    auto groundMark = Entity::create<HeardGroundMark>();
    auto miniHint = Entity::create<HeardMiniHint>();
    auto noMark = Entity::create<HeardNoMark>();
    hover->note = groundMark->note = miniHint->note = noMark->note = note;
    // The panels must be in the context before the overlay is created below, because the overlay
    // picks them up from there.
    for (const auto& [name, panel] : {std::pair{"hover", Value(hover)}, std::pair{"groundMark", Value(groundMark)},
                                      std::pair{"miniHint", Value(miniHint)}, std::pair{"noMark", Value(noMark)}})
      Context::define(Sym(name), panel);
    sounds = rt::make<HeardSounds>();
    sounds->construct(rt::record({}));
    sounds->onPlay = [this](const Value& x) { said.push_back("gameSounds playSound " + toString(x)); };
    Context::define(Sym("gameSounds"), Value(sounds));
    // Created by its registered name and not by type, so the test also depends on the package
    // having registered the class.
    overlay = rt::refCast<MapInterface>(rt::Registry::instance().create("tests.orvathil.interfaces.MapInterface"));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on with a null
    // overlay.
    ASSERT_TRUE(overlay);
    // Recording pools take the place of the overlay's own. They share one list of marks, which
    // also decides the numbers in the marks' names.
    overlay->jobMarksPool = pool("job");
    overlay->taskMarksPool = pool("task");
    overlay->resourceMarksPool = pool("resource");
    overlay->blockerMarksPool = pool("blocker");
    overlay->emissionsPool = pool("emission");
    // Throws away whatever was noted while setting up, so a test starts from an empty list.
    said.clear();
  }
  // The references go first and the program last, so that no overlay, player or mark held here
  // outlives the program it was made in.
  void TearDown() override {
    overlay = nullptr;
    sounds = nullptr;
    marks.clear();
    program.reset();
  }

  /// A recording mark that reports `show` and "free".
  Ref<Recorder> listened(const std::string& who) {
    Ref<Recorder> r = Recorder::make();
    for (const char* k : {"show", "free"}) {
      // Built per pass and captured by copy, so each listener keeps its own text, such as "job0
      // free", after the loop has ended.
      const std::string what = who + " " + k;
      r->on(Sym(k), Value(rt::fn([this, what](Value v) { said.push_back(what + (v.isNull() ? "" : " " + toString(v))); })));
    }
    return r;
  }
  Ref<Pool> pool(const std::string& kind) {
    return Pool::make(Value(rt::fn([this, kind]() {
      // The number counts the marks made so far in all pools together: after job0 and job1 the
      // first task mark is task2. The pool calls this only when it has to make a new mark, so the
      // size of `marks` tells whether old ones were reused.
      marks.push_back(listened(kind + std::to_string(marks.size())));
      return Value(marks.back());
    })));
  }
  // Counts the marks waiting in the pool, not those handed out.
  static int freeIn(const Ref<Pool>& pool) { return pool->count(); }
  static void drop(const Value& hook) { closures::IHook::of(hook)->drop(); }
  // Leaves `said` empty, so calling it without using the result simply discards the lines so far.
  std::vector<std::string> take() { return std::exchange(said, {}); }

  std::unique_ptr<orv::test::Headless> program;
  Ref<HeardSounds> sounds;
  Ref<MapInterface> overlay;
  std::vector<Ref<Recorder>> marks;  // every mark the pools made, in order
  std::vector<std::string> said;
};

// The level shows its panels through the typed calls; the same show by name takes the popup record.
TEST_F(MapInterfaceTest, ThePopupGoesToThePanelAndTheEllipseAndAHideHidesTheEllipseFirst) {
  // The item is just the number 7: the recording panel only prints its parameters, so no real map
  // item is needed.
  const Value hover = HoverParams::ItemBusy(Value(7));
  const Value ellipse = rt::record({{"size", "big"}, {"color", "red"}, {"pos", Value(Point{1, 2})}});
  // Holds the same three values as `ellipse`, which lets the typed and the named cases share one
  // expected list.
  const MapOverlay::GroundSpot spot{Value("big"), Value("red"), Value(Point{1, 2})};
  const std::vector<std::string> both = {"hover show " + toString(hover), "groundMark show " + toString(ellipse)};
  // Without an ellipse the ground mark still gets a null show; otherwise the ellipse of the
  // previous popup would stay on the map.
  const std::vector<std::string> panelOnly = {"hover show " + toString(hover), "groundMark show"};
  // The order is part of the check: a show reaches the panel first, a hide reaches the ellipse
  // first.
  const std::vector<std::string> hidden = {"groundMark show", "hover show"};
  const struct {
    const char* what;
    std::function<void(MapInterface&)> act;
    std::vector<std::string> heard;
  } cases[] = {
      {"typed, with an ellipse", [&](MapInterface& o) { o.show(hover, spot); }, both},
      {"typed, without an ellipse", [&](MapInterface& o) { o.show(hover, std::nullopt); }, panelOnly},
      {"typed hide", [](MapInterface& o) { o.hide(); }, hidden},
      {"by name, with an ellipse",
       [&](MapInterface& o) {
         o.call(Sym("show"), rt::record({{"hover", hover}, {"groundMark", ellipse}}));
       },
       both},
      {"by name, without an ellipse",
       [&](MapInterface& o) {
         o.call(Sym("show"), rt::record({{"hover", hover}}));
       },
       panelOnly},
      {"by name, null", [](MapInterface& o) { o.call(Sym("show"), Value()); }, hidden},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.act(*overlay);
    // Taking the lines here also clears them, so one case cannot satisfy or spoil the next.
    EXPECT_EQ(take(), c.heard);
  }
}

// A context value of another class is no panel: the overlay leaves it alone.
TEST_F(MapInterfaceTest, APanelOfAnotherClassIsLeftOut) {
  // Replaces the four context values before a second overlay is created. The overlay from SetUp
  // already has its panels and is not affected.
  for (const char* name : {"hover", "groundMark", "miniHint", "noMark"})
    Context::define(Sym(name), Value(Recorder::make()));
  auto other = rt::refCast<MapInterface>(rt::Registry::instance().create("tests.orvathil.interfaces.MapInterface"));
  EXPECT_FALSE(other->hover || other->groundMark || other->miniHint || other->noMark);
  // From here on the overlay works with four missing panels: each call has to skip its panel and
  // must neither throw nor reach the recording ones.
  other->show(HoverParams::ItemBusy(Value(7)), MapOverlay::GroundSpot{Value("big"), Value("red"), Value(Point{})});
  other->hide();
  // With no hint panel there is no hook to give back, so the caller gets null.
  EXPECT_TRUE(other->hint(rt::record({{"text", "Gold"}})).isNull());
  other->refuseAt(Value(Point{1, 1}));
  EXPECT_EQ(take(), std::vector<std::string>{});
}

TEST_F(MapInterfaceTest, HintsGoToTheMiniHintAlsoThroughTheContextPath) {
  overlay->hint(rt::record({{"text", "Gold"}, {"pos", Value(Point{3, 4})}}));
  EXPECT_EQ(take(), (std::vector<std::string>{"miniHint show {text: Gold, pos: (x=3, y=4)}"}));
  auto level = Entity::create(rt::record({{"strict", false}, {"mapInterface", Value(overlay)}}));
  Context::define(Sym("level"), Value(level));
  // The path is followed key by key from the context: `level`, then its `mapInterface`, then a
  // call of `hint` with null, which arrives as a bare "miniHint show".
  Context::call(Sym("level.mapInterface.hint"), Value());
  EXPECT_EQ(take(), (std::vector<std::string>{"miniHint show"}));
  // Compares object identity: the key read by name must give the very panel defined in the
  // context.
  EXPECT_EQ(Dynamo::get(Value(overlay), Sym("noMark")).object(), Context::lookup(Sym("noMark")).object());
}

TEST_F(MapInterfaceTest, JobAndTaskMarksComeFromTheirPoolsAndGoBackWithTheirHooks) {
  // The returned value is the hook that holds the mark; the test keeps it and decides when the
  // mark goes back.
  const Value first = overlay->jobMark(Value(Point{10, 20}));
  const Value second = overlay->jobMark(Value(Point{30, 40}));
  const Value task = overlay->taskMark(rt::record({{"pos", Value(Point{5, 5})}, {"size", "small"}}));
  // The argument reaches the mark unchanged, be it a bare point or a record.
  EXPECT_EQ(take(), (std::vector<std::string>{"job0 show (x=10, y=20)", "job1 show (x=30, y=40)",
                                              "task2 show {pos: (x=5, y=5), size: small}"}));
  drop(first);
  drop(task);
  EXPECT_EQ(take(), (std::vector<std::string>{"job0 free", "task2 free"}));
  // Only the first job mark is back; the second is still held through its hook.
  EXPECT_EQ(freeIn(overlay->jobMarksPool), 1);
  EXPECT_EQ(freeIn(overlay->taskMarksPool), 1);

  // A steady level: marks come and go without any new one being made.
  for (int i = 0; i < 20; ++i) {
    // The hook is dropped as soon as it is returned, so each pass can reuse the one free mark of
    // its pool, and twenty passes leave the total at three.
    drop(overlay->jobMark(Value(Point{double(i), 0})));
    drop(overlay->taskMark(Value(Point{0, double(i)})));
  }
  EXPECT_EQ(marks.size(), 3u);
  EXPECT_EQ(freeIn(overlay->jobMarksPool), 1);
  // The second drop of the same hook must do nothing. If it freed the mark again, the pool could
  // later hand one mark to two holders.
  drop(second);
  drop(second);
  EXPECT_EQ(freeIn(overlay->jobMarksPool), 2) << "a hook dropped twice gives its mark back once";
}

TEST_F(MapInterfaceTest, EachDemonstrationTakesTheLastOnesArrowsAwayFirst) {
  auto a = Entity::create(rt::record({{"strict", false}, {"pos", Value(Point{1, 1})}}));
  auto b = Entity::create(rt::record({{"strict", false}, {"pos", Value(Point{2, 2})}}));
  overlay->demonstrateEmitters(rt::array({Value(a), Value(b)}));
  EXPECT_EQ(marks.size(), 2u);
  // Discards the two shows of the first demonstration; the next comparison is about the frees.
  take();
  overlay->demonstrateBlocking(Value(Point{100, 300}));
  // Both old arrows are freed before the new one is shown. The blocker is number 2 because two
  // marks already exist, and its position arrives wrapped in a record.
  EXPECT_EQ(take(), (std::vector<std::string>{"resource0 free", "resource1 free", "blocker2 show {pos: (x=100, y=300)}"}));
  overlay->demonstrateEmitters(rt::array({Value(a)}));
  // Resource0 was freed before resource1, so it is the first to be handed out again, and no new
  // arrow is made.
  EXPECT_EQ(take(), (std::vector<std::string>{"blocker2 free", "resource0 show " + toString(Value(a))}))
      << "the oldest free arrow comes back";
  // An empty list shows nothing new but still clears the last demonstration.
  overlay->demonstrateEmitters(rt::array({}));
  EXPECT_EQ(take(), (std::vector<std::string>{"resource0 free"}));
  EXPECT_EQ(freeIn(overlay->resourceMarksPool), 2);
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 1);
}

TEST_F(MapInterfaceTest, AnArrowThatFreedItselfAndWasHandedOutAgainOutlivesItsOldHook) {
  overlay->demonstrateBlocking(Value(Point{1, 1}));
  // The mark returns to its pool by itself while the demonstration still holds its hook, which is
  // now out of date.
  marks[0]->call(Sym("free"), Value());  // its bobbing is over
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 1);
  closures::Externals* hooks = overlay->resourceMarksHooks.get();
  // Handed out again outside the demonstration, then the demonstration's old hook is dropped.
  const Value again = overlay->blockerMarksPool->hooked(rt::record({{"show", 2}}));
  take();
  // If the old hook still acted on the mark, this would take the arrow from its new holder and put
  // it back in the pool.
  hooks->drop();
  EXPECT_EQ(take(), std::vector<std::string>{}) << "the new holder keeps its arrow";
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 0);
  drop(again);
  EXPECT_EQ(freeIn(overlay->blockerMarksPool), 1);
}

TEST_F(MapInterfaceTest, EmissionsRiseOneAfterAnotherWithTheirSounds) {
  // The sounds are asked for at once with their delays inside the requests, while the icons are
  // held back by the overlay's own timing. That is why both sound lines stand in `atOnce` but the
  // second icon in `later`.
  const struct {
    bool sound;
    std::vector<std::string> atOnce, later;
  } cases[] = {
      {true,
       {"emission0 show {resource: gold, amount: 5, pos: (x=50, y=60)}", "gameSounds playSound {name: resourceCollected, delay: 0}",
        "gameSounds playSound {name: resourceCollected, delay: 0.45}"},
       {"emission1 show {resource: fish, amount: 2, pos: (x=50, y=60)}"}},
      {false, {"emission0 show {resource: gold, amount: 5, pos: (x=50, y=60)}"}, {"emission1 show {resource: fish, amount: 2, pos: (x=50, y=60)}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.sound ? "with sound" : "silent");
    // Clearing the list restarts the numbering at emission0, and the fresh pool prevents the reuse
    // of marks named in the previous case.
    marks.clear();
    overlay->emissionsPool = pool("emission");
    // Food has the amount 0 and takes no place in the queue, so fish follows gold after 0.45 s and
    // not after twice that.
    overlay->showEmission(rt::record({{"pos", Value(Point{50, 60})},
                                      {"resources", rt::record({{"gold", 5}, {"food", 0}, {"fish", 2}})},
                                      {"sound", c.sound}}));
    EXPECT_EQ(take(), c.atOnce);
    // Brackets the 0.45 s delay: nothing more at 0.4 s, the second icon by 0.5 s.
    program->advance(0.4);
    EXPECT_EQ(take(), std::vector<std::string>{});
    program->advance(0.1);
    EXPECT_EQ(take(), c.later);
    // Runs on to 1.5 s, long enough for a third icon to appear if food had been queued.
    program->advance(1);
    EXPECT_EQ(take(), std::vector<std::string>{}) << "food makes no icon";
  }
}

TEST_F(MapInterfaceTest, ALaterIconRisesFromThePlaceAskedEvenWhenTheCallerFillsItsRecordAgain) {
  const Value params = rt::record({{"pos", Value(Point{10, 20})}, {"resources", rt::record({{"gold", 1}, {"fish", 2}})}});
  overlay->showEmission(params);
  // Changes the caller's record while fish is still waiting. The overlay must have taken the place
  // and the amounts during the call, or fish would rise from (99, 99) or give way to oil.
  params.dict()->set(Sym("pos"), Value(Point{99, 99}));
  params.dict()->set(Sym("resources"), rt::record({{"oil", 3}}));
  program->advance(0.5);
  EXPECT_EQ(take(), (std::vector<std::string>{"emission0 show {resource: gold, amount: 1, pos: (x=10, y=20)}",
                                              "emission1 show {resource: fish, amount: 2, pos: (x=10, y=20)}"}));
}

// The overlay fills one sound request again for every icon while the player keeps none: whatever
// the player wrote into the last one, or kept of it, never shows in another.
TEST_F(MapInterfaceTest, EverySoundRequestIsItsOwnWhateverThePlayerDidWithTheLast) {
  std::vector<std::string> heard;
  std::vector<Value> kept;
  int calls = 0;
  // Takes the place of the listener from SetUp, so sound requests go to `heard` here and not to
  // `said`.
  sounds->onPlay = [&](const Value& request) {
    // The text is made before the request is written into, so a `volume` seen here could only have
    // come from an earlier request.
    heard.push_back(toString(request));
    // Three emissions of two icons give calls 0 to 5, of which 1 and 4 are kept: call 1 is a later
    // sound, call 4 the immediate sound of the third emission. The other four are written into and
    // released.
    if (calls++ % 3 == 1) {
      kept.push_back(request);
    } else {
      request.dict()->set(Sym("volume"), Value(0.1));  // written into and let go
    }
  };
  const Value params = rt::record(
      {{"pos", Value(Point{0, 0})}, {"resources", rt::record({{"gold", 1}, {"fish", 2}})}, {"sound", true}});
  for (int i = 0; i < 3; ++i) overlay->showEmission(params);
  const std::string atOnce = "{name: resourceCollected, delay: 0}", later = "{name: resourceCollected, delay: 0.45}";
  EXPECT_EQ(heard, (std::vector<std::string>{atOnce, later, atOnce, later, atOnce, later}));
  ASSERT_EQ(kept.size(), 2u);
  // The kept requests are read after the last call, so a refill of a record still held would show
  // up as a changed delay.
  EXPECT_EQ(toString(kept[0]), later);
  EXPECT_EQ(toString(kept[1]), atOnce);
}

TEST_F(MapInterfaceTest, EmissionsRunWhilePausedAndSkipAGoneOverlay) {
  // The pause is set before the emission, and the second icon must still appear within the 0.5 s:
  // two marks in the list mean that both were handed out.
  Context::call(Sym("paused"), Value(true));
  overlay->showEmission(rt::record({{"pos", Value(Point{0, 0})}, {"resources", rt::record({{"gold", 1}, {"oil", 1}})}}));
  program->advance(0.5);
  EXPECT_EQ(marks.size(), 2u);
  overlay->showEmission(rt::record({{"pos", Value(Point{0, 0})}, {"resources", rt::record({{"gold", 1}, {"oil", 1}})}}));
  // The overlay goes while the second icon of this emission is still waiting. When its time comes,
  // it must find the overlay gone and do nothing.
  overlay = nullptr;
  take();
  program->advance(0.5);
  EXPECT_EQ(take(), std::vector<std::string>{});
}

}  // namespace
}  // namespace orv::game::interfaces::test
