// What a player reads during a level, checked against what the game does with it: the hover panel
// names every item as a player would say it, what a player reads before the goddess of love's
// blessing leads to the golden sheep, each result says what earned it, and the levels show a new
// player what to click.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "game/Package.h"
#include "game/level/Level.h"
#include "game/level/LevelDocument.h"
#include "game/level/LevelTable.h"
#include "game/mapItems/GRules.h"
#include "platform/io/Json.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"
#include "support/ContentValues.h"
#include "support/Headless.h"
#include "support/StubFrames.h"

namespace orv {
namespace {

using rt::Value;

using test::get;
using test::text;
using test::items;

const Value& table() {
  static const Value t = platform::Json::parseFile(orv::test::contentRoot() + "localization.json");
  return t;
}

/// The text of a key as the game shows it; empty when the table has none.
std::string loc(const std::string& key) { return text(get(table(), key.c_str())); }

const Value& kinds() {
  static const Value k = game::mapItems::GRules::get();
  return k;
}

std::string classOf(const std::string& kind) { return text(get(get(kinds(), kind.c_str()), "instantiate")); }

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

/// An identifier cut into words the way a generator would: "holeWood" gives "hole wood".
std::string cut(const std::string& id) {
  std::string out;
  for (size_t i = 0; i < id.size(); ++i) {
    const char c = id[i];
    const bool digitStarts = std::isdigit(static_cast<unsigned char>(c)) && i > 0 && !std::isdigit(static_cast<unsigned char>(id[i - 1]));
    if ((std::isupper(static_cast<unsigned char>(c)) && i > 0) || digitStarts) out += ' ';
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  return out;
}

bool letter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

/// Whether `phrase` stands in `text` as whole words, whatever their case.
bool says(const std::string& text, const std::string& phrase) {
  const std::string t = lower(text), p = lower(phrase);
  for (size_t at = t.find(p); at != std::string::npos; at = t.find(p, at + 1)) {
    const bool before = at == 0 || !letter(t[at - 1]);
    const bool after = at + p.size() == t.size() || !letter(t[at + p.size()]);
    if (before && after) return true;
  }
  return false;
}

struct Level {
  std::string name;
  game::LevelDocument doc;
};

const std::vector<Level>& levels() {
  static const std::vector<Level> all = [] {
    std::vector<Level> out;
    for (const auto& l : game::LevelTable::levels())
      out.push_back({l.name, game::LevelDocument::read(orv::test::buildDir() + "/content", l.name)});
    return out;
  }();
  return all;
}

/// The classes whose items take the pointer: the hover panel shows their lines.
bool hovered(const std::string& cls) {
  static const std::set<std::string> kClasses = {"Altar",      "Building", "Bridge",  "Bonfire",     "Blockage", "Guard",
                                                 "RCBlockage", "Merchant", "BigItem", "GoldenSheep", "Beacon"};
  return kClasses.count(cls) > 0;
}

// ---- Names

/// A line the hover panel can show for an item: the job's verb (empty for an item without one)
/// and the text after it.
struct Line {
  std::string where, kind, verb, rest;
  /// The entry over its kind's record: its jobs, its picture.
  Value config;
};

/// Every line the hover panel can show over the items of the generated levels, as the game makes
/// it: a building or an altar shows the verb of its next job before its kind's text, for each job
/// its kind offers; any other item its entry's hint when it names one, else its kind's text.
std::vector<Line> hoverLines() {
  std::vector<Line> out;
  for (const Level& level : levels()) {
    for (const Value& entry : items(level.doc.items)) {
      const std::string kind = text(get(entry, "item")), cls = classOf(kind);
      if (!hovered(cls)) continue;
      const std::string where = level.name + " " + (get(entry, "uid").isString() ? text(get(entry, "uid")) : kind);
      const Value config = Dynamo::m(get(kinds(), kind.c_str()), entry);
      if (cls == "Building" || cls == "Altar") {
        for (const char* job : {"repair", "upgrade", "extinguish", "boost"})
          if (!get(get(kinds(), kind.c_str()), job).isNull()) out.push_back({where, kind, loc(job), loc(kind), config});
        continue;
      }
      const Value hint = get(entry, "hint");
      out.push_back({where, kind, "", loc(hint.isString() ? hint.str() : kind), config});
    }
  }
  return out;
}

// A name a player would say, not the kind's identifier cut into words: "Hole wood", "Hyper fish
// depot", "Repair Grain farm" read as the generator's names for things, and "Goldmine: ...", "Fish"
// or "Repair Quarry" put the bare identifier where the name goes.
TEST(HoverPanel, EveryLineNamesItsItemAsAPlayerWouldSayIt) {
  std::vector<std::string> faults;
  std::set<std::string> seen;
  for (const Line& l : hoverLines()) {
    const std::string shown = (l.verb.empty() ? "" : l.verb + " ") + l.rest;
    if (!seen.insert(l.kind + "|" + shown).second) continue;
    const std::string cutName = cut(l.kind);
    if (l.rest.empty()) {
      faults.push_back(l.where + ": no text");
    } else if (cutName.find(' ') != std::string::npos && (says(shown, cutName) || says(shown, l.kind))) {
      faults.push_back(l.where + ": \"" + shown + "\" names it by its identifier " + l.kind);
    } else if (lower(l.rest.substr(0, l.rest.find(':'))) == cutName) {
      faults.push_back(l.where + ": \"" + shown + "\" names it by its identifier " + l.kind);
    }
  }
  EXPECT_GT(seen.size(), 60u) << "the levels show too few kinds";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

/// The words a player reads as a resource: each counter's own name, and what the counters'
/// pictures show (planks read as wood, the white block as stone, the coin as coins).
std::vector<std::pair<std::string, std::string>> resourceWords() {
  std::vector<std::pair<std::string, std::string>> out;
  rt::forEachItem(game::mapItems::GRules::resources(), [&](const Value& r) { out.emplace_back(loc(r.str()), r.str()); });
  static const std::pair<const char*, const char*> kPictured[] = {
      {"wood", "materials"},  {"timber", "materials"}, {"planks", "materials"}, {"logs", "materials"},
      {"stone", "marble"},    {"coins", "gold"},       {"grain", "food"},       {"wheat", "food"},
      {"glowing crystal", "magicCrystal"}};
  for (const auto& [word, r] : kPictured) out.emplace_back(word, r);
  return out;
}

/// What an item's jobs ask for and give: its own job's, each stage's, a building's or an altar's
/// jobs' and its production.
std::set<std::string> jobResources(const Value& config) {
  std::set<std::string> out;
  auto take = [&out](const Value& job) {
    for (const char* k : {"demands", "emits", "production"}) {
      const Value r = get(job, k);
      if (r.isTree())
        for (const auto& e : r.dict()->entries()) out.insert(e.key.str());
    }
  };
  take(config);
  if (get(config, "stages").isListLike()) rt::forEachItem(get(config, "stages"), take);
  for (const char* job : {"repair", "upgrade", "boost", "extinguish"}) take(get(config, job));
  return out;
}

/// The resources a line says its click asks for or gives that its item's jobs do not, in the words
/// after its colon (before it the line names the item: "a stone bridge" is not a cost in stone).
std::vector<std::string> resourcesNotInItsJob(const std::string& line, const Value& config) {
  const size_t colon = line.find(':');
  if (colon == std::string::npos) return {};
  const std::string does = line.substr(colon + 1);
  const std::set<std::string> jobs = jobResources(config);
  std::vector<std::string> out;
  for (const auto& [word, r] : resourceWords())
    if (says(does, word) && !jobs.count(r)) out.push_back("\"" + word + "\" (" + r + ")");
  return out;
}

// What a line says a click takes or gives is what the item's job takes or gives, in the words a
// player reads on the counters or sees in their pictures: "mend it with stone" over a cost in
// wood sends the player looking for stone the job does not want.
TEST(HoverPanel, WhatALineSaysAClickTakesOrGivesIsWhatItsJobTakesOrGives) {
  struct Case {
    const char* kind;
    const char* line;
    size_t wrong;
  };
  // The check itself: a resource after the colon that the job neither asks for nor gives is
  // found; one it asks for or gives, or a word of the item's name, is not.
  const Case cases[] = {{"holeStone", "Broken paving in the road: mend it with stone", 1},
                        {"holeStone", "Broken paving in the road: mend it", 0},
                        {"pine", "A tall pine: fell it for wood", 0},
                        {"pine", "A tall pine: fell it for gold and marble", 2},
                        {"bridgeStone", "A broken stone bridge: rebuild it", 0},
                        {"bear", "A bear blocks the road: tempt it away with fish", 0},
                        {"goldmine", "A gold mine: dig for gold and marble", 0}};
  for (const Case& c : cases)
    EXPECT_EQ(resourcesNotInItsJob(c.line, get(kinds(), c.kind)).size(), c.wrong) << c.kind << ": \"" << c.line << "\"";

  std::vector<std::string> faults;
  std::set<std::string> seen;
  for (const Line& l : hoverLines()) {
    if (!seen.insert(l.kind + "|" + l.rest).second) continue;
    for (const std::string& r : resourcesNotInItsJob(l.rest, l.config))
      faults.push_back(l.where + ": \"" + l.rest + "\" names " + r + ", which its job neither asks for nor gives");
  }
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// An item a level shows in a picture other than its kind's (a dead tree where the kind is a tall
// pine) has a line of its own: the kind's line tells what the kind's own picture shows.
TEST(HoverPanel, AnItemShownInAPictureOfItsOwnHasALineOfItsOwn) {
  std::vector<std::string> faults;
  int pictured = 0;
  for (const Line& l : hoverLines()) {
    const Value image = get(l.config, "image"), own = get(get(kinds(), l.kind.c_str()), "image");
    if (!image.isString() || (own.isString() && own.str() == image.str())) continue;
    ++pictured;
    if (l.rest == loc(l.kind))
      faults.push_back(l.where + " shows the picture " + image.str() + " under its kind's line \"" + l.rest + "\"");
  }
  EXPECT_GT(pictured, 0) << "no level shows an item in a picture of its own";
  EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// ---- The bonus

/// The first level's hints, in the order they show, each with where its light shines.
struct Hint {
  std::string uid, text;
  double x = 0, y = 0;
  std::string shownBy;  // the source of the wire that shows it
};

std::vector<Hint> hintsOf(const Level& level) {
  std::map<std::string, std::string> wires;
  const Value list = platform::Json::parse("{" + text(get(level.doc.properties, "wirings")) + "}");
  if (list.isTree())
    for (const auto& e : list.dict()->entries()) wires[e.key.str()] = text(e.value);
  std::vector<Hint> out;
  for (const Value& entry : items(level.doc.items)) {
    if (classOf(text(get(entry, "item"))) != "Hint") continue;
    Hint h;
    h.uid = text(get(entry, "uid"));
    h.text = text(get(entry, "text"));
    // A point of the stage, or the uid of an item: its feet.
    Value target = get(entry, "target");
    if (target.isString())
      for (const Value& other : items(level.doc.items))
        if (text(get(other, "uid")) == target.str()) target = get(other, "fPos");
    const std::vector<Value> at = target.isString() ? std::vector<Value>{} : items(target);
    if (at.size() == 2) {
      h.x = at[0].floatValue();
      h.y = at[1].floatValue();
    }
    // The light shines there, moved by the hint's shift.
    const std::vector<Value> shift = items(get(entry, "hShift"));
    if (shift.size() == 2) {
      h.x += shift[0].floatValue();
      h.y += shift[1].floatValue();
    }
    h.shownBy = wires[h.uid + ".show"];
    out.push_back(h);
  }
  return out;
}

/// The entry of the first item of a kind in a level; null when the level has none.
Value firstOf(const Level& level, const std::string& kind) {
  for (const Value& entry : items(level.doc.items))
    if (text(get(entry, "item")) == kind) return entry;
  return {};
}

/// Whether a hint shows an item: its light shines about the item's feet, within a picture's reach
/// (PlacesTest reads the pictures themselves).
bool pointsAt(const Hint& h, const Value& entry) {
  const std::vector<Value> pos = items(get(entry, "fPos"));
  if (pos.size() != 2) return false;
  const double dx = h.x - pos[0].floatValue(), dy = pos[1].floatValue() - h.y;
  return std::fabs(dx) < 25 && dy >= -40 && dy <= 120;
}

// The golden sheep show themselves only while the goddess of love's blessing lasts: before it,
// the player must read, where the game gives words, that her altar leads to them. Her altar's line
// in the hover panel, the first level's hints at the bonus panel and at her altar (shown from the
// start, not only once the blessing came), and the story page the book opens before the first
// level all name the golden sheep.
TEST(TheBonus, WhatAPlayerReadsBeforeTheBlessingLeadsToTheGoldenSheep) {
  std::set<std::string> altarLines;
  for (const Line& l : hoverLines())
    if (l.kind == "altarAphrodite") altarLines.insert(l.verb + " " + l.rest);
  ASSERT_FALSE(altarLines.empty());
  for (const std::string& line : altarLines) EXPECT_TRUE(says(line, "golden sheep")) << "her altar's line: \"" << line << "\"";
  const Level& first = levels().front();
  const Value altar = firstOf(first, "altarAphrodite");
  ASSERT_FALSE(altar.isNull()) << first.name << " has no altar of the goddess of love";
  bool atPanel = false, atAltar = false;
  for (const Hint& h : hintsOf(first)) {
    const std::string words = loc(h.text);
    // Shown from the start: by the level's start, or after another hint that is.
    if (h.shownBy.find("boostStarted") != std::string::npos) continue;
    atPanel |= h.x < 100 && h.y < 150 && says(words, "golden wool") && says(words, "golden sheep");
    atAltar |= pointsAt(h, altar) && says(words, "golden sheep") && (says(words, "goddess of love") || says(words, "her altar"));
  }
  EXPECT_TRUE(atPanel) << first.name << ": no hint at the bonus panel tells that the golden wool comes from golden sheep";
  // The level ends with its last main task, the wool or no: the bonus panel's hint says so.
  bool inTime = false;
  for (const Hint& h : hintsOf(first))
    inTime |= h.x < 100 && h.y < 150 && says(loc(h.text), "golden wool") && says(loc(h.text), "before the last task");
  EXPECT_TRUE(inTime) << first.name << ": no hint at the bonus panel tells that the wool must be in before the last task";
  EXPECT_TRUE(atAltar) << first.name << ": no hint at the altar of love tells that her blessing shows the golden sheep";

  // The book opens before the first level on the page its first binding names.
  const Value story = platform::Json::parseFile(orv::test::contentRoot() + "story/description.json");
  const Value binding = items(get(story, "bindings")).at(0);
  const Value index = get(binding, "index");
  const int page = index.isNumber() ? index.intValue() : get(binding, "progress").intValue();
  std::string told;
  for (const Value& line : items(items(get(story, "content")).at(static_cast<size_t>(page))))
    for (const Value& item : line.isString() ? std::vector<Value>{line} : items(line)) {
      std::string key = text(item);
      if (!key.empty() && key[0] == '=') key = key.substr(1);
      if (key.rfind("story", 0) == 0) told += loc(key) + " ";
    }
  EXPECT_TRUE(says(told, "golden sheep") && says(told, "goddess of love")) << "the first page: " << told;
}

// ---- Screens

// The main menu and the pause menu ask the same exit question: the main menu's "yes" closes the
// game, the pause menu's returns from the level to the map. The one sentence must hold for both,
// so it tells neither place's outcome.
TEST(Screens, TheExitQuestionHoldsWhereverItIsAsked) {
  const std::string question = loc("exitConfirmation");
  ASSERT_FALSE(question.empty());
  struct Place {
    const char* where;
    std::vector<const char*> outcome;  // words that hold there only
  };
  const Place places[] = {{"the main menu", {"close", "closes", "quit", "the game"}},
                          {"the pause menu", {"level", "map", "level picker", "returns"}}};
  for (const Place& p : places)
    for (const char* word : p.outcome)
      EXPECT_FALSE(says(question, word)) << "\"" << question << "\" tells what only " << p.where << " does: " << word;
}

// ---- Results

// Each result's sentence says what earned it, checked against the level's own scoring in every
// mode: every way of ending a level (its main tasks done or not, within the bonus time or after
// it, the golden wool gathered or not) is scored by the game, and the sentence the results dialog
// shows for that score names each cause that holds for every ending with that score, and none
// that fails for one of them. So the wool, not the time, is what three stars name beyond two.
TEST(Results, EachResultSaysWhatEarnedItInEveryMode) {
  orv::test::Headless program(Program::Headless{.packages = {&game::registerPackage}});
  for (const char* player : {"gameSounds", "menuSounds", "music"})
    Context::define(rt::Sym(player), Value(Entity::create(rt::record({{"strict", false}}))));
  Context::define(ORV_SYM("frames"), orv::test::oneFrameSource());
  auto profile = Entity::create(rt::record({{"strict", false}}));
  std::optional<int> result;
  profile->on(ORV_SYM("applyLevelResults"), Value(rt::fn([&result](Value r) { result = static_cast<int>(rt::numericValue(r)); })));
  Context::define(ORV_SYM("currentProfile"), Value(profile));
  auto level = Entity::create<game::Level>(Value());
  auto values = Entity::create(rt::record({{"strict", false}, {"bonusTimeExpired", false}}));
  level->level = values;

  // The sub-header of each result, as the results dialog picks it.
  const char* const kSentence[] = {"winZeroStars", "winOneStar", "winTwoStars", "winThreeStars", "winFourStars"};
  struct Cause {
    const char* name;
    const char* words;
  };
  const Cause kCauses[] = {{"the tasks done", "done"}, {"the bonus time", "bonus time"}, {"the golden wool", "wool"}, {"expert mode", "expert"}};
  // Every ending each result was given for, with the causes that held in it.
  struct Ending {
    std::string how;
    bool holds[4];
  };
  std::map<int, std::vector<Ending>> endings;
  for (const char* mode : {"noTimeLimitMode", "normalMode", "expertMode"}) {
    const bool timed = std::string(mode) != "noTimeLimitMode";
    for (bool done : {false, true})
      // Without a time limit no bonus time runs out.
      for (bool late : timed ? std::vector<bool>{false, true} : std::vector<bool>{false})
        for (bool wool : {false, true}) {
          Context::define(ORV_SYM("gameplayMode"), Value(mode));
          level->mainTasksToDo = done ? 0 : 1;
          level->bonusTasksToDo = wool ? 0 : 1;
          values->call(ORV_SYM("bonusTimeExpired"), Value(late));
          result.reset();
          level->call(ORV_SYM("levelComplete"), Value());
          ASSERT_TRUE(result.has_value()) << mode;
          endings[*result].push_back({std::string(mode) + (done ? " done" : " unfinished") + (late ? " late" : "") + (wool ? " with the wool" : ""),
                                      {done, done && timed && !late, wool, std::string(mode) == "expertMode"}});
        }
  }
  ASSERT_EQ(endings.size(), 5u) << "every result from 0 to 4 is reached";
  for (const auto& [score, ways] : endings) {
    std::vector<std::string> hows;
    for (const Ending& e : ways) hows.push_back(e.how);
    SCOPED_TRACE("result " + std::to_string(score) + " after " + ::testing::PrintToString(hows));
    const std::string sentence = loc(kSentence[score]);
    ASSERT_FALSE(sentence.empty());
    for (int c = 0; c < 4; ++c) {
      const bool always = std::all_of(ways.begin(), ways.end(), [c](const Ending& e) { return e.holds[c]; });
      if (always) {
        EXPECT_TRUE(says(sentence, kCauses[c].words)) << "\"" << sentence << "\" does not name " << kCauses[c].name;
      } else {
        EXPECT_FALSE(says(sentence, kCauses[c].words)) << "\"" << sentence << "\" claims " << kCauses[c].name;
      }
    }
  }
  level->drop();
}

// ---- The tutorial

/// The kinds a level teaches: those the player sees and clicks. A muted one takes no click, the
/// beacon is never seen, the golden sheep are taught when the blessing shows them.
bool taught(const std::string& kind) {
  const Value k = get(kinds(), kind.c_str());
  const std::string cls = classOf(kind);
  return hovered(cls) && cls != "Beacon" && kind != "goldenSheep" && !(get(k, "mute").isBool() && get(k, "mute").boolValue());
}

// A new player learns what to click from the hints: the first level shows, one after another from
// its start, what blocks its road, its task panel, the bonus panel and the altar whose blessing
// shows the golden sheep, each saying what a click does; every later level shows the kinds it is
// the first to bring. Every hint is shown by the level (from its start, after another hint, or at
// the blessing), never left waiting for nothing.
TEST(Tutorial, TheLevelsShowANewPlayerWhatToClick) {
  std::set<std::string> known;
  for (const Level& level : levels()) {
    SCOPED_TRACE(level.name);
    const std::vector<Hint> hints = hintsOf(level);
    std::set<std::string> uids;
    for (const Hint& h : hints) uids.insert(h.uid);
    for (const Hint& h : hints) {
      EXPECT_FALSE(loc(h.text).empty()) << h.uid << " shows no text";
      EXPECT_NE(h.text, "hint") << h.uid << " shows the default text";
      const std::string source = h.shownBy.substr(0, h.shownBy.find('.'));
      const bool shown = h.shownBy == "started" || (uids.count(source) && h.shownBy == source + ".hide") ||
                         (h.shownBy == source + ".boostStarted" && text(get(firstOf(level, "altarAphrodite"), "uid")) == source);
      EXPECT_TRUE(shown) << h.uid << " is shown by \"" << h.shownBy << "\"";
    }
    for (const Value& entry : items(level.doc.items)) {
      const std::string kind = text(get(entry, "item"));
      if (!taught(kind) || !known.insert(kind).second) continue;
      const bool pointed = std::any_of(hints.begin(), hints.end(), [&](const Hint& h) { return pointsAt(h, firstOf(level, kind)); });
      EXPECT_TRUE(pointed) << "no hint points at the " << kind << " it is the first to bring";
    }
  }
  const Level& first = levels().front();
  const std::vector<Hint> hints = hintsOf(first);
  ASSERT_FALSE(hints.empty()) << first.name << " shows no hint";
  EXPECT_EQ(hints.front().shownBy, "started") << "the first hint comes with the level's start";
  bool gate = false, task = false, bonus = false;
  for (const Hint& h : hints) {
    for (const Value& entry : items(first.doc.items))
      gate |= !get(entry, "owned").isNull() && pointsAt(h, entry) && says(loc(h.text), "click");
    task |= h.x > 924 && h.y < 150 && says(loc(h.text), "task");
    bonus |= h.x < 100 && h.y < 150;
  }
  EXPECT_TRUE(gate) << "no hint shows what to click on the road";
  EXPECT_TRUE(task) << "no hint shows the task panel";
  EXPECT_TRUE(bonus) << "no hint shows the bonus panel";
  bool sheep = false;
  for (const Hint& h : hints) sheep |= h.shownBy.find(".boostStarted") != std::string::npos && says(loc(h.text), "click");
  EXPECT_TRUE(sheep) << "no hint tells to click the golden sheep when the blessing shows them";
}

}  // namespace
}  // namespace orv
