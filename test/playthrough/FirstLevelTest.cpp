// The first level played by a new player who does only what its hints say. Each hint is read and
// clicked away; then the player clicks where its light shone (the item it shows) and the other
// items of the kind it taught, blesses the altar of love once the blessing can be paid, gathers the
// golden sheep that one blessing shows, as the sheep's hint says, and repairs the task's altar only
// once the wool is in, as the bonus panel's hint says, or once the sheep are gone again. A light
// that falls beside what its hint shows, or a blessing that shows fewer sheep than the wool the
// bonus asks for, leaves this player short of three stars.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/Dynamo.h"
#include "game/level/LevelDocument.h"
#include "game/mapItems/Hint.h"
#include "playthrough/Playthrough.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "support/BuildFolder.h"

namespace orv::game::playthrough::test {
namespace {

using rt::Point;
using rt::Value;

/// What the first level's own hints name: its task's altar, the altar whose blessing shows the
/// golden sheep, and the sheep.
constexpr const char* kTaskKind = "altarHermes";
constexpr const char* kBlessingKind = "altarAphrodite";
constexpr const char* kSheepKind = "goldenSheep";

Value field(const Value& v, const char* key) { return Dynamo::get(v, rt::Sym(key)); }
std::string text(const Value& v) { return v.isString() ? v.str() : std::string(); }
std::string stateOf(const std::string& uid) { return text(Playthrough::item(uid).lookup(ORV_SYM("state"))); }

/// A click the player means to make: on an item, where its hint's light shone, or anywhere on its
/// picture for the other items of a kind a hint taught.
struct Intent {
  std::string uid;
  std::optional<Point> at;
};

class HintFollower {
 public:
  explicit HintFollower(const LevelDocument& doc) : doc_(doc) {}

  /// Reads every hint that comes within a second of the one before, noting what each shows.
  void readHints(Playthrough& game) {
    while (game.waitUntil(&Playthrough::hintShown, 60)) {
      game.seconds(0.6);
      mapItems::Hint* hint = Playthrough::showingHint();
      ASSERT_NE(hint, nullptr) << "the overlay shows without a hint over it";
      note(text(hint->lookup(ORV_SYM("uid"))));
      ASSERT_TRUE(game.readHint());
    }
  }

  /// One look at the map: each noted click whose item stands ready, in the order the hints taught
  /// them; the blessing once, the sheep it shows, and the task's altar last. A click an item does
  /// not take (its cost not yet paid) is tried again at the next look.
  void act(Playthrough& game) {
    for (auto it = todo_.begin(); it != todo_.end();) {
      it = tryClick(game, *it) ? todo_.erase(it) : it + 1;
    }
    if (!blessed_ && blessing_) blessed_ = tryClick(game, *blessing_);
    if (!blessed_) return;
    for (const std::string& uid : sheep_) {
      display::Element& s = Playthrough::item(uid);
      if (stateOf(uid) == "ready" && toBool(s.lookup(ORV_SYM("button.visible"))) && toBool(s.lookup(ORV_SYM("button.enabled"))))
        EXPECT_TRUE(game.click(uid));
    }
    // The level ends with its last task: the wool first, unless the sheep the blessing showed are
    // gone again with none left to gather.
    const bool woolIn = toBool(Playthrough::value("level.level.bonusTaskComplete"));
    const bool visible = toBool(Playthrough::value("goldenSheepVisible"));
    sheepShown_ |= visible;
    const bool sheepGone = sheepShown_ && !visible &&
                           std::none_of(sheep_.begin(), sheep_.end(), [](const std::string& u) {
                             return stateOf(u) == "queued" || stateOf(u) == "busy";
                           });
    if (!taskClicked_ && task_ && (woolIn || sheepGone)) {
      taskClicked_ = tryClick(game, *task_);
      woolAtTask_ = woolIn;
    }
  }

  [[nodiscard]] bool taskClicked() const { return taskClicked_; }
  [[nodiscard]] bool woolAtTask() const { return woolAtTask_; }
  [[nodiscard]] bool blessed() const { return blessed_; }
  [[nodiscard]] const std::vector<std::string>& read() const { return read_; }

 private:
  Value entry(const std::string& uid) const {
    Value found;
    rt::forEachItem(doc_.items, [&](const Value& e) {
      if (text(field(e, "uid")) == uid) found = e;
    });
    return found;
  }

  /// What a hint's text teaches: "teachPile" teaches the kind "pile"; the panels' hints none.
  static std::string kindTaught(const std::string& key) {
    if (key.rfind("teach", 0) != 0 || key.size() <= 5) return {};
    std::string kind = key.substr(5);
    kind[0] = static_cast<char>(kind[0] - 'A' + 'a');
    return kind;
  }

  void note(const std::string& hintUid) {
    const Value h = entry(hintUid);
    const std::string key = text(field(h, "text"));
    read_.push_back(key);
    if (key == "teachSheep") return;
    const std::string kind = kindTaught(key);
    std::vector<std::string> ofKind;
    rt::forEachItem(doc_.items, [&](const Value& e) {
      if (text(field(e, "item")) == kind) ofKind.push_back(text(field(e, "uid")));
    });
    if (ofKind.empty()) return;  // a panel
    const std::vector<Value> xy = rt::itemsOf(field(h, "target"));
    ASSERT_EQ(xy.size(), 2u) << hintUid;
    Point light{xy[0].floatValue(), xy[1].floatValue()};
    const Value given = field(h, "hShift");
    const std::vector<Value> shift = given.isNull() ? std::vector<Value>{} : rt::itemsOf(given);
    if (shift.size() == 2) light = light + Point{shift[0].floatValue(), shift[1].floatValue()};
    // The hint shows the first of its kind; the player clicks it where the light shines.
    const Intent shown{ofKind.front(), light};
    if (kind == kTaskKind) {
      task_ = shown;
    } else if (kind == kBlessingKind) {
      blessing_ = shown;
    } else {
      todo_.push_back(shown);
      for (size_t i = 1; i < ofKind.size(); ++i) todo_.push_back({ofKind[i], std::nullopt});
    }
    if (sheep_.empty())
      rt::forEachItem(doc_.items, [&](const Value& e) {
        if (text(field(e, "item")) == kSheepKind) sheep_.push_back(text(field(e, "uid")));
      });
  }

  /// Clicks the item if it stands ready; answers whether it took the click (queued a job). Where
  /// the light shone on nothing of it, the player looks again and clicks the item itself.
  bool tryClick(Playthrough& game, const Intent& i) {
    if (stateOf(i.uid) != "ready") return false;
    bool clicked = false;
    if (i.at) {
      game.moveTo(*i.at);
      if (toBool(Playthrough::item(i.uid).lookup(ORV_SYM("button.mouseOverFlag")))) {
        game.press();
        clicked = true;
      } else if (missed_.insert(i.uid).second) {
        ADD_FAILURE() << i.uid << " does not take the pointer where its hint's light shone, at " << i.at->x << ","
                      << i.at->y;
      }
    }
    if (!clicked && !game.click(i.uid)) return false;
    return stateOf(i.uid) != "ready";
  }

  const LevelDocument& doc_;
  std::vector<Intent> todo_;
  std::optional<Intent> task_, blessing_;
  std::vector<std::string> sheep_;
  std::vector<std::string> read_;
  std::set<std::string> missed_;
  bool blessed_ = false, sheepShown_ = false, taskClicked_ = false, woolAtTask_ = false;
};

TEST(FirstLevel, APlayerWhoFollowsOnlyItsHintsWinsItWithTheWool) {
  const LevelDocument doc = LevelDocument::read(orv::test::buildDir() + "/content", "levelO0");
  Playthrough game;
  game.enterLevel("levelO0", "normalMode");
  HintFollower player(doc);
  player.readHints(game);
  ASSERT_FALSE(player.read().empty()) << "the level shows no hint";
  const double bonusTime = rt::numericValue(field(doc.properties, "bonusTime"));
  const int limit = static_cast<int>((bonusTime + 30) / Playthrough::kFrame);
  while (!game.result().has_value() && game.frame() < limit) {
    if (Playthrough::hintShown()) {
      player.readHints(game);
      continue;
    }
    player.act(game);
    game.seconds(0.5);
  }
  EXPECT_TRUE(player.blessed()) << "the altar of love was never blessed";
  EXPECT_TRUE(player.taskClicked()) << "the task's altar never took a click";
  EXPECT_TRUE(player.woolAtTask()) << "the one blessing did not show the sheep for all the wool";
  ASSERT_TRUE(game.result().has_value()) << "the level did not end; hints read: " << ::testing::PrintToString(player.read());
  EXPECT_EQ(*game.result(), 3) << "hints read: " << ::testing::PrintToString(player.read());
}

}  // namespace
}  // namespace orv::game::playthrough::test
