#include "game/player/StoreCheck.h"

#include <cmath>
#include <functional>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "game/player/GameplayModes.h"
#include "game/player/Profile.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "runtime/Dict.h"
#include "runtime/Enum.h"
#include "runtime/Reflect.h"
#include "runtime/Utf8.h"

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

/// A level's best result: 0 not won, 1 to 4 won (the fourth star is the bonus).
constexpr int kBestResult = 4;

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

Value noLevelWon() {
  const Value levels = Context::lookup(ORV_SYM("totalLevels"));
  const int n = levels.isInt() && levels.intValue() > 0 ? levels.intValue() : 0;
  return Value(rt::Array::make(std::vector<Value>(static_cast<size_t>(n), Value(0))));
}

/// Mends one record in place; `mended` gets what was wrong and what the field holds now.
using Mend = std::function<void(rt::Dict& record, int id, const std::function<void(const std::string&)>& mended)>;

/// A field whose whole value is replaced when it is wrong or missing.
struct Field {
  const char* key;
  std::function<std::string(const std::string& key, const Value& v)> fault;  // empty when fine
  std::function<Value(int id)> fallback;
  const char* described;  // the fallback as the trace names it; null: the value itself
};

std::string mustBeName(const std::string& k, const Value& v) {
  if (!v.isString()) return wrong(k, v, "a String");
  // The store may hold megabytes of name, and the player list draws every character it is given,
  // a byte that is none as a character of its own: counted as it is drawn.
  const size_t chars = rt::utf8::length(v.str());
  if (chars <= static_cast<size_t>(Profile::kMaxNameChars)) return "";
  return k + " is a String of " + std::to_string(chars) + " characters where at most " +
         std::to_string(Profile::kMaxNameChars) + " belong";
}

/// The name of a profile whose stored one is wrong; it passes the check on the next start, so an id
/// beyond nine digits (none the game made) gets no number.
Value defaultName(int id) {
  std::string name = "Player " + std::to_string(id);
  return Value(name.size() <= static_cast<size_t>(Profile::kMaxNameChars) ? name : std::string("Player"));
}

/// A volume: the sliders go from 0 (silent) to 1 (full), and the store holds what they set.
std::string mustBeVolume(const std::string& k, const Value& v) {
  if (!v.isNumber()) return wrong(k, v, "a number");
  const double x = v.floatValue();
  return x >= 0 && x <= 1 ? "" : k + " is " + toString(v) + " where a number from 0 to 1 belongs";
}
std::string mustBeBool(const std::string& k, const Value& v) { return v.isBool() ? "" : wrong(k, v, "a Bool"); }
std::string mustBeMode(const std::string& k, const Value& v) {
  if (!v.isString()) return wrong(k, v, "a String");
  return isMode(v) ? "" : k + " is \"" + v.str() + "\", which is no gameplay mode";
}
std::string mustBeList(const std::string& k, const Value& v) {
  return v.isListLike() ? "" : wrong(k, v, "a list of Ints");
}

const std::vector<Field>& profileFields() {
  static const std::vector<Field> fields = {
      {"name", mustBeName, defaultName, nullptr},
      {"noTimeLimitModeProgress", mustBeList, [](int) { return noLevelWon(); }, "no level won"},
      {"normalModeProgress", mustBeList, [](int) { return noLevelWon(); }, "no level won"},
      {"expertModeProgress", mustBeList, [](int) { return noLevelWon(); }, "no level won"},
      {"soundVolume", mustBeVolume, [](int) { return Value(1); }, nullptr},
      {"musicVolume", mustBeVolume, [](int) { return Value(1); }, nullptr},
      {"fullScreen", mustBeBool, [](int) { return Value(false); }, nullptr},
      {"gameplayMode", mustBeMode, [](int) { return Value("normalMode"); }, nullptr},
  };
  return fields;
}

void mendProfile(rt::Dict& record, int id, const std::function<void(const std::string&)>& mended) {
  for (const Field& f : profileFields()) {
    const rt::Sym key(f.key);
    std::string fault = record.exists(key) ? f.fault(f.key, record.get(key)) : std::string(f.key) + " is missing";
    if (!fault.empty()) {
      Value now = f.fallback(id);
      record.set(key, now);
      mended(fault + "; set to " + (f.described ? std::string(f.described) : toString(now)));
      continue;
    }
    if (!record.get(key).isListLike()) continue;
    // One wrong result costs that level only.
    std::vector<Value> items = rt::itemsOf(record.get(key));
    bool changed = false;
    for (size_t i = 0; i < items.size(); ++i) {
      const std::string at = std::string(f.key) + "[" + std::to_string(i) + "]";
      if (!isWholeNumber(items[i])) {
        mended(wrong(at, items[i], "an Int") + "; set to 0");
      } else if (const double result = items[i].floatValue(); result < 0 || result > kBestResult) {
        // Scores and stars are counted from it: no level yields more than the best result.
        mended(at + " is " + toString(items[i]) + " where a result from 0 to " + std::to_string(kBestResult) +
               " belongs; set to 0");
      } else {
        continue;
      }
      items[i] = Value(0);
      changed = true;
    }
    if (changed) record.set(key, Value(rt::Array::make(std::move(items))));
  }
}

void mendConfig(rt::Dict& record, int, const std::function<void(const std::string&)>& mended) {
  const rt::Sym current("currentProfile");
  if (record.exists(current)) {
    Value v = record.get(current);
    std::string fault;
    if (v.isNull()) {
      // No current profile: the first stored one becomes current.
    } else if (!v.isInstance() || v.object()->classInfo()->path() != "mvscore.ModelRef") {
      fault = wrong("currentProfile", v, "a mvscore.ModelRef");
    } else {
      Value model = Dynamo::get(v, ORV_SYM("model"));
      Value id = Dynamo::get(v, ORV_SYM("id"));
      if (!model.isString() || model.str() != "profile")
        fault = "currentProfile refers to model " + toString(model) + ", not to a profile";
      else if (!id.isInt())
        fault = wrong("currentProfile.id", id, "an Int");
    }
    if (!fault.empty()) {
      record.set(current, Value());
      mended(fault + "; set to none");
    }
  }
  const rt::Sym scoresKey("scores");
  if (!record.exists(scoresKey)) return;
  Value scores = record.get(scoresKey);
  if (!scores.isTree()) {
    record.set(scoresKey, Value(rt::Dict::makeHash()));
    mended(wrong("scores", scores, "a map") + "; set to no scores");
    return;
  }
  std::vector<rt::Sym> bad;
  for (const auto& e : scores.dict()->entries())
    if (!e.value.isNumber()) {
      mended(wrong("scores." + e.key.str(), e.value, "a number") + "; removed");
      bad.push_back(e.key);
    }
  for (rt::Sym k : bad) scores.dict()->remove(k);
}

std::string checkEntry(const Value& entry) {
  const rt::EnumValue* e = entry.enumValue();
  if (!e || e->info().path() != "mvscore.CRUD") return "not a mvscore.CRUD message but " + kindName(entry);
  const std::string kind = e->caseName().str();
  if (kind == "Create") return {};  // refused by the replay, with its own message
  Value key = e->arg(0), id = e->arg(1);
  if (!key.isString()) return kind + " with a model key that is " + kindName(key);
  if (!id.isInt()) return kind + " of " + key.str() + " with an id that is " + kindName(id);
  if (kind != "Update") return {};
  Value data = e->arg(2);
  if (!data.isTree())
    return "Update of " + key.str() + " " + std::to_string(id.intValue()) + " with a record that is " + kindName(data);
  return {};
}

}  // namespace

std::string StoreCheck::problem(const rt::Value& store) {
  if (!store.isListLike()) return "the store holds " + kindName(store) + ", not a list";
  std::string out;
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

std::vector<std::string> StoreCheck::repair(const rt::Value& store) {
  std::vector<std::string> out;
  size_t n = 0;
  rt::forEachItem(store, [&](const Value& entry) {
    const size_t index = n++;
    const rt::EnumValue* e = entry.enumValue();
    if (!e || e->caseName().str() != "Update" || !e->arg(0).isString() || !e->arg(1).isInt()) return;
    const std::string model = e->arg(0).str();
    const Mend mend = model == "profile" ? Mend(mendProfile) : model == "config" ? Mend(mendConfig) : Mend();
    rt::Dict* record = e->arg(2).dict();
    if (!mend || !record) return;
    const int id = e->arg(1).intValue();
    const std::string where = "entry " + std::to_string(index) + ": " + model + " " + std::to_string(id) + ": ";
    mend(*record, id, [&](const std::string& what) { out.push_back(where + what); });
  });
  return out;
}

}  // namespace orv::game
