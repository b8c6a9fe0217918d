/*
 * Holds one player's settings and results and reacts to the context through handlers set up in
 * construct. A level result goes into a copy of the current mode's array; writing that array back
 * reruns the progress wire, which in turn updates nextLevel. Context events reach a profile
 * whether or not it is current, so becameCurrent and displayStateChanged first compare identities.
 * Display changes also depend on a flag shared by the profiles of a run, which DisplayStateSource
 * sets for the length of a scope.
 */
#include "game/player/Profile.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Run.h"
#include "runtime/Trace.h"

namespace orv::game {

ORV_DEFINE_CLASS(Profile, "tests.orvathil.Profile") {
  c.field("nextLevel", &Profile::nextLevel)
      .field("gameplayMode", &Profile::gameplayMode)
      .field("fullScreen", &Profile::fullScreen)
      .field("musicVolume", &Profile::musicVolume)
      .field("soundVolume", &Profile::soundVolume)
      .field("expertModeProgress", &Profile::expertModeProgress)
      .field("normalModeProgress", &Profile::normalModeProgress)
      .field("noTimeLimitModeProgress", &Profile::noTimeLimitModeProgress)
      .field("progress", &Profile::progress)
      .field("name", &Profile::name);
  c.staticMethod("newProfile", [](Value playerName) { return Profile::newProfile(playerName); }).staticMethod("debugProfile", [] {
    return Profile::debugProfile();
  });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Profile>(rt::arg(a, 0))); });
}

namespace {

// Shared state, not a field: it describes the display write in progress, whichever profile is
// asked about it.
rt::RunLocal<bool> programsOwnDisplayState;

Value progressArrays(int entry) {
  auto data = rt::Dict::makeRecord();
  // The count is clamped to 0 before it sizes the vector, since a negative int would convert to a
  // huge size. With totalLevels 3 and entry 0, normalMode yields normalModeProgress = [0, 0, 0].
  int levels = Context::lookup(ORV_SYM("totalLevels")).intValue();
  rt::forEachItem(Context::lookup(ORV_SYM("modes")), [&](const Value& mode) {
    data->set(rt::Sym(toString(mode) + "Progress"),
              Value(rt::Array::make(std::vector<Value>(levels > 0 ? levels : 0, Value(entry)))));
  });
  return Value(data);
}

// Turns "normalMode" into "normalModeProgress". The result must match the registered field names
// and the keys progressArrays builds, or lookups and writes miss the array.
Sym progressKey(const Value& mode) { return rt::Sym(toString(mode) + "Progress"); }

}  // namespace

Value Profile::newProfile(const Value& name) {
  return Dynamo::m(rt::record({{"name", name},
                               {"soundVolume", 1},
                               {"musicVolume", 1},
                               // A stored profile always holds a Bool here; a start publishes the state
                               // before any player is made, so this is the display's own.
                               {"fullScreen", Value(toBool(Context::lookup(ORV_SYM("currentFullScreenState"))))},
                               {"gameplayMode", "normalMode"}}),
                   progressArrays(0));
}

// The previous flag is saved and put back by the destructor, so scopes can nest: a user scope
// inside a program scope ends with the flag true again. Scopes must therefore end in reverse order
// of their start.
Profile::DisplayStateSource::DisplayStateSource(bool own) : was_(*programsOwnDisplayState) {
  *programsOwnDisplayState = own;
}

Profile::DisplayStateSource::~DisplayStateSource() { *programsOwnDisplayState = was_; }

bool Profile::displayStateIsProgramsOwn() { return *programsOwnDisplayState; }

Value Profile::debugProfile() {
  return Dynamo::m(rt::record({{"name", "DEBUG"},
                               {"soundVolume", 1},
                               {"musicVolume", 1},
                               {"fullScreen", true},
                               {"gameplayMode", "expertMode"}}),
                   progressArrays(1));
}

int Profile::leadingWon(const Value& progress) {
  int n = 0;
  bool counting = true;
  // The callback cannot stop the loop, so counting stays false after the first entry that is not
  // positive. [2, 1, 0, 3] gives 2: the win after the gap does not count.
  rt::forEachItem(progress, [&](const Value& v) {
    if (counting && numericValue(v) > 0) {
      ++n;
    } else {
      counting = false;
    }
  });
  return n;
}

void Profile::construct(const Value& params) {
  // Every profile gets its own guards and handlers: a freshOnly guard remembers the last value it let pass.
  Value fields = rt::array({"name", "noTimeLimitModeProgress", "normalModeProgress", "expertModeProgress",
                            "soundVolume", "musicVolume", "fullScreen", "gameplayMode"});
  // The mode and the progress arrays have no guard, so writing them again still reruns the
  // progress wire.
  Value guards = rt::record({{"soundVolume", freshOnly()}, {"musicVolume", freshOnly()}, {"fullScreen", freshOnly()}});
  Value on = rt::record(
      {{"context.currentProfile", rt::whileAlive(this, [](Profile& self, const Value& p) { self.becameCurrent(p); })},
       {"applyLevelResults", rt::whileAlive(this, [](Profile& self, const Value& r) { self.applyLevelResult(r); })},
       {"progress", rt::whileAlive(this,
                                   [](Profile& self, const Value& p) {
                                     // progress can be null when the mode's array is not found;
                                     // nextLevel then keeps its value.
                                     if (!p.isNull()) self.call(ORV_SYM("nextLevel"), Value(leadingWon(p)));
                                   })},
       {"context.currentFullScreenState",
        rt::whileAlive(this, [](Profile& self, const Value& s) { self.displayStateChanged(s); })}});
  // Each key follows its source. One userFullScreen event therefore both stores the choice in
  // fullScreen and asks for a save; the save request hangs on the event, so it is sent even when
  // the guard stops an unchanged choice.
  Value wires = rt::record({{"context.syncProfiles", "userFullScreen"},
                            {"fullScreen", "userFullScreen"},
                            // The current mode's array: written once the mode and all three arrays are known, and again
                            // on every write of any of them.
                            {"progress", rt::record({{"on", rt::array({"gameplayMode", "noTimeLimitModeProgress",
                                                                       "normalModeProgress", "expertModeProgress"})},
                                                     {"pass", rt::fn([weak = rt::Weak<Profile>(this)](Value args) {
                                                        // The wire holds the profile weakly and yields null
                                                        // once the profile is gone.
                                                        Profile* self = weak.get();
                                                        if (!self) return Value();
                                                        // p0 is gameplayMode because it comes first in the
                                                        // "on" list; reordering that list would break the
                                                        // key. The array is looked up by name, so the other
                                                        // arguments go unused.
                                                        Value p =
                                                            self->lookup(progressKey(Dynamo::get(args, ORV_SYM("p0"))));
                                                        ORV_TRACE("PROGRESS >> " + toString(p));
                                                        return p;
                                                      })}})}});
  Model::construct(
      Dynamo::m(rt::record({{"fields", fields}, {"guards", guards}, {"on", on}, {"wires", wires}}), params));
}

void Profile::becameCurrent(const Value& profile) {
  if (profile.object() != nexus()) return;
  Context::get_bindings()->apply(lookup(ORV_SYM("fields")));
}

void Profile::displayStateChanged(const Value& state) {
  // Only the profile being played records the display's state: the others keep their own choice,
  // which the display takes up again when they become current.
  if (!Context::lookup(ORV_SYM("userCanToggleFullScreen")).boolValue()) return;
  if (Context::lookup(ORV_SYM("currentProfile")).object() != this) return;
  // The program's own switch follows the choice; it is no choice of the user's.
  if (displayStateIsProgramsOwn()) return;
  call(ORV_SYM("userFullScreen"), state);
}

void Profile::applyLevelResult(const Value& result) {
  int r = static_cast<int>(numericValue(result));
  int i = static_cast<int>(numericValue(Context::lookup(ORV_SYM("levelStart"))));
  // A level outside the table is no result to keep (and would grow the array without bound).
  const Value levels = Context::lookup(ORV_SYM("totalLevels"));
  // The upper limit applies only when totalLevels is a number; the negative check always applies
  // and makes the later casts to size_t valid.
  if (i < 0 || (levels.isNumber() && i >= static_cast<int>(numericValue(levels)))) {
    ORV_TRACE("No level " + std::to_string(i) + " to record a result for");
    return;
  }
  auto a = rt::Array::make();
  // Works on a copy, so the stored array stays unchanged until the finished one is written through
  // call.
  rt::forEachItem(progress, [&](const Value& v) { a->push(v); });
  // A level past the end of the array counts as 0. With [2, 0], level 3 and result 3, old is 0,
  // the array is padded to [2, 0, 0, 0] and ends as [2, 0, 0, 3].
  int old = static_cast<size_t>(i) < a->size() ? static_cast<int>(numericValue(a->get(i))) : 0;
  // An equal or lower result leaves everything as it is and requests no save.
  if (old >= r) return;
  while (a->size() <= static_cast<size_t>(i)) a->push(Value(0));
  a->set(static_cast<size_t>(i), Value(r));
  // Goes through call rather than assigning the field, so that the wires run and progress and
  // nextLevel are current before the save is requested. The key names the same mode whose array
  // was copied from progress.
  call(progressKey(gameplayMode), Value(a));
  Context::call(ORV_SYM("syncProfiles"), Value());
}

}  // namespace orv::game
