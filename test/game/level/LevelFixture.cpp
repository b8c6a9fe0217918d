/*
 * Builds and takes down the headless world in which the level tests run, and supplies the
 * recording doubles they read. SetUp starts the program, fills the context, creates the level and
 * then gives it the values entity and the overlay. TearDown drops the level first and ends the
 * program last. A test may call the pair again to start over.
 */
#include "LevelFixture.h"

#include "runtime/Dict.h"
#include "support/StubFrames.h"

namespace orv::game::test {

ORV_DEFINE_CLASS(Recorder, "test.game.Recorder") {
  c.method("jobMark", &Recorder::jobMark).method("taskMark", &Recorder::taskMark);
}

ORV_DEFINE_CLASS(StandInOverlay, "test.game.StandInOverlay") {}

Value Recorder::jobMark(const Value& pos) {
  // The call is noted, then answered with a hook around null, a new one each time.
  note("jobMark", pos);
  return Value(closures::ProxyHook::make(Value()));
}

Value Recorder::taskMark(const Value& where) {
  note("taskMark", where);
  return Value(closures::ProxyHook::make(Value()));
}

void LevelTest::SetUp() {
  program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  program->frames(1);
  gameSounds = orv::test::silentPlayer();
  menuSounds = orv::test::silentPlayer();
  Context::define(ORV_SYM("gameSounds"), Value(gameSounds));
  Context::define(ORV_SYM("menuSounds"), Value(menuSounds));
  Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
  Context::define(ORV_SYM("music"), Value(orv::test::silentPlayer()));
  Context::define(ORV_SYM("resources"), rt::array({"food", "wood", "stone", "gold"}));
  Context::define(ORV_SYM("emitCycle"), Value(12));
  for (const char* flag : {"timerFrozen", "goldenSheepVisible", "speedBoost", "paused"})
    Context::define(Sym(flag), Value(false));
  for (const char* duration : {"timerFrozenDuration", "goldenSheepVisibleDuration", "speedBoostDuration"})
    Context::define(Sym(duration), Value(24));
  level = Entity::create<Level>(Value());
  // No resource counter exists yet; a lookup gives null until `have` or an addition writes one.
  values = Entity::create(rt::record({{"strict", false}, {"emitCycleProgress", 0}, {"tutorialPause", false}}));
  level->level = values;
  noMark = Recorder::make();
  overlay = StandInOverlay::make(noMark);
  level->mapInterface = overlay;
  Context::define(ORV_SYM("level"), Value(level));
}

void LevelTest::TearDown() {
  if (level) level->drop();
  level = nullptr;
  program.reset();
}

Ref<display::Element> pickable(const Value& params, rt::Point pos) {
  return Entity::create<display::Element>(rt::record(
      {{"strict", false}, {"pos", pos}, {"traits", rt::array({Value(mapItems::MapItem::create(params))})}}));
}

std::shared_ptr<int> LevelTest::count(const char* event) {
  // The listener is not dropped here. Closure and caller share the integer, so it stays valid
  // whichever of them goes first.
  auto n = std::make_shared<int>(0);
  level->on(Sym(event), Value(rt::fn([n](Value) { ++*n; })));
  return n;
}

}  // namespace orv::game::test
