#include "game/shell/Localisation.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/resources/Resources.h"
#include "game/mapItems/GRules.h"
#include "game/shell/Fonts.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::game::localisation {

using closures::HookRef;
using rt::Ref;
using rt::Sym;

namespace {

Ref<resources::Resources> configLoader() {
  auto* loader = Context::lookup(ORV_SYM("config")).as<resources::Resources>();
  if (!loader) throw rt::Error("There is no loader \"config\" in the context");
  return Ref<resources::Resources>(loader);
}

}  // namespace

Value loc(const Value& key) {
  if (key.isString()) {
    if (key.str().empty()) return key;
    // Sym's own key, not a path: the table is a plain map, so a dot stays part of the name.
    const Value text = Dynamo::get(Context::lookup(ORV_SYM("loc")), key.sym());
    if (text.isNull() || text.isString()) return text;
    return Value(toString(text));
  }
  if (const rt::Array* keys = key.array()) {
    std::string joined;
    bool first = true;
    // A copy: a lookup cannot change the array, but the caller's array may be shared.
    for (const Value& k : std::vector<Value>(keys->items())) {
      if (!first) joined += ' ';
      first = false;
      const Value text = loc(k);
      if (!text.isNull()) joined += text.str();
    }
    return Value(joined);
  }
  throw rt::Error("Invalid loc key " + toString(key));
}

namespace {

constexpr const char* kTableFile = "localization.json";
constexpr const char* kStoryFile = "story/description.json";

/// The texts the game's own screens name by key: the buttons, titles and dialogs, the greeting, the
/// results' lines, the hover panel's and the indicators' hints. Texts that levels, item kinds and
/// story pages name come with their content.
constexpr const char* kScreenTexts[] = {
    "hello", "player", "new", "ok", "cancel", "apply", "back", "next", "menu", "book", "play", "scores", "options",
    "exit", "difficulty", "continue", "restart", "choosePlayer", "pickAName", "userAlreadyExists", "areYouSure",
    "deleteConfirmation", "exitConfirmation", "restartConfirmation", "clickToStart", "clickToContinue", "congrats",
    "cannotSaveTitle", "cannotSave", "tryAgain", "winZeroStars", "winOneStar", "winTwoStars", "winThreeStars",
    "winFourStars", "sound", "music", "fullScreen", "noTimeLimitMode", "normalMode", "expertMode", "altarZeusEffect",
    "altarAphroditeEffect", "altarHermesEffect", "levelCompletedInTime", "levelCompletedInBonusTime",
    "goldenWoolHarvested", "levelCompletedInExpertMode", "shortage", "noPath", "hint", "repair", "driveAway", "collect"};

/// Refuses a table that lacks a text of the game's screens, or holds a list or an object for one:
/// the buttons would be blank and the greeting "null".
void checkTable(const Value& table) {
  const std::vector<std::string> keys = requiredTexts();
  std::vector<std::string> missing;
  for (const std::string& key : keys) {
    const Value text = Dynamo::get(table, Sym(key));
    if (text.isNull()) {
      missing.push_back("\"" + key + "\"");
    } else if (!text.isAtom()) {
      throw rt::Error(std::string(kTableFile) + " \"" + key + "\": not a text: " + toString(text));
    }
  }
  if (missing.empty()) return;
  constexpr size_t kNamed = 6;
  std::string named;
  for (size_t i = 0; i < missing.size() && i < kNamed; ++i) named += (i == 0 ? "" : ", ") + missing[i];
  if (missing.size() > kNamed) named += " and " + std::to_string(missing.size() - kNamed) + " more";
  throw rt::Error(std::string(kTableFile) + ": no text for " + named + " of the " + std::to_string(keys.size()) +
                  " the game's screens show");
}

/// Refuses a story whose pages the viewer could not read: `content` a list of pages, each a list of
/// lines, each line a text or a list of texts; `bindings` a list of records.
void checkStory(const Value& description) {
  auto fail = [](const std::string& where, const std::string& what) {
    throw rt::Error(std::string(kStoryFile) + (where.empty() ? "" : " " + where) + ": " + what);
  };
  if (!description.isTree()) fail("", "not an object");
  const Value content = Dynamo::get(description, ORV_SYM("content"));
  // Without pages the book opens on nothing between every two levels.
  if (content.isNull()) fail("\"content\"", "missing; the story's pages are needed");
  if (!content.isArray()) fail("\"content\"", "not a list of pages");
  const auto& pages = content.array()->items();
  if (pages.empty()) fail("\"content\"", "no page");
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::string page = "\"content\"[" + std::to_string(p) + "]";
    if (!pages[p].isArray()) fail(page, "not a list of lines");
    const auto& lines = pages[p].array()->items();
    for (size_t l = 0; l < lines.size(); ++l) {
      const Value& line = lines[l];
      bool texts = line.isString();
      if (const rt::Array* items = line.array()) {
        texts = std::all_of(items->items().begin(), items->items().end(), [](const Value& v) { return v.isString(); });
      }
      if (!texts) fail(page + "[" + std::to_string(l) + "]", "not a text or a list of texts");
    }
  }
  const Value bindings = Dynamo::get(description, ORV_SYM("bindings"));
  if (!bindings.isNull()) {
    if (!bindings.isArray()) fail("\"bindings\"", "not a list");
    const auto& entries = bindings.array()->items();
    for (size_t i = 0; i < entries.size(); ++i) {
      if (!entries[i].isTree()) fail("\"bindings\"[" + std::to_string(i) + "]", "not an object");
    }
  }
}

}  // namespace

std::vector<std::string> requiredTexts() {
  std::vector<std::string> keys(std::begin(kScreenTexts), std::end(kScreenTexts));
  // The resource counters show their resource's name as a hint.
  rt::forEachItem(mapItems::GRules::resources(), [&keys](const Value& r) { keys.push_back(toString(r)); });
  return keys;
}

HookRef loadLocalisation(const Value& /*ignored*/, const Value& done) {
  return configLoader()->lookup("localization", Value(rt::fn([done](Value table) {
    // Every text of the game comes from here: a table of any other shape would leave them all empty.
    if (!table.isTree()) throw rt::Error(std::string(kTableFile) + ": not an object");
    const Value codePage = Dynamo::get(table, ORV_SYM("codePage"));
    if (!codePage.isNull() && !codePage.isString()) {
      throw rt::Error(std::string(kTableFile) + " \"codePage\": not the name of a code page: " + toString(codePage));
    }
    checkTable(table);
    ORV_TRACE("loc loaded");
    Context::define(ORV_SYM("loc"), table);
    fonts::loadCodePage(table, Value(rt::fn([done, table] {
      if (done.isFunction()) done(table);
    })));
  })));
}

HookRef loadStory(const Value& /*ignored*/, const Value& done) {
  return configLoader()->lookup("story/description", Value(rt::fn([done](Value description) {
    checkStory(description);
    ORV_TRACE("story loaded");
    const Value content = Dynamo::get(description, ORV_SYM("content"));
    const Value bindings = Dynamo::get(description, ORV_SYM("bindings"));
    Context::define(ORV_SYM("storyDescription"), content);
    if (!bindings.isNull()) Context::define(ORV_SYM("storyBindings"), bindings);
    if (done.isFunction()) done(description);
  })));
}

void applyTestMode() {
  const Value mode = Dynamo::get(Context::lookup(ORV_SYM("loc")), ORV_SYM("testMode"));
  Context::call(ORV_SYM("testMode"), mode.isNull() ? Value(false) : mode);
}

}  // namespace orv::game::localisation
