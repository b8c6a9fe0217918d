// The episode's music, track after track, and the level's ambient loop.
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/closures/ProxyHook.h"
#include "framework/resources/Sounds.h"
#include "game/level/Level.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::game {

namespace {

// Entry `index` of a table given as an array or as a record keyed by numbers.
Value entryAt(const Value& table, int index) {
  if (auto* list = table.array()) return index >= 0 ? list->get(static_cast<size_t>(index)) : Value();
  return Dynamo::get(table, Sym(std::to_string(index)));
}

int asInt(const Value& v) { return v.isString() ? std::atoi(v.str().c_str()) : v.intValue(); }

}  // namespace

void Level::onLevelStartMusic(const Value& index) {
  if (HookRef booked = std::move(musicBooking_)) booked->drop();
  const Value descriptor = entryAt(Context::lookup(ORV_SYM("levelMap")), asInt(index));
  const int episode = asInt(Dynamo::get(descriptor, ORV_SYM("episode")));
  musicTracks_ = entryAt(Context::lookup(ORV_SYM("episodeMusic")), episode - 1);
  musicPlays_.clear();
  musicTraces_.clear();
  if (rt::isIterable(musicTracks_)) {
    const Value next = rt::whileAlive(this, [](Level& l, const Value&) { l.call(ORV_SYM("nextMusic"), Value()); });
    rt::forEachItem(musicTracks_, [&](const Value& name) {
      musicPlays_.push_back(rt::record({{"name", name}, {"complete", next}, {"delay", 0.1}}));
      musicTraces_.push_back("NEXT MUSIC >> " + toString(name));
    });
  }
  musicTrack_ = static_cast<int>(musicPlays_.size()) - 1;
  ambient_ = "ambient/" + toString(Dynamo::get(descriptor, ORV_SYM("ambient")));
  musicBooking_ =
      closures::ProxyHook::multi(rt::array({resources::Sounds::book(ORV_SYM("music"), musicTracks_),
                                            resources::Sounds::book(ORV_SYM("gameSounds"), Value(ambient_))}));
}

void Level::onPausedMusic(const Value& paused) {
  Ref<Level> self(this);
  const bool tutorial = toBool(levelValue(ORV_SYM("tutorialPause")));
  ORV_TRACE(">>>>>> TUTORIAL PAUSE >>>" + toString(levelValue(ORV_SYM("tutorialPause"))));
  if (toBool(paused)) {
    if (!tutorial) resources::Sounds::fadeOutAll(ORV_SYM("music"));
    call(ORV_SYM("level.dontRestartMusic"), Value(tutorial));
    resources::Sounds::fadeOutAll(ORV_SYM("gameSounds"));
    return;
  }
  if (tutorial) {
    call(ORV_SYM("level.tutorialPause"), Value(false));
  } else if (!toBool(levelValue(ORV_SYM("dontRestartMusic"))) && !musicPlays_.empty()) {
    call(ORV_SYM("nextMusic"), Value());
  }
  if (!ambient_.empty())
    resources::Sounds::play(ORV_SYM("gameSounds"), rt::record({{"name", Value(ambient_)}, {"count", 1000}}));
}

void Level::onMenuMusic(const Value& on) {
  // A tutorial pause keeps the track going, and leaving the level from its menu during one keeps
  // that pause: once the menus take the screen, the level's music ends, or it would go on track
  // after track under the menu music.
  if (toBool(on)) resources::Sounds::fadeOutAll(ORV_SYM("music"));
}

void Level::onNextMusic() {
  Ref<Level> self(this);
  resources::Sounds::dropAll(ORV_SYM("music"));
  // No track to choose from: nothing plays (a dice over nothing has no answer).
  if (musicPlays_.empty()) return;
  musicTrack_ = Maths::anotherDiceThrow(Value(static_cast<int>(musicPlays_.size())), Value(musicTrack_));
  const auto track = static_cast<size_t>(musicTrack_);
  const Value play = musicPlays_[track];
  resources::Sounds::play(ORV_SYM("music"), play);
  // The player's call may have started another level's music meanwhile.
  if (track < musicTraces_.size()) ORV_TRACE(musicTraces_[track]);
}

}  // namespace orv::game
