#include "game/player/ProfileManager.h"

#include <chrono>
#include <optional>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/closures/Call.h"
#include "framework/mvscore/ModelRequest.h"
#include "framework/mvscore/Models.h"
#include "framework/mvscore/Views.h"
#include "framework/services/Storage.h"
#include "game/player/Config.h"
#include "game/player/Profile.h"
#include "game/player/StoreCheck.h"
#include "platform/io/Files.h"
#include "runtime/ClassInfo.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"
#include "runtime/Trace.h"

namespace orv::game {

ORV_DEFINE_CLASS(ProfileManager, "tests.orvathil.ProfileManager") {
  c.method("updateLimits", &ProfileManager::updateLimits).method("flush", &ProfileManager::flush);
}

namespace {

using platform::Files;

Value request(const char* model, const Value& data) { return mvscore::ModelRequest::make(Value(model), data); }

}  // namespace

Ref<ProfileManager> ProfileManager::start(const std::string& contentPath, const Value& viewClasses) {
  auto self = rt::make<ProfileManager>();
  Value folder = Context::lookup(ORV_SYM("profileFolder"));
  self->fileName_ = (folder.isNull() ? contentPath : toString(folder)) + "/profiles.dat";
  self->viewClasses_ = viewClasses;
  // The player list's rows, once the menus that show them are registered.
  const rt::ClassInfo* row = rt::Registry::instance().findClass("tests.orvathil.interfaces.PlayerProfile");
  if (viewClasses.isNull() && row) self->viewClasses_ = rt::record({{"profile", row->value()}});
  self->build(true);

  ORV_TRACE("HERE >>> 8_3");
  rt::Weak<ProfileManager> weak(self.get());
  Context::on(ORV_SYM("newProfile"), Value(rt::fn([weak](Value name) {
                if (auto* m = weak.get()) m->newProfile(name);
              })));
  ORV_TRACE("HERE >>> 8_4");
  Context::on(ORV_SYM("removeProfile"), Value(rt::fn([weak](Value profile) {
                if (auto* m = weak.get()) m->removeProfile(profile);
              })));
  ORV_TRACE("HERE >>> 8_5");
  Context::on(ORV_SYM("syncProfiles"), Value(rt::fn([weak](Value) {
                if (auto* m = weak.get()) m->scheduleSave();
              })));
  ORV_TRACE("HERE >>> 8_6");
  ORV_TRACE("HERE >>> 8_7");

  // Only one instance runs, so no save is under way: a temporary file left is of one that was killed.
  for (const std::string& left : Files::removeUnfinishedWrites(self->fileName_))
    ORV_TRACE("Profile store " + self->fileName_ + ": removed " + left + ", left by a save that never finished");

  if (self->readStore()) {
    ORV_TRACE("BRANCH >> 1");
    self->updateLimits();
    Context::call(ORV_SYM("startWithNewProfile"), Value(!Context::lookup(ORV_SYM("canCancelProfile")).boolValue()));
  } else {
    self->firstStart();
  }
  self->updateLimits();

  // A change of difficulty is saved: the flow after the difficulty dialog asks for no save itself.
  // Only the game's own changes pass here; the replay above is over.
  self->models->events->on(
      ORV_SYM("data"), Value(rt::fn([weak](Value message) {
        auto* m = weak.get();
        const rt::EnumValue* e = message.enumValue();
        if (!m || !e || e->caseName() != ORV_SYM("Update")) return;
        if (toString(e->arg(0)) == "profile" && Dynamo::hasField(e->arg(2), ORV_SYM("gameplayMode"))) m->scheduleSave();
      })));

  // A pending save is not lost when the player quits.
  Context::on(ORV_SYM("exit"), Value(rt::fn([weak](Value) {
                if (auto* m = weak.get()) m->flush();
              })));
  return self;
}

void ProfileManager::build(bool traced) {
  storage = mvscore::Service::create<services::Storage>(rt::record({{"fileName", fileName_}}));
  Context::define(ORV_SYM("profileStorage"), Value(storage));
  models = mvscore::Service::create<mvscore::Models>(
      rt::record({{"classes", rt::record({{"config", Value(Config::staticClass().value())},
                                          {"profile", Value(Profile::staticClass().value())}})}}));
  Context::define(ORV_SYM("models"), Value(models));
  if (traced) ORV_TRACE("HERE >>> 8_1");
  models->bind(storage);
  if (traced) ORV_TRACE("HERE >>> 8_2");
  views_ = mvscore::Views::create(rt::record({{"classes", viewClasses_.isNull() ? rt::record() : viewClasses_}}));
}

bool ProfileManager::readStore() {
  std::string problem;
  try {
    // The whole store is checked before anything of it is replayed, so a damaged file never leaves
    // half of its records in the game (or in the next save).
    std::optional<Value> entries = storage->read();
    if (!entries) return false;
    problem = StoreCheck::problem(*entries);
    if (problem.empty()) {
      std::vector<std::string> mended = StoreCheck::repair(*entries);
      storage->replay(*entries);
      // Replayed, so the store is no damaged one to keep aside whole: a copy keeps what was mended.
      if (!mended.empty()) keepCopy(mended);
      bool stored = repair();
      // The mended store replaces the damaged one at once, so the next start finds it whole.
      if (stored && !mended.empty()) write();
      return stored;
    }
  } catch (const rt::Error& e) {
    problem = toString(e.value());
  }
  keepAside(problem);
  // Start again from empty services: the replay may have stopped half-way.
  models->drop();
  Context::call(ORV_SYM("currentProfile"), Value());
  build(false);
  return false;
}

std::string ProfileManager::asideName() const {
  // The wall clock of the machine, not the program's: a headless run's clock starts at a fixed date.
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string base = fileName_ + ".bad-" + std::to_string(std::chrono::duration_cast<std::chrono::seconds>(now).count());
  std::string aside = base;
  for (int n = 2; Files::occupied(aside); ++n) aside = base + "-" + std::to_string(n);
  return aside;
}

void ProfileManager::keepAside(const std::string& what) {
  const std::string aside = asideName();
  try {
    Files::rename(fileName_, aside);
    ORV_TRACE("Damaged profile store " + fileName_ + ": " + what + "; kept as " + aside + ", starting afresh");
  } catch (const rt::Error& e) {
    ORV_TRACE("Damaged profile store " + fileName_ + ": " + what + "; could not keep it aside (" + toString(e.value()) +
              "), starting afresh");
  }
}

void ProfileManager::keepCopy(const std::vector<std::string>& mended) {
  std::string kept;
  try {
    const std::string aside = asideName();
    Files::writeText(aside, Files::readText(fileName_, services::Storage::kMaxFileBytes));
    kept = "the file as it was is kept as " + aside;
  } catch (const rt::Error& e) {
    kept = "the file as it was could not be kept (" + toString(e.value()) + ")";
  }
  for (const std::string& what : mended) ORV_TRACE("Mended profile store " + fileName_ + ": " + what + "; " + kept);
}

bool ProfileManager::repair() {
  std::vector<Ref<Entity>> stored, placeholders;
  rt::forEachItem(profiles(), [&](const Value& p) {
    Ref<Entity> e(p.as<Entity>());
    // A profile made only because the configuration referred to it has no record of its own.
    (e->lookup(ORV_SYM("name")).isNull() ? placeholders : stored).push_back(e);
  });
  std::vector<Ref<Entity>> configs;
  rt::forEachItem(models->filter("config"), [&](const Value& c) { configs.emplace_back(c.as<Entity>()); });

  for (auto& p : placeholders) {
    ORV_TRACE("Profile store " + fileName_ + ": profile " + toString(p->lookup(ORV_SYM("id"))) +
              " is referred to but not stored; dropped");
    p->drop();
  }
  if (stored.empty()) {
    if (!configs.empty()) ORV_TRACE("Profile store " + fileName_ + " holds no profile; starting afresh");
    for (auto& c : configs) c->drop();
    return false;
  }
  for (size_t i = 1; i < configs.size(); ++i) {
    ORV_TRACE("Profile store " + fileName_ + ": a second configuration " + toString(configs[i]->lookup(ORV_SYM("id"))) +
              " dropped");
    configs[i]->drop();
  }
  if (configs.empty()) {
    ORV_TRACE("Profile store " + fileName_ + " holds no configuration; " +
              toString(stored.front()->lookup(ORV_SYM("name"))) + " becomes current");
    models->create(request("config", rt::record({{"currentProfile", Value(stored.front())}})), Value());
    return true;
  }
  Value current = configs.front()->lookup(ORV_SYM("currentProfile"));
  bool known = false;
  for (auto& p : stored) known = known || current.object() == p.get();
  if (!known) {
    ORV_TRACE("Profile store " + fileName_ + ": the current profile is not stored; " +
              toString(stored.front()->lookup(ORV_SYM("name"))) + " becomes current");
    configs.front()->call(ORV_SYM("currentProfile"), Value(stored.front()));
  }
  return true;
}

void ProfileManager::firstStart() {
  ORV_TRACE("BRANCH >> 2");
  models->create(request("config", rt::record({{"currentProfile", request("profile", Profile::debugProfile())}})),
                 Value());
  Context::call(ORV_SYM("startWithNewProfile"), Value(true));
  Context::call(ORV_SYM("currentFullScreenState"), Value(true));
}

Value ProfileManager::profiles() const { return models->filter("profile"); }

void ProfileManager::updateLimits() {
  int count = 0;
  rt::forEachItem(profiles(), [&](const Value&) { ++count; });
  bool test = Context::lookup(ORV_SYM("testMode")).boolValue();
  Context::call(ORV_SYM("canAddProfile"), Value(count < (test ? 5 : 6)));
  Context::call(ORV_SYM("canRemoveProfile"), Value(count > (test ? 1 : 2)));
  Context::call(ORV_SYM("canCancelProfile"), Value(count > (test ? 0 : 1)));
}

void ProfileManager::newProfile(const Value& name) {
  if (!Context::lookup(ORV_SYM("canAddProfile")).boolValue()) return;
  models->create(request("profile", Profile::newProfile(name)),
                 Value(rt::fn([](Value instance) { Context::call(ORV_SYM("currentProfile"), instance); })));
  updateLimits();
  // The new player reaches the disk even when the flow that follows never asks for a save.
  scheduleSave();
}

void ProfileManager::removeProfile(const Value& profile) {
  if (!Context::lookup(ORV_SYM("canRemoveProfile")).boolValue()) return;
  Ref<Entity> p(profile.as<Entity>());
  if (!p) return;
  p->drop();
  if (Context::lookup(ORV_SYM("currentProfile")).object() == p.get()) {
    Value last;
    rt::forEachItem(profiles(), [&](const Value& q) { last = q; });
    Context::call(ORV_SYM("currentProfile"), last);
  } else {
    Context::call(ORV_SYM("syncProfiles"), Value());
  }
  updateLimits();
}

void ProfileManager::scheduleSave() {
  if (pendingSave_) pendingSave_->drop();
  rt::Weak<ProfileManager> weak(this);
  pendingSave_ = closures::Call::delayed(Value(rt::fn([weak] {
                                           if (auto* m = weak.get()) m->save();
                                         })),
                                         Value(0.5));
}

bool ProfileManager::flush() {
  if (!pendingSave_) return false;
  pendingSave_->drop();
  save();
  return true;
}

void ProfileManager::save() {
  pendingSave_ = nullptr;
  ORV_TRACE("--SYNC PROFILE--");
  write();
}

bool ProfileManager::write() {
  // A failed write is traced by the storage and leaves the previous file; the next request retries.
  if (storage->sync()) return true;
  if (!toldNotSaved_) {
    toldNotSaved_ = true;
    const size_t slash = fileName_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : fileName_.substr(0, slash);
    Context::call(ORV_SYM("profilesNotSaved"), Value(folder));
  }
  return false;
}

}  // namespace orv::game
