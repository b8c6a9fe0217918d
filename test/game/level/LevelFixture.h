#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "framework/closures/ProxyHook.h"
#include "framework/display/Element.h"
#include "game/level/Level.h"
#include "game/level/MapOverlay.h"
#include "game/Package.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "support/Headless.h"
#include "support/framework/Recorder.h"
#include "support/framework/TonePlayer.h"

namespace orv::game {

/// Reaches the level's private event handlers, for a level whose constructor did not subscribe them.
class LevelTestAccess {
 public:
  static void subscribeMusic(Level& l) {
    // The constructor subscribes these four together; "nextMusic" on the level tells whether it did.
    if (l.events() && l.events()->hasListeners(ORV_SYM("nextMusic"))) return;
    l.on(ORV_SYM("context.levelStart"), rt::whileAlive(&l, [](Level& x, const Value& v) { x.onLevelStartMusic(v); }));
    l.on(ORV_SYM("context.paused"), rt::whileAlive(&l, [](Level& x, const Value& v) { x.onPausedMusic(v); }));
    l.on(ORV_SYM("nextMusic"), rt::whileAlive(&l, [](Level& x, const Value&) { x.onNextMusic(); }));
    l.on(ORV_SYM("context.playMenuMusic"), rt::whileAlive(&l, [](Level& x, const Value& v) { x.onMenuMusic(v); }));
  }
  /// Builds a level from a document in hand, as `reset` does once the file is read.
  static void build(Level& l, const std::string& name, const Value& canvas, const Value& document) {
    l.build(name, canvas, document);
  }
};

namespace test {

/// The shared recorder, whose `jobMark` and `taskMark` also answer a fresh hook (the calls of the
/// map overlay whose answer the level uses).
class Recorder : public orv::test::Recorder {
  ORV_CLASS(Recorder, orv::test::Recorder)

 public:
  static Ref<Recorder> make(const Value& data = Value()) { return orv::test::Recorder::make<Recorder>(data); }
  Value jobMark(const Value& pos);
  Value taskMark(const Value& where);
};

/// The level's map overlay, recording each call under its name; a refusal writes "show" on its
/// `noMark`, and the marks answer fresh hooks. A show is noted in the form the overlay's `show`
/// takes by name, {hover, groundMark: {size, color, pos} or absent}, and a hide as a show of null.
class StandInOverlay : public Recorder, public MapOverlay {
  ORV_CLASS(StandInOverlay, Recorder)

 public:
  static Ref<StandInOverlay> make(Ref<Recorder> refusal) {
    auto o = orv::test::Recorder::make<StandInOverlay>();
    o->noMark = std::move(refusal);
    return o;
  }
  void show(const Value& hover, const std::optional<GroundSpot>& ground) override {
    note("show",
         ground ? rt::record({{"hover", hover},
                              {"groundMark",
                               rt::record({{"size", ground->size}, {"color", ground->color}, {"pos", ground->pos}})}})
                : rt::record({{"hover", hover}}));
  }
  void hide() override { note("show", Value()); }
  Value jobMark(const Value& pos) override { return Recorder::jobMark(pos); }
  Value taskMark(const Value& where) override { return Recorder::taskMark(where); }
  void demonstrateEmitters(const Value& emitters) override { note("demonstrateEmitters", emitters); }
  void demonstrateBlocking(const Value& pos) override { note("demonstrateBlocking", pos); }
  void showEmission(const Value& params) override { note("showEmission", params); }
  void refuseAt(const Value& pos) override {
    if (noMark) noMark->call(ORV_SYM("show"), pos);
  }

  Ref<Recorder> noMark;
};

/// A workable map item as the level picks it: an element at `pos` whose job controller (a
/// `MapItem`) is made from `params`. The element takes any key, so a test can give it one its kind
/// would answer ("isWorking") and hear what is written on it ("jobStarted").
Ref<display::Element> pickable(const Value& params, rt::Point pos = {});

/// A level on a headless program with recording stand-ins for the map overlay (`overlay`, its
/// refusal mark `noMark`), sound players without sounds that note what they are asked, a values
/// entity and the context values the level reads; tests set resources with `have`.
class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void have(const char* resource, double amount) { values->call(Sym(resource), Value(amount)); }
  [[nodiscard]] double amount(const char* resource) const { return values->lookup(Sym(resource)).floatValue(); }
  /// Counts the level's events of that name from now on.
  std::shared_ptr<int> count(const char* event);

  std::unique_ptr<orv::test::Headless> program;
  Ref<Level> level;
  Ref<Entity> values;
  Ref<StandInOverlay> overlay;
  Ref<Recorder> noMark;
  Ref<orv::test::NotingSounds> gameSounds;
  Ref<orv::test::NotingSounds> menuSounds;
};

}  // namespace test
}  // namespace orv::game
