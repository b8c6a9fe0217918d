/*
 * Checks the entries of a store already in memory and describes the first problem in words, or
 * answers an empty string. problem hands entries to checkEntry, which tests the message itself and
 * sends "profile" and "config" records on to their own checks. An empty string means no problem at
 * each of these levels, and once a problem is found the walk's callbacks just skip the remaining
 * items.
 */
#include "game/StoreCheck.h"

#include <cmath>

#include "framework/Dynamo.h"
#include "game/GameplayModes.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"

namespace orv::game {

namespace {

using rt::Value;

std::string kindName(const Value& v) {
  if (v.isNull()) return "null";
  if (v.isBool()) return "a Bool";
  if (v.isInt()) return "an Int";
  if (v.isFloat()) return "a Float";
  if (v.isString()) return "a String";
  if (v.isListLike()) return "a list";
  if (v.isTree()) return "a map";
  if (v.isEnum()) return "an enumeration value";
  if (v.isInstance()) return "an instance of " + v.object()->classInfo()->path();
  return "a " + toString(v);
}

// A Float with no fraction passes, so 3.0 counts and 3.5 does not. Infinity equals its own
// truncation, hence the isfinite test.
bool isWholeNumber(const Value& v) {
  if (v.isInt()) return true;
  return v.isFloat() && std::isfinite(v.floatValue()) && std::trunc(v.floatValue()) == v.floatValue();
}

bool isMode(const Value& v) {
  if (!v.isString()) return false;
  bool found = false;
  rt::forEachItem(GameplayModes::names(), [&](const Value& m) { found = found || m.str() == v.str(); });
  return found;
}

std::string wrong(const std::string& key, const Value& v, const char* wanted) {
  return key + " is " + kindName(v) + " where " + wanted + " belongs";
}

std::string checkProfile(const Value& record) {
  std::string out;
  // Keys not named here pass unchecked, and a null in a known field is reported as a wrong kind,
  // not as missing.
  Dynamo::iterate(record, [&](rt::Sym key, const Value& v) {
    if (!out.empty()) return;
    const std::string& k = key.str();
    if (k == "name") {
      if (!v.isString()) out = wrong(k, v, "a String");
    } else if (k == "gameplayMode") {
      if (!v.isString()) out = wrong(k, v, "a String");
      else if (!isMode(v)) out = k + " is \"" + v.str() + "\", which is no gameplay mode";
    } else if (k == "noTimeLimitModeProgress" || k == "normalModeProgress" || k == "expertModeProgress") {
      if (!v.isListLike()) {
        out = wrong(k, v, "a list of Ints");
        return;
      }
      size_t i = 0;
      rt::forEachItem(v, [&](const Value& item) {
        // The index counts from 0 and becomes part of the key, as in normalModeProgress[2].
        if (out.empty() && !isWholeNumber(item)) out = wrong(k + "[" + std::to_string(i) + "]", item, "an Int");
        ++i;
      });
    } else if (k == "soundVolume" || k == "musicVolume") {
      if (!v.isNumber()) out = wrong(k, v, "a number");
    } else if (k == "fullScreen") {
      if (!v.isBool()) out = wrong(k, v, "a Bool");
    }
  });
  // The file holds every record whole, as the game exported it: a profile lacking a field was edited.
  for (const char* k : {"name", "noTimeLimitModeProgress", "normalModeProgress", "expertModeProgress", "soundVolume",
                        "musicVolume", "fullScreen", "gameplayMode"})
    if (out.empty() && !Dynamo::hasField(record, rt::Sym(k))) out = std::string(k) + " is missing";
  return out;
}

// Unlike a profile, a config record may lack either field: only what is present is checked.
std::string checkConfig(const Value& record) {
  std::string out;
  Dynamo::iterate(record, [&](rt::Sym key, const Value& v) {
    if (!out.empty()) return;
    const std::string& k = key.str();
    if (k == "currentProfile") {
      // A null currentProfile is valid; anything else has to be a reference to a profile.
      if (v.isNull()) return;
      // isInstance is tested first because the class path is read through the object pointer.
      if (!v.isInstance() || v.object()->classInfo()->path() != "mvscore.ModelRef") {
        out = wrong(k, v, "a mvscore.ModelRef");
        return;
      }
      Value model = Dynamo::get(v, ORV_SYM("model"));
      Value id = Dynamo::get(v, ORV_SYM("id"));
      if (!model.isString() || model.str() != "profile")
        out = k + " refers to model " + toString(model) + ", not to a profile";
      else if (!id.isInt()) out = wrong(k + ".id", id, "an Int");
    } else if (k == "scores") {
      if (!v.isTree()) {
        out = wrong(k, v, "a map");
        return;
      }
      Dynamo::iterate(v, [&](rt::Sym name, const Value& s) {
        if (out.empty() && !s.isNumber()) out = wrong(k + "." + name.str(), s, "a number");
      });
    }
  });
  return out;
}

std::string checkEntry(const Value& entry) {
  const rt::EnumValue* e = entry.enumValue();
  if (!e || e->info().path() != "mvscore.CRUD") return "not a mvscore.CRUD message but " + kindName(entry);
  const std::string kind = e->caseName().str();
  if (kind == "Create") return {};  // refused by the replay, with its own message
  Value key = e->arg(0), id = e->arg(1);
  if (!key.isString()) return kind + " with a model key that is " + kindName(key);
  if (!id.isInt()) return kind + " of " + key.str() + " with an id that is " + kindName(id);
  // Only the record of an Update is examined; for the other kinds a text key and an integer id
  // suffice.
  if (kind != "Update") return {};
  Value data = e->arg(2);
  const std::string what = key.str() + " " + std::to_string(id.intValue());
  // Stricter than the replay's own check in Storage, which lets a null record through.
  if (!data.isTree()) return "Update of " + what + " with a record that is " + kindName(data);
  std::string bad;
  // Records of models other than these two pass with no check of their fields.
  if (key.str() == "profile") bad = checkProfile(data);
  if (key.str() == "config") bad = checkConfig(data);
  // The problem is prefixed with the record it belongs to, as in "profile 2: name is an Int where
  // a String belongs".
  return bad.empty() ? bad : what + ": " + bad;
}

}  // namespace

std::string StoreCheck::problem(const rt::Value& store) {
  if (!store.isListLike()) return "the store holds " + kindName(store) + ", not a list";
  std::string out;
  // Numbering starts at 0, so a problem in the third entry is reported as "entry 2".
  size_t n = 0;
  rt::forEachItem(store, [&](const Value& entry) {
    if (out.empty()) {
      std::string bad = checkEntry(entry);
      if (!bad.empty()) out = "entry " + std::to_string(n) + ": " + bad;
    }
    ++n;
  });
  return out;
}

}  // namespace orv::game
