#include "Texts.h"

#include <algorithm>

#include "Fonts.h"
#include "JsonWriter.h"
#include "Levels.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "game/mapItems/GRules.h"

namespace orv::tools::content {

namespace {

using rt::Value;

/// "persianPinkPalace" gives "Persian pink palace".
std::string words(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    char c = name[i];
    if (c >= 'A' && c <= 'Z' && i > 0) {
      out += ' ';
      c = static_cast<char>(c - 'A' + 'a');
    } else if (c >= '0' && c <= '9' && i > 0 && !(name[i - 1] >= '0' && name[i - 1] <= '9')) {
      out += ' ';
    }
    out += i == 0 && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  }
  return out;
}

std::string resourceList(const Value& record) {
  const rt::Dict* d = record.dict();
  if (!d || d->empty()) return {};
  std::string out;
  for (size_t i = 0; i < d->entries().size(); ++i) {
    const auto& e = d->entries()[i];
    if (i > 0) out += i + 1 == d->entries().size() ? " and " : ", ";
    out += words(e.key.str());
    out[out.size() - e.key.str().size()] = static_cast<char>(std::tolower(out[out.size() - e.key.str().size()]));
  }
  return out;
}

/// What a player calls each kind the hover panel shows, and what its hover line says. A building's
/// or an altar's line follows the verb of its next job ("Repair" + " " + "the wheat farm"), so it
/// starts in lower case. A kind whose key is also a resource's name (the counters show that name)
/// keeps the resource's name under its key; its line goes under `entryHint` and its level entries
/// name it as their "hint".
struct Naming {
  const char* kind;
  /// The kind as a sentence names it, with its article.
  const char* name;
  const char* line;
};

const Naming kNamings[] = {
    {"camp", "the heroes' camp", "The heroes' camp"},
    {"altar", "the old altar", "the old altar"},
    {"altarZeus", "the sky god's altar", "the sky god's altar: his blessing stops the timer"},
    {"altarHermes", "the messenger's altar", "the messenger's altar: his blessing speeds up the heroes"},
    {"altarAphrodite", "the altar of love", "the altar of love: her blessing shows the golden sheep"},
    {"building", "the old workshop", "the old workshop"},
    {"grainFarm", "the wheat farm", "the wheat farm"},
    {"dateGarden", "the palm grove", "the palm grove"},
    {"oliveGarden", "the olive grove", "the olive grove"},
    {"sheepFarm", "the shepherd's farm", "the shepherd's farm"},
    {"logger", "the woodcutter's hut", "the woodcutter's hut"},
    {"quarry", "the quarry", "the quarry"},
    {"bridge", "a broken bridge", "A broken bridge: rebuild it to open the road"},
    {"bridgeWood", "a broken wooden bridge", "A broken wooden bridge: rebuild it to open the road"},
    {"bridgeStone", "a broken stone bridge", "A broken stone bridge: rebuild it to open the road"},
    {"fire", "a blaze", "A blaze on the road: pray for rain to put it out"},
    {"gold", "gold coins", "Gold coins: pick them up"},
    {"fish", "fresh fish", "Fresh fish: pick it up"},
    {"meat", "a leg of smoked meat", "A leg of smoked meat: pick it up"},
    {"mana", "a mana crystal", "A mana crystal: pray at it for mana"},
    {"hole", "a hole in the road", "A hole in the road: fill it in"},
    {"holeWood", "broken planks", "Broken planks in the road: lay new ones"},
    {"holeStone", "broken paving", "Broken paving in the road: mend it"},
    {"pile", "a pile of logs", "A pile of logs: clear it away for wood"},
    {"bigStone", "a boulder", "A boulder: break it up for building materials"},
    {"goldmine", "a gold mine", "A gold mine: dig for gold and marble"},
    {"oremine", "an ore mine", "An ore mine: dig for orichalcum"},
    {"magicCrystal", "a glowing crystal", "A glowing crystal: cut it for orichalcum"},
    {"merchant", "a trader", "A trader: trade with him"},
    {"persianMerchant", "a Persian trader", "A Persian trader: trade with him"},
    {"persianFisherman", "a fisherman", "A fisherman: trade for his catch"},
    {"greekMerchant", "a Greek trader", "A Greek trader: trade with him"},
    {"hyperMerchant", "a northern trader", "A northern trader: trade with him"},
    {"caveMerchant", "a cave trader", "A cave trader: trade with him"},
    {"hyperFishingPlace", "a fishing spot", "A fishing spot: Deradi fishes here"},
    {"orichalcumVein", "a seam of orichalcum", "A seam of orichalcum: dig it out"},
    {"goldVein", "a seam of gold", "A seam of gold: dig it out"},
    {"guard", "a guard", "A guard blocks the road: send a hero to him"},
    {"persianWarrior", "a Persian swordsman", "A Persian swordsman blocks the road: win him over with gold"},
    {"elephant", "an elephant", "An elephant blocks the road: calm it with food"},
    {"centaur", "a centaur", "A centaur blocks the road: charm him with orichalcum"},
    {"hydra", "a hydra", "A hydra blocks the road: strike it with lightning"},
    {"cyclops", "a cyclops", "A cyclops blocks the road: win him over with meat"},
    {"lion", "a lion", "A lion blocks the road: strike it with lightning"},
    {"dog", "a guard dog", "A guard dog blocks the road: tempt it away with meat"},
    {"greekWarrior", "a hoplite", "A hoplite blocks the road: win him over with gold"},
    {"bear", "a bear", "A bear blocks the road: tempt it away with fish"},
    {"elk", "an elk", "An elk blocks the road: tempt it away with herbs"},
    {"wolf", "a hungry wolf", "A hungry wolf blocks the road: tempt it away with meat"},
    {"troll", "a troll", "A troll blocks the road: pay him in gold"},
    {"soul", "a lost soul", "A lost soul blocks the road: pray it to rest"},
    {"minotaur", "a minotaur", "A minotaur blocks the road: strike it with lightning"},
    {"caveGuard", "a cave sentry", "A cave sentry blocks the way: pay him in gold"},
    {"crabe", "a giant crab", "A giant crab blocks the road: tempt it away with meat"},
    {"octopus", "a giant octopus", "A giant octopus blocks the way: tempt it away with fish"},
    {"rcBlockage", "a barrier", "A barrier blocks the road"},
    {"greekProtester", "angry townsfolk", "Angry townsfolk block the road: win them over"},
    {"firewall", "a wall of fire", "A wall of fire blocks the road"},
    {"bigItem", "a great work", "A great work: raise it stage by stage"},
    {"zeus", "the sky god's statue", "The sky god's statue: raise it stage by stage"},
    {"poseidon", "the sea god's statue", "The sea god's statue: raise it stage by stage"},
    {"thor", "the thunder god's statue", "The thunder god's statue: raise it stage by stage"},
    {"angryZeus", "the angry sky god's statue", "The angry sky god's statue: raise it stage by stage"},
    {"dionysus", "the wine god's temple", "The wine god's temple: raise it"},
    {"aphrodite", "the statue of love", "The statue of the goddess of love: raise it stage by stage"},
    {"hermes", "the messenger's statue", "The messenger's statue: raise it stage by stage"},
    {"persianPinkPalace", "the rose palace", "The rose palace: build it"},
    {"persianOrnamentedBuilding", "the painted palace", "The painted palace: build it"},
    {"persianArc1", "the palace gate", "The palace gate: build it"},
    {"mechHands", "the bronze hands", "The bronze hands: forge them stage by stage"},
    {"persianHouse", "a mud-brick house", "A mud-brick house: build it"},
    {"greekHouse", "a townhouse", "A townhouse: build it"},
    {"hyperHouse", "a timber longhouse", "A timber longhouse: build it"},
    {"hyperRushmore", "the carved cliff", "The carved cliff: cut the faces into it"},
    {"granary", "the granary", "The granary: build it, then fill it with food"},
    {"dateDepot", "the date store", "The date store: build it, then fill it with dates"},
    {"oilDepot", "the oil store", "The oil store: build it, then fill it with oil"},
    {"hyperMeatDepot", "the meat store", "The meat store: build it, then fill it with meat"},
    {"hyperFishDepot", "the fish store", "The fish store: build it, then fill it with fish"},
    {"datePalm", "a palm seedling", "A palm seedling: help it grow"},
    {"goldenPalm", "a golden seedling", "A golden seedling: help it grow"},
    {"pine", "a tall pine", "A tall pine: fell it for wood"},
    {"herbs", "healing herbs", "Healing herbs: gather them with a prayer"},
    {"prophecyStone", "the stone of prophecy", "The stone of prophecy: wake it with a glowing crystal"},
    {"entrance", "the sealed gate", "The sealed gate: open it stage by stage"},
    {"goldenSheep", "a sheep of golden wool", "A sheep of golden wool: catch it for the bonus"},
    {"beacon", "a beacon", "Call the heroes here"},
};

/// The pictures a level shows a kind in that its own line does not fit, with their own lines.
const std::pair<const char*, const char*> kImageLines[] = {
    {"cedar", "A tall cedar: fell it for wood"},
    {"pineSnow", "A snowy pine: fell it for wood"},
    {"pineAsh", "A dead tree: fell it for wood"},
};

const Naming* namingOf(const std::string& kind) {
  for (const Naming& n : kNamings)
    if (kind == n.kind) return &n;
  return nullptr;
}

/// The classes whose items the player hovers and clicks: each of their kinds needs a name.
bool workable(const std::string& cls) {
  static const char* const kClasses[] = {"Altar",      "Building", "Bridge",   "Bonfire", "Blockage", "Guard",
                                         "RCBlockage", "Merchant", "BigItem", "GoldenSheep", "Beacon"};
  return std::any_of(std::begin(kClasses), std::end(kClasses), [&](const char* c) { return cls == c; });
}

std::string capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

/// What a new player is told the first time a level brings a kind, in a hint pointing at it: what
/// it is and what a click on it does, by what its class does. Kept to five rows of the bubble.
std::string teaching(const std::string& kind, const Value& r) {
  const rt::Dict* d = r.dict();
  const std::string cls = d->get("instantiate").isString() ? d->get("instantiate").str() : "";
  const std::string name = capitalized(namingOf(kind)->name);
  const std::string emits = resourceList(d->get("emits"));
  // The kinds of the first level, told as its road needs them.
  if (kind == "pile") return "A pile of logs blocks the road. Click it: a hero clears the way and carries the wood home.";
  if (kind == "mana") return name + ": click it, and Zevuz prays there for mana.";
  // The bonus's farm and altar stand from the start in every level.
  if (kind == "grainFarm") return "The wheat farm works already. A click boosts it: food at once, for mana.";
  if (kind == "altarAphrodite") return "The goddess of love's blessing shows the golden sheep. Click her altar for it.";
  if (cls == "Altar") return name + ": click to restore it. Then a click asks for its blessing.";
  if (cls == "Building") return name + ": click to repair it, and it yields goods over and over.";
  if (cls == "Bridge") return name + ": click to rebuild it, and the road goes on across the water.";
  if (cls == "Bonfire") return name + ": click it, and Zevuz prays for rain to put it out.";
  if (cls == "Guard" || cls == "RCBlockage") return name + ": click it to clear the road. The panel shows what that costs.";
  if (cls == "Merchant") return name + ": each click sends a hero to trade for goods.";
  if (cls == "BigItem") return name + ": a click for each stage of the work. The panel shows its cost.";
  if (!emits.empty()) return name + ": a click sends a hero to bring home " + emits + ".";
  return name + ": a click sends a hero to mend the road.";
}

/// The hover line of an item kind.
std::string kindHint(const std::string& kind, const Value& r) {
  const rt::Dict* d = r.dict();
  const std::string cls = d->get("instantiate").isString() ? d->get("instantiate").str() : "";
  if (const Naming* n = namingOf(kind)) return n->line;
  // A kind nobody hovers (scenery, scenes, hints) is never shown; a workable one must have a name.
  if (workable(cls)) throw rt::Error("texts: the kind \"" + kind + "\" has no name a player would say");
  return words(kind);
}

const std::pair<const char*, const char*> kScreenTexts[] = {
    {"hello", "Welcome"},
    {"ok", "OK"},
    {"cancel", "Cancel"},
    {"apply", "Apply"},
    // The main menu asks it before the game closes and the pause menu before the level ends: one
    // question that holds for both.
    {"exitConfirmation", "Do you want to leave now?"},
    {"restartConfirmation", "Start this level again from the beginning?"},
    {"deleteConfirmation", "Delete player"},
    {"areYouSure", "Are you sure?"},
    // Told once when the player's folder takes no save; "{folder}" stands for the folder's path.
    {"cannotSaveTitle", "Progress not saved"},
    {"cannotSave", "Your progress cannot be saved\nin the game's folder\n{folder}\nPlay on: what you win is saved "
                   "once the folder can be written again, and lost if you quit before."},
    {"clickToStart", "Click to start"},
    {"clickToContinue", "Click to continue"},
    {"menu", "Menu"},
    {"book", "Story"},
    {"shortage", "Not enough resources!"},
    {"noPath", "Nobody can get there!"},
    {"altarZeusEffect", "The sky god's blessing: the timer stands still"},
    {"altarAphroditeEffect", "The goddess of love's blessing: the golden sheep shows itself"},
    {"altarHermesEffect", "The messenger's blessing: the heroes move faster"},
    {"continue", "Continue"},
    {"restart", "Restart"},
    {"options", "Options"},
    {"exit", "Exit"},
    {"congrats", "Well done!"},
    {"tryAgain", "Try again"},
    {"winZeroStars", "The tasks are not finished yet."},
    // Each result says what earned it: the tasks done; then within the bonus time; then with the
    // golden wool; then all of it in expert mode. Relaxed mode ends every won level with one star.
    {"winOneStar", "Every task is done!"},
    {"winTwoStars", "Done within the bonus time!"},
    {"winThreeStars", "Done in bonus time, with the wool!"},
    {"winFourStars", "Expert: done in bonus time, with wool!"},
    {"levelCompletedInTime", "Level completed"},
    {"levelCompletedInBonusTime", "Completed within the bonus time"},
    {"goldenWoolHarvested", "Golden wool gathered"},
    {"levelCompletedInExpertMode", "Completed in expert mode"},
    {"new", "New player"},
    {"choosePlayer", "Choose a player"},
    {"player", "Player"},
    {"userAlreadyExists", "That name is already taken"},
    {"pickAName", "Enter your name"},
    {"difficulty", "Difficulty"},
    {"noTimeLimitMode", "Relaxed, no time limit"},
    {"normalMode", "Normal"},
    {"expertMode", "Expert"},
    {"sound", "Sound"},
    {"music", "Music"},
    {"fullScreen", "Full screen"},
    {"play", "Play"},
    {"scores", "High scores"},
    {"back", "Back"},
    {"next", "Next"},
    {"hint", "Click an item to send a hero to it."},
    // Task messages default to the task's own key; the jobs of buildings and altars lead their hint.
    {"repair", "Repair"},
    {"boost", "Boost"},
    {"upgrade", "Upgrade"},
    {"extinguish", "Put out the fire at"},
    {"driveAway", "Drive away"},
    {"collect", "Collect"},
    {"build", "Build"},
    {"goldenWool", "Golden wool"},
};

/// The first level's hints beyond its kinds: the task panel, the bonus panel, and the golden sheep
/// once the goddess's blessing shows them.
const std::pair<const char*, const char*> kTutorial[] = {
    {"teachTask", "Your task: click this panel to read it. It counts what is done."},
    {"teachBonus", "Golden sheep give golden wool for a third star. Gather it before the last task ends the level."},
    {"teachSheep", "The golden sheep are out! Click them before the blessing ends."},
};

/// The story: the heroes' voyage from the coast to the underworld. Each entry is a page: its
/// pictures (from the story picture set) and its text.
struct Page {
  std::vector<const char*> pictures;
  const char* text;
};

const Page kStory[] = {
    {{"/levels/intro.jpg"}, "A storm broke the harbour of the coast town. Dirivo and Deradi set out to rebuild it before the season turns. "
                            "Old sailors told them one more thing: pray at the altar of the goddess of love, and her golden sheep "
                            "come out to graze. Their wool is worth a star."},
    {{"/levels/intro2.jpg"}, "The fishermen came home to empty nets and broken roads. Every plank counts."},
    {{"/heroesFight.jpg"}, "Guards of a greedy lord held the bridges. The heroes had to fight their way across, and the guards fled."},
    {{"/levels/kraken.jpg", "/ZevuzSaved.jpg"}, "A kraken rose against the ships. The heroes drove it off and saved Zevuz, a priestess of the old altars, who joined the crew."},
    {{"/Atlantis.jpg"}, "Beyond the reef lay Atlantis, the drowned city, its towers shining under the waves."},
    {{"/levels/poseidon.jpg", "/PoseidonPalace.jpg"}, "Poseidon, the sea lord, needed builders for his palace. In return he promised calm water for the voyage."},
    {{"/Sirens.jpg", "/Syracuse.jpg"}, "The sirens sang over the water near Syracuse, the great harbour city. Vadez tied the oars and kept the crew awake."},
    {{"/levels/headquarters.jpg"}, "The city's council met in a ruined hall. Stone by stone, the hall rose again."},
    {{"/ZevuzFakeSpirit.jpg", "/levels/velmorin.jpg"}, "At Velmorin a false spirit spoke through the altar smoke. Zevuz saw through it."},
    {{"/SirensTrapped.jpg"}, "The sirens were trapped in their own echo, and the straits were free."},
    {{"/Persepolis.jpg", "/KasvarBalcony.jpg"}, "In Persepolis, the desert capital, Prince Kasvar spoke from his balcony: he needed gardens, not armies."},
    {{"/levels/persian.jpg"}, "Date palms and olive groves grew in the Persian gardens where sand had been."},
    {{"/hyper.jpg", "/levels/hyper.jpg"}, "Far to the north, past the wind's edge, lay a land of waterfalls and giants."},
    {{"/dragon.jpg", "/levels/dragon.jpg"}, "A dragon guarded the mountain pass, older than any road."},
    {{"/levels/dragonCave.jpg", "/dragonNest.jpg"}, "In the dragon's cave they found not gold but a nest of eggs, and understood its anger."},
    {{"/levels/raft.jpg", "/hyperDirivo.jpg"}, "Dirivo the builder made a raft of pine and rope, and the river carried them on."},
    {{"/dragonFight.jpg"}, "There was no fight in the end: the dragon made peace with the heroes and let them pass, for the nest was safe."},
    {{"/levels/charon.jpg", "/Charon.jpg"}, "At the edge of the world Charon, the silent ferryman, waited for his payment."},
    {{"/levels/cerberus.jpg", "/approachingHades.jpg"}, "Cerberus, the three-headed hound, watched the gate of Hades."},
    {{"/throneHades.jpg", "/levels/meltingPot.jpg"}, "From his throne, Hades asked them to mend his halls before the rising lava reached them."},
    {{"/grandFinale.jpg"}, "The halls stood firm, the fires settled, and the heroes sailed home again under a clear sky."},
};

std::string storyKey(size_t page) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "story%02zu", page + 1);
  return buf;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> Texts::localisation() {
  std::vector<std::pair<std::string, std::string>> out;
  auto has = [&out](const std::string& key) {
    return std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == key; });
  };
  for (const auto& [k, v] : kScreenTexts) out.emplace_back(k, v);
  const Value resources = game::mapItems::GRules::resources();
  for (const Value& r : resources.array()->items()) out.emplace_back(r.str(), words(r.str()));
  const Value kinds = game::mapItems::GRules::get();
  for (const auto& e : kinds.dict()->entries()) {
    const std::string kind = e.key.str();
    const std::string line = kindHint(kind, e.value);
    // A key that is a resource's name keeps it; the kind's line goes under a key of its own. The
    // kind "hint" shares its key with the screens' default hint text and is never hovered.
    if (!has(kind)) {
      out.emplace_back(kind, line);
    } else if (!entryHint(kind).empty()) {
      out.emplace_back(entryHint(kind), line);
    }
  }
  for (const auto& e : kinds.dict()->entries())
    if (teaches(e.key.str())) out.emplace_back(teachingKey(e.key.str()), teaching(e.key.str(), e.value));
  for (const auto& [image, line] : kImageLines) out.emplace_back(imageHint(image), line);
  for (const auto& [k, v] : kTutorial) out.emplace_back(k, v);
  for (const auto& [k, v] : Levels::taskTexts()) out.emplace_back(k, v);
  for (size_t i = 0; i < std::size(kStory); ++i) out.emplace_back(storyKey(i), kStory[i].text);
  out.emplace_back("storyEnd", "To be continued...");
  return out;
}

std::string Texts::entryHint(const std::string& kind) {
  const Value resources = game::mapItems::GRules::resources();
  const bool shared = std::any_of(resources.array()->items().begin(), resources.array()->items().end(),
                                  [&](const Value& r) { return r.str() == kind; });
  return shared ? "hover" + capitalized(kind) : std::string();
}

std::string Texts::imageHint(const std::string& image) {
  const bool own = std::any_of(std::begin(kImageLines), std::end(kImageLines), [&](const auto& l) { return image == l.first; });
  return own ? "hover" + capitalized(image) : std::string();
}

std::string Texts::teachingKey(const std::string& kind) { return "teach" + capitalized(kind); }

bool Texts::teaches(const std::string& kind) {
  static const Value kinds = game::mapItems::GRules::get();
  const Value record = kinds.dict()->get(rt::Sym(kind));
  const rt::Dict* d = record.dict();
  if (!d || kind == "goldenSheep") return false;
  const Value cls = d->get("instantiate");
  // A muted item takes no clicks, and the beacon is never seen.
  if (!cls.isString() || !workable(cls.str()) || cls.str() == "Beacon") return false;
  return !(d->get("mute").isBool() && d->get("mute").boolValue());
}

std::vector<std::vector<std::vector<std::string>>> Texts::storyPages() {
  std::vector<std::vector<std::vector<std::string>>> pages;
  for (size_t i = 0; i < std::size(kStory); ++i) {
    const Page& p = kStory[i];
    std::vector<std::vector<std::string>> lines;
    if (p.pictures.size() == 1) {
      // A picture beside its text: the text wraps in what the picture leaves of the row.
      lines.push_back({p.pictures[0], storyKey(i)});
    } else {
      std::vector<std::string> row;
      for (const char* pic : p.pictures) row.emplace_back(pic);
      lines.push_back(row);
      lines.push_back({"=" + storyKey(i)});
    }
    if (i == 0) lines.push_back({"*"});
    pages.push_back(lines);
  }
  pages.push_back({{"=storyEnd"}});
  return pages;
}

void Texts::write(Output& out) {
  JsonWriter loc(true);
  loc.beginObject();
  for (const auto& [k, v] : localisation()) loc.key(k).value(v);
  loc.key("testMode").value(false);
  loc.key("codePage").value(Fonts::kCodePage);
  // A few names to beat, one of them Cyrillic so the code page is exercised from the first start.
  // A score is the stars a player holds, one to four a level, so every one of them can be beaten.
  loc.key("scoreTable").beginObject();
  loc.key("Aster").value(120).key("Brina").value(95).key("Corvin").value(70);
  loc.key("Мирон").value(45).key("Dalia").value(20);
  loc.endObject();
  loc.endObject();
  out.write("localization.json", loc.text() + "\n");

  const auto pages = storyPages();
  JsonWriter story(true);
  story.beginObject().key("content").beginArray();
  for (const auto& page : pages) {
    story.beginArray();
    for (const auto& line : page) {
      if (line.size() == 1) {
        story.value(line[0]);
      } else {
        story.beginArray();
        for (const auto& item : line) story.value(item);
        story.endArray();
      }
    }
    story.endArray();
  }
  story.endArray();
  // One binding per next playable level, 0 to 40: the readable pages grow with the levels won,
  // and the book opens on the newest page. Only the first binding stays on page 0: the book takes
  // page 0 for something new every time.
  story.key("bindings").beginArray();
  const int last = static_cast<int>(pages.size()) - 1;
  for (int level = 0; level <= 40; ++level) {
    const int progress = level == 0 ? 0 : 1 + (level - 1) * (last - 1) / 39;
    story.beginObject().key("progress").value(progress).endObject();
  }
  story.endArray();
  story.endObject();
  out.write("story/description.json", story.text() + "\n");
}

}  // namespace orv::tools::content
