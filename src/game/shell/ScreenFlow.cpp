#include "game/shell/ScreenFlow.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Machine.h"
#include "framework/Wire.h"
#include "framework/display/Text.h"
#include "framework/mvscore/Models.h"
#include "game/shell/Localisation.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"
#include "runtime/Utf8.h"

namespace orv::game::screenFlow {

using rt::array;
using rt::fn;
using rt::record;
using rt::Sym;
using rt::Value;

namespace {

/// Holds at every write of the machine's state (read as "s") or of the context `key`; the wire
/// reads that key's value itself, as a fetched null would not count as a value.
Value stateOr(const char* key) {
  return WireIn::Or(array({WireIn::Let(Value("state"), Value("s")), WireIn::On(Value(key))}));
}

bool isTrue(const char* path) {
  Value v = Context::lookup(Sym(path));
  return v.isBool() && toBool(v);
}

/// A handler that asks the controller for `target`.
Value go(const Value& target) {
  return Value(fn([target](Value) { Context::call(ORV_SYM("interfaceController.state"), target); }));
}

/// A handler that asks for `target` only when the written value equals `expected`.
Value goWhen(const Value& expected, const Value& target) {
  return Value(fn([expected, target](Value v) {
    if (dynEquals(v, expected)) Context::call(ORV_SYM("interfaceController.state"), target);
  }));
}

/// A handler that writes the context `path` with the value written to the watched key.
Value follow(const char* path) {
  return Value(fn([p = Sym(path)](Value v) { Context::call(p, v); }));
}

/// A handler that writes the context `path` with `value` when the written value equals `expected`.
Value writeWhen(const Value& expected, const char* path, const Value& value) {
  return Value(fn([expected, p = Sym(path), value](Value v) {
    if (dynEquals(v, expected)) Context::call(p, value);
  }));
}

/// Entry values: the main stage, the level screen's dimming ("" leaves either alone), then the rest.
Value entry(const char* stage, const char* screen, std::initializer_list<std::pair<const char*, Value>> more = {}) {
  auto values = rt::Dict::makeRecord();
  if (*stage) values->set(ORV_SYM("context.mainStage.state"), Value(stage));
  if (*screen) values->set(ORV_SYM("context.levelScreen.state"), Value(screen));
  for (const auto& [path, v] : more) values->set(Sym(path), v);
  return Value(values);
}

Value confirmation(const Value& message) {
  return entry("", "dark", {{"context.confirmationDialog.message", message}, {"context.confirmationDialog.visible", true}});
}

Value contextValue(const char* path) {
  return Value(fn([p = Sym(path)] { return Context::lookup(p); }));
}

/// The answer of a confirmation returns to the level menu; a yes carries `tag` so the menu closes.
Value backToLevelMenu(const char* tag) {
  return Value(fn([tag](Value yes) {
    Context::call(ORV_SYM("interfaceController.state"), array({"levelMenu", toBool(yes) ? Value(tag) : Value()}));
  }));
}

/// The menu's states: the main menu and the dialogs it opens.
Value menuStates(const Value& exitText) {
  return record({
      {"mainMenu",
       record({{"apply", entry("menu", "hidden")},
               {"triggers", record({{"mainMenuOptions", "context.mainMenu.optionsBtn.click"},
                                    {"profiles", "context.mainMenu.playerBtn.click"},
                                    {"scoreTable", "context.mainMenu.scoresBtn.click"},
                                    {"pickDifficulty", "context.mainMenu.difficultyBtn.click"},
                                    {"levelPicker", "context.mainMenu.playBtn.click"},
                                    {"exitConfirmation", "context.mainMenu.exitBtn.click"}})}})},
      {"mainMenuOptions",
       record({{"apply", entry("menu", "dark", {{"context.optionsWindow.show", Value()}})},
               {"triggers", record({{"mainMenu", "context.optionsWindow.hide"}})},
               {"on", record({{"context.optionsWindow.hide", follow("syncProfiles")}})}})},
      {"profiles",
       record({{"apply", entry("menu", "dark", {{"context.pickPlayer.show", Value()}})},
               {"triggers", record({{"addProfile", "context.pickPlayer.addProfile"},
                                    {"deleteProfile", "context.pickPlayer.deleteProfile"},
                                    {"mainMenu", "context.pickPlayer.hide"}})},
               {"on", record({{"context.pickPlayer.hide", follow("syncProfiles")}})}})},
      {"addProfile",
       record({{"apply", entry("menu", "dark", {{"context.newPlayer.show", Value()}, {"context.pickPlayer.hide", Value()}})},
               {"triggers", record({{"pickDifficulty", "context.newPlayer.addPlayer"},
                                    {"profiles", "context.newPlayer.hide"}})},
               {"on", record({{"context.newPlayer.addPlayer", follow("newProfile")}})}})},
      {"deleteProfile",
       record({{"apply", entry("menu", "dark", {{"context.pickPlayer.visible", false},
                                                 {"context.confirmationDialog.visible", true}})},
               {"triggers", record({{"profiles", "context.confirmationDialog.confirmation"}})},
               {"on", record({{"context.confirmationDialog.confirmation", follow("syncProfiles")}})}})},
      {"pickDifficulty",
       record({{"apply", entry("menu", "dark", {{"context.pickDifficulty.show", Value()}})},
               {"triggers", record({{"mainMenu", "context.pickDifficulty.hide"}})}})},
      {"scoreTable",
       record({{"apply", entry("menu", "dark", {{"context.scoreTable.show", Value()}})},
               {"triggers", record({{"mainMenu", "context.scoreTable.hide"}})}})},
      {"exitConfirmation",
       record({{"apply", entry("menu", "dark", {{"context.confirmationDialog.message", exitText},
                                                 {"context.confirmationDialog.visible", true}})},
               {"triggers", record({{"mainMenu", WireIn::Match("context.confirmationDialog.confirmation", false)}})},
               {"on", record({{"context.confirmationDialog.confirmation", writeWhen(Value(true), "exit", Value())}})}})},
  });
}

/// The level picker's state: the next level goes through its story page when the book has
/// something new, any other level starts at once.
Value levelPickerState() {
  return record({
      {"levelPicker",
       record({{"apply", entry("picker", "hidden", {{"context.dropGlContext", Value()}})},
               {"triggers",
                record({{"nextStory", WireIn::And(array({WireIn::MatchKeys("context.levelPicked",
                                                                           "context.currentProfile.nextLevel"),
                                                         WireIn::Match("context.story.somethingNew", true)}))},
                        {"nextLevel", WireIn::And(array({WireIn::MatchKeys("context.levelPicked",
                                                                           "context.currentProfile.nextLevel"),
                                                         WireIn::Match("context.story.somethingNew", false)}))},
                        {"prevLevel", WireIn::Not(WireIn::MatchKeys("context.levelPicked",
                                                                    "context.currentProfile.nextLevel"))}})},
               {"on", record({{"context.levelPicker.menuBtn.click", go(Value("mainMenu"))},
                              {"context.levelPicker.bookBtn.click", go(Value("nextStory"))},
                              {"exitState", Value(fn([](Value) {
                                 ORV_TRACE("SOMETHING NEW >>>>>>>>>> " +
                                           toString(Context::lookup(ORV_SYM("story.somethingNew"))));
                               }))}})}})},
  });
}

/// The states around a level: its start screen, play, the level menu and what it asks, the results.
Value levelStates(const Value& exitText, const Value& restartText, const Value& lastLevel) {
  // A transition from several events is a handler per event: a trigger made of alternatives would
  // also fire on a stale value of the other events. The results dialog, opened over the level menu
  // (a test-mode result button), hides the menu at once, before the state leaves it.
  Value levelMenuOn = record({{"context.levelStatistics.show", Value(fn([](Value) {
                                 Context::call(ORV_SYM("levelMenu.visible"), Value(false));
                                 Context::call(ORV_SYM("interfaceController.state"), Value("levelStatistics"));
                               }))}});
  return record({
      {"levelStart",
       record({{"apply", entry("gameplay", "light")},
               {"triggers", record({{"gameplay", "context.levelStartButton.click"}})},
               {"on", record({{"context.levelStartButton.click", follow("level.level.started")}})}})},
      {"gameplay",
       record({{"apply", entry("gameplay", "hidden")},
               {"triggers", record({{"levelStatistics", "context.levelStatistics.show"}})},
               {"on", record({{"context.menuBtn.click", go(Value("levelMenu"))},
                              {"context.keyDown", goWhen(Value(27), Value("levelMenu"))},
                              {"context.appHasFocus", goWhen(Value(false), Value("levelMenu"))},
                              {"context.currentProfile.applyLevelResults", follow("levelStatistics.show")}})}})},
      {"levelMenu",
       record({{"apply", entry("gameplay", "dark", {{"context.level.mapInterface.hint", Value()},
                                                     {"context.levelMenu.show", Value()}})},
               {"triggers", record({{"gameplay", "context.levelMenu.continue"},
                                    {"levelMenuOptions", "context.levelMenu.options"},
                                    {"levelStart", "context.levelMenu.restart"},
                                    {"restartConfirmation", "context.levelMenu.askRestart"},
                                    {"levelExitConfirmation", "context.levelMenu.askExit"},
                                    {"levelPicker", "context.levelMenu.exit"}})},
               {"on", Dynamo::m(levelMenuOn,
                                record({{"context.keyDown", writeWhen(Value(27), "levelMenu.close", Value("continue"))},
                                        {"context.levelMenu.close", follow("levelScreen.hide")},
                                        {"context.levelMenu.restart", follow("levelRestart")},
                                        {"context.currentProfile.applyLevelResults", follow("levelStatistics.show")},
                                        {"enterState", Value(fn([](Value tag) {
                                           if (tag.isString() && (toString(tag) == "restart" || toString(tag) == "exit"))
                                             Context::call(ORV_SYM("levelMenu.close"), tag);
                                         }))}}))}})},
      {"levelMenuOptions",
       record({{"apply", entry("gameplay", "dark", {{"context.optionsWindow.show", Value()}})},
               {"triggers", record({{"levelMenu", "context.optionsWindow.hide"}})}})},
      {"restartConfirmation",
       record({{"apply", confirmation(restartText)},
               {"on", record({{"context.confirmationDialog.confirmation", backToLevelMenu("restart")}})}})},
      {"levelExitConfirmation",
       record({{"apply", confirmation(exitText)},
               {"on", record({{"context.confirmationDialog.confirmation", backToLevelMenu("exit")}})}})},
      {"levelStatistics",
       record({{"apply", entry("gameplay", "dark", {{"context.level.mapInterface.hint", Value()}})},
               {"triggers",
                record({{"nextStory", WireIn::And(array({WireIn::On("context.levelStatistics.continue"),
                                                         WireIn::Passive(WireIn::Match("context.levelStart", lastLevel))}))},
                        {"levelPicker",
                         WireIn::And(array({WireIn::On("context.levelStatistics.continue"),
                                            WireIn::Passive(WireIn::Not(WireIn::Match("context.levelStart", lastLevel)))}))},
                        {"levelStart", "context.levelStatistics.restart"}})},
               {"on", record({{"context.keyDown", writeWhen(Value(27), "levelStatistics.close", Value("continue"))},
                              {"context.levelStatistics.restart", follow("levelRestart")}})}})},
  });
}

/// The story book between levels and the pass-through states that start the next or the picked level.
Value storyStates() {
  return record({
      {"nextStory",
       record({{"apply", entry("book", "hidden")},
               {"triggers",
                record({{"nextLevel", WireIn::And(array({WireIn::On("context.story.nextLevel"),
                                                         WireIn::Passive(WireIn::Match("context.allLevelsAreComplete", false))}))},
                        {"levelPicker", WireIn::And(array({WireIn::On("context.story.nextLevel"),
                                                           WireIn::Passive(WireIn::Match("context.allLevelsAreComplete", true))}))}})},
               {"on", record({{"context.story.hide", go(Value("levelPicker"))}})}})},
      // Pass-through: the write of "levelStart" on entry fires the trigger, carried out after the entry.
      {"nextLevel", record({{"apply", record({{"context.levelStart", contextValue("currentProfile.nextLevel")}})},
                            {"triggers", record({{"levelStart", "context.levelStart"}})}})},
      {"prevLevel", record({{"apply", record({{"context.levelStart", contextValue("levelPicked")}})},
                            {"triggers", record({{"levelStart", "context.levelStart"}})}})},
  });
}

/// `groups`' states in order, one record.
Value joined(std::initializer_list<Value> groups) {
  auto states = rt::Dict::makeRecord();
  for (const Value& group : groups) Dynamo::iterate(group, [&states](Sym k, const Value& v) { states->set(k, v); });
  return Value(states);
}

}  // namespace

namespace {

/// Where the character before byte `at` of `s` starts.
size_t previousChar(std::string_view s, size_t at) {
  do {
    --at;
  } while (at > 0 && (static_cast<unsigned char>(s[at]) & 0xC0) == 0x80);
  return at;
}

/// The bytes of the longest beginning of `s` that fits on a line, at least one character.
size_t fittingStart(std::string_view s, const LineFits& fits) {
  size_t end = rt::utf8::charLength(s, 0);
  while (end < s.size()) {
    const size_t next = end + rt::utf8::charLength(s, end);
    if (!fits(s.substr(0, next))) break;
    end = next;
  }
  return end;
}

/// The path cut into lines that fit, before a "/" where it can, within a character where a folder's
/// name alone is too long for a line; it stops once it has more lines than `most`.
std::vector<std::string> pathLines(std::string_view path, const LineFits& fits, size_t most) {
  std::vector<std::string> lines;
  std::string line;
  for (size_t from = 0; from < path.size() && lines.size() <= most;) {
    const size_t next = std::min(path.find('/', from + 1), path.size());
    std::string_view part = path.substr(from, next - from);
    from = next;
    if (fits(line + std::string(part))) {
      line += part;
      continue;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    line.clear();
    while (!fits(part) && lines.size() <= most) {
      const size_t cut = fittingStart(part, fits);
      lines.emplace_back(part.substr(0, cut));
      part.remove_prefix(cut);
    }
    line = part;
  }
  if (!line.empty()) lines.push_back(std::move(line));
  return lines;
}

/// The path on at most `kPathLines` lines: whole when it fits, else its beginning up to a "/" on
/// the first line and its end after "..." on the last, from a "/" where that leaves something.
std::string shortenedPath(std::string_view path, const LineFits& fits) {
  const std::vector<std::string> lines = pathLines(path, fits, kPathLines);
  std::string out;
  if (lines.size() <= kPathLines) {
    for (const std::string& l : lines) out += (out.empty() ? "" : "\n") + l;
    return out;
  }
  size_t headEnd = fittingStart(path, fits);
  const size_t slashBefore = path.rfind('/', headEnd);
  if (slashBefore != std::string_view::npos && slashBefore > 0) headEnd = slashBefore;
  static constexpr std::string_view kGap = "...";
  size_t tailStart = path.size();
  while (tailStart > headEnd) {
    const size_t before = previousChar(path, tailStart);
    if (!fits(std::string(kGap) + std::string(path.substr(before)))) break;
    tailStart = before;
  }
  const size_t slashAfter = path.find('/', tailStart);
  if (slashAfter != std::string_view::npos && slashAfter > tailStart && slashAfter + 1 < path.size())
    tailStart = slashAfter;
  return std::string(path.substr(0, headEnd)) + "\n" + std::string(kGap) + std::string(path.substr(tailStart));
}

}  // namespace

LineFits lineFits(const Value& textElement) {
  Ref<display::Text> text(textElement.as<display::Text>());
  if (!text || !text->strip()) return [](std::string_view line) { return rt::utf8::length(line) <= kPathLineChars; };
  return [text](std::string_view line) { return text->lineWidth(line) <= text->dimensions().x; };
}

std::string notSavedText(const std::string& folder, const LineFits& fits) {
  // Texts wrap between words only, and a path holds no space, perhaps not even a dot: the path
  // comes on lines of its own that each fit. A control character in a folder's name would start a
  // line of its own, or draw nothing: it shows as "?".
  std::string path = folder;
  for (char& c : path)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  path = path.empty() ? path : shortenedPath(path, fits);
  std::string text = toString(localisation::loc(Value("cannotSave")));
  static constexpr std::string_view kPlace = "{folder}";
  const size_t at = text.find(kPlace);
  if (at == std::string::npos) return text + "\n" + path;
  return text.replace(at, kPlace.size(), path);
}

std::string notSavedText(const std::string& folder) { return notSavedText(folder, lineFits(Value())); }

Value mainStageDescription() {
  auto stage = [](bool mainMenu, bool picker, bool story, bool discard) {
    auto values = rt::Dict::makeRecord();
    if (discard) values->set(ORV_SYM("context.level.discarded"), Value());
    values->set(ORV_SYM("context.mainMenu.visible"), Value(mainMenu));
    values->set(ORV_SYM("context.levelPicker.visible"), Value(picker));
    values->set(ORV_SYM("context.story.visible"), Value(story));
    return record({{"apply", Value(values)}});
  };
  Value playMenuMusic = record(
      {{"on", stateOr("context.appActive")}, {"pass", Value(fn([](Value args) {
                                               return Value(toString(Dynamo::get(args, ORV_SYM("s"))) != "gameplay" &&
                                                            isTrue("appActive"));
                                             }))}});
  return record({{"strict", false},
                 {"wires", record({{"context.playMenuMusic", playMenuMusic}})},
                 {"states", record({{"menu", stage(true, false, false, false)},
                                    {"gameplay", stage(false, false, false, false)},
                                    {"picker", stage(false, true, false, true)},
                                    {"book", stage(false, false, true, true)}})}});
}

Value interfaceControllerDescription() {
  const Value exitText = localisation::loc(Value("exitConfirmation"));
  const Value restartText = localisation::loc(Value("restartConfirmation"));
  Value total = Context::lookup(ORV_SYM("totalLevels"));
  const Value lastLevel(static_cast<int>((total.isNull() ? 0 : total.intValue()) - 1));

  Value paused = record(
      {{"on", stateOr("context.level.level.tutorialPause")}, {"pass", Value(fn([](Value args) {
         return Value(toString(Dynamo::get(args, ORV_SYM("s"))) != "gameplay" || isTrue("level.level.tutorialPause"));
       }))}});
  Value startButton = record({{"on", "state"}, {"pass", Value(fn([](Value args) {
                                return Value(toString(Dynamo::get(args, ORV_SYM("p0"))) == "levelStart");
                              }))}});

  const Value states = joined({menuStates(exitText), levelPickerState(), levelStates(exitText, restartText, lastLevel),
                               storyStates()});
  return record({{"strict", false},
                 {"wires", record({{"context.paused", paused},
                                   {"context.interfaceLayer.modal", "context.paused"},
                                   {"context.levelStartButton.visible", startButton}})},
                 {"states", states}});
}

void start() {
  Context::define(ORV_SYM("mainStage"), Value(Entity::create<Machine>(mainStageDescription())));
  auto controller = Entity::create<Machine>(interfaceControllerDescription());
  controller->on(ORV_SYM("state"), Value(fn([](Value s) { ORV_TRACE("STATE >> " + toString(s)); })));
  Context::define(ORV_SYM("interfaceController"), Value(controller));
  ORV_TRACE("SHOW MAIN MENU >>> ");
  if (dynEquals(Context::lookup(ORV_SYM("startWithNewProfile")), Value(true))) {
    controller->call("state", "profiles");
    controller->call("state", "addProfile");
    auto* models = Context::lookup(ORV_SYM("models")).as<mvscore::Models>();
    if (!models) throw rt::Error(Value("The model store \"models\" is missing"));
    Value configs = models->filter("config");
    Value config = rt::itemsOf(configs).empty() ? Value() : rt::itemsOf(configs).front();
    if (!config.as<Entity>()) throw rt::Error(Value("The model store holds no config"));
    config.as<Entity>()->call("scores", Dynamo::get(Context::lookup(ORV_SYM("loc")), ORV_SYM("scoreTable")));
  } else {
    controller->call("state", "mainMenu");
  }
  // Once the screens exist the player can be told; a save may have failed already at start-up.
  Context::get_bindings()->lookFor(
      ORV_SYM("profilesNotSaved"), Value(fn([](Value folder) {
        Context::call(ORV_SYM("saveNotice.message"),
                      Value(notSavedText(toString(folder), lineFits(Context::lookup(ORV_SYM("saveNotice.text"))))));
        Context::call(ORV_SYM("saveNotice.tell"), Value());
      })));
}

}  // namespace orv::game::screenFlow
