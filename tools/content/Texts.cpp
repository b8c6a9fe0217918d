#include "Texts.h"

#include <algorithm>

#include "Fonts.h"
#include "JsonWriter.h"
#include "Levels.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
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

/// A one-line hover hint for an item kind, made from what its jobs do.
std::string kindHint(const std::string& kind, const Value& r) {
  const rt::Dict* d = r.dict();
  const std::string cls = d->get("instantiate").isString() ? d->get("instantiate").str() : "";
  const std::string name = words(kind);
  const std::string emits = resourceList(d->get("emits"));
  // A building's or an altar's hint is its next job's text and then this name ("Boost Grain farm").
  if (cls == "Altar") {
    // Named as their blessings are.
    if (kind == "altarZeus") return "Altar of the sky god";
    if (kind == "altarHermes") return "Altar of the messenger";
    if (kind == "altarAphrodite") return "Altar of the goddess of love";
  }
  if (cls == "Building" || cls == "Altar") return name;
  if (cls == "Bridge") return name + ": rebuild it to open the way";
  if (cls == "Bonfire") return name + ": put out the fire";
  if (cls == "Camp") return "The heroes' camp";
  if (cls == "BigItem") return name + ": build it stage by stage";
  if (cls == "GoldenSheep") return "The golden sheep: catch it for its wool";
  if (cls == "Merchant") return name + ": trade with them";
  if (cls == "Beacon") return "Call the heroes here";
  if (cls == "Guard" || cls == "RCBlockage") return name + " blocks the way" + (emits.empty() ? "" : "; it leaves " + emits);
  if (!emits.empty()) return name + ": collect " + emits;
  if (cls == "Blockage") return name + ": clear it away";
  return name;
}

const std::pair<const char*, const char*> kScreenTexts[] = {
    {"hello", "Welcome"},
    {"ok", "OK"},
    {"cancel", "Cancel"},
    {"apply", "Apply"},
    // The main menu asks it before the game closes and the pause menu before the level ends.
    {"exitConfirmation", "Leave? A level returns to the map; the main menu closes the game."},
    {"restartConfirmation", "Start this level again from the beginning?"},
    {"deleteConfirmation", "Delete player"},
    {"areYouSure", "Are you sure?"},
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
    {"winOneStar", "All tasks done. Can you be quicker?"},
    {"winTwoStars", "Done in time. A fine result!"},
    {"winThreeStars", "Done within the bonus time. Splendid!"},
    {"winFourStars", "A perfect run: every star is yours!"},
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

/// The story: the heroes' voyage from the coast to the underworld. Each entry is a page: its
/// pictures (from the story picture set) and its text.
struct Page {
  std::vector<const char*> pictures;
  const char* text;
};

const Page kStory[] = {
    {{"/levels/intro.jpg"}, "A storm broke the harbour of the coast town. Dirivo and Deradi set out to rebuild it before the season turns."},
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
  for (const auto& [k, v] : kScreenTexts) out.emplace_back(k, v);
  const Value resources = game::mapItems::GRules::resources();
  for (const Value& r : resources.array()->items()) out.emplace_back(r.str(), words(r.str()));
  const Value kinds = game::mapItems::GRules::get();
  for (const auto& e : kinds.dict()->entries()) {
    const std::string kind = e.key.str();
    if (std::any_of(out.begin(), out.end(), [&](const auto& p) { return p.first == kind; })) continue;
    out.emplace_back(kind, kindHint(kind, e.value));
  }
  for (const auto& [k, v] : Levels::taskTexts()) out.emplace_back(k, v);
  for (size_t i = 0; i < std::size(kStory); ++i) out.emplace_back(storyKey(i), kStory[i].text);
  out.emplace_back("storyEnd", "To be continued...");
  return out;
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
