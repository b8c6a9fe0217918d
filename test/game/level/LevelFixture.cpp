#include "LevelFixture.h"

#include "runtime/Dict.h"
#include "support/StubFrames.h"

namespace orv::game::test {

ORV_DEFINE_CLASS(Recorder, "test.game.Recorder") {
  c.method("jobMark", &Recorder::jobMark).method("taskMark", &Recorder::taskMark);
}

Ref<Recorder> Recorder::make(const Value& data) {
  auto r = Entity::create<Recorder>(rt::record({{"strict", false}}));
  if (!data.isNull()) r->apply(data);
  r->log.clear();
  return r;
}

Value Recorder::applySingleKey(Sym key, const Value& value) {
  log.emplace_back(key.str(), value);
  return Entity::applySingleKey(key, value);
}

Value Recorder::jobMark(const Value& pos) {
  log.emplace_back("jobMark", pos);
  return Value(closures::ProxyHook::make(Value()));
}

Value Recorder::taskMark(const Value& where) {
  log.emplace_back("taskMark", where);
  return Value(closures::ProxyHook::make(Value()));
}

std::vector<Value> Recorder::said(const std::string& key) const {
  std::vector<Value> out;
  for (const auto& [k, v] : log)
    if (k == key) out.push_back(v);
  return out;
}

Value Recorder::last(const std::string& key) const {
  auto all = said(key);
  return all.empty() ? Value() : all.back();
}

void LevelTest::SetUp() {
  program = std::make_unique<orv::test::Headless>(Program::Headless{.packages = {&game::registerPackage}});
  program->frames(1);
  gameSounds = Recorder::make();
  menuSounds = Recorder::make();
  Context::define(ORV_SYM("gameSounds"), Value(gameSounds));
  Context::define(ORV_SYM("menuSounds"), Value(menuSounds));
  Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
  Context::define(ORV_SYM("music"), Value(Recorder::make()));
  Context::define(ORV_SYM("resources"), rt::array({"food", "wood", "stone", "gold"}));
  Context::define(ORV_SYM("emitCycle"), Value(12));
  for (const char* flag : {"timerFrozen", "goldenSheepVisible", "speedBoost", "paused"})
    Context::define(Sym(flag), Value(false));
  for (const char* duration : {"timerFrozenDuration", "goldenSheepVisibleDuration", "speedBoostDuration"})
    Context::define(Sym(duration), Value(24));
  level = Entity::create<Level>(Value());
  values = Entity::create(rt::record({{"strict", false}, {"emitCycleProgress", 0}, {"tutorialPause", false}}));
  level->level = values;
  noMark = Recorder::make();
  overlay = Recorder::make(rt::record({{"noMark", Value(noMark)}}));
  level->mapInterface = overlay;
  Context::define(ORV_SYM("level"), Value(level));
}

void LevelTest::TearDown() {
  if (level) level->drop();
  level = nullptr;
  program.reset();
}

std::shared_ptr<int> LevelTest::count(const char* event) {
  auto n = std::make_shared<int>(0);
  level->on(Sym(event), Value(rt::fn([n](Value) { ++*n; })));
  return n;
}

}  // namespace orv::game::test
