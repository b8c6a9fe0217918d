/*
 * Runs the profile manager from start to quit against a real store file in a temporary folder:
 * reading it, mending or setting aside a bad one, limiting the number of players, and saving. A
 * test typically writes a store text, calls start(), sends context events, and then looks at the
 * context, the models, the trace and the file. In the trace, "BRANCH >> 1" marks a start from
 * stored data and "BRANCH >> 2" a fresh one. Requested saves wait half a second, so tests advance
 * the program's clock before they look at the disk. Table tests call restart() so that each case
 * gets a new program.
 */
#include "game/player/ProfileManager.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/mvscore/Models.h"
#include "framework/services/Storage.h"
#include "game/player/Config.h"
#include "game/player/Profile.h"
#include "game/player/ProfileFixture.h"
#include "platform/io/Files.h"
#include "platform/io/Serializer.h"
#include "platform/io/Unserializer.h"
#include "runtime/Enum.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "support/TraceCapture.h"

namespace orv::game::test {
namespace {

using platform::Files;

// A configuration 0 whose current profile is profile 1 "abc" (three levels, normal mode).
const std::string kStore =
    "lwy12:mvscore.CRUDy6:Update:3y6:configzby14:currentProfilecy16:mvscore.ModelRefy2:idi1y5:modely7:profilegy6:"
    "scoresby3:abci2hhwR0R1:3R7i1by4:nameR9y23:noTimeLimitModeProgresslzzzhy18:normalModeProgressli2zzhy18:"
    "expertModeProgresslzzzhy11:soundVolumed0.5y11:musicVolumei1y10:fullScreenty12:gameplayModey10:normalModehh";

// Changes the first match only. A pattern that is not found fails the test, since the case would
// otherwise run on an unchanged store and check nothing. In the store text a number before a colon
// is the length of the string after it, and R with a number repeats an earlier string by its index
// from 0, so R9 stands for "abc". An edit that adds or drops a string shifts the numbers that
// later references need.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}
// The store without its closing mark, so entries can follow the two valid ones.
std::string open() { return kStore.substr(0, kStore.size() - 1); }

// Wall-clock seconds, to compare with the number at the end of a kept file's name. The headless
// program's own clock moves by advance() and would not match.
double secondsNow() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

/// The trace lines that begin with `prefix`.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& l : lines)
    if (l.rfind(prefix, 0) == 0) out.push_back(l);
  return out;
}

// Compares whole lines, unlike linesFrom, which accepts whatever follows the prefix.
int count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Adds to the fixture what needs the file on disk: a list of the stored entries, a count of
// finished writes, and a way to start over inside one test.
class ProfileManagerTest : public ProfileTest {
 protected:
  /// The (model key, id) of every entry of the file on disk, in file order.
  [[nodiscard]] std::vector<std::string> storedEntries() const {
    std::vector<std::string> out;
    // Reads with the storage service's own type table, so the messages and model references in the
    // file resolve as they do for the game.
    Value list = platform::Unserializer::run(readStore(), services::Storage::types());
    rt::forEachItem(list, [&](const Value& m) {
      // An Update message carries the model key, the id and the record in that order, so the first
      // two arguments give a text such as "profile 1".
      out.push_back(toString(m.enumValue()->arg(0)) + " " + toString(m.enumValue()->arg(1)));
    });
    // Sorted as text, so callers can compare against a fixed list whatever order the store was
    // written in. Here "config 0" comes before "profile 0", and "profile 10" would come before
    // "profile 2".
    std::sort(out.begin(), out.end());
    return out;
  }
  /// Counts the writes of the store file.
  int writes = 0;
  void countWrites() {
    Files::setWriteHook([this](Files::WriteStep step, const std::string& path) {
      // One save passes through several steps, the temporary file among them. Counting just the
      // rename onto the store's path makes one finished save count as one, and a save that fails
      // earlier as none.
      if (step == Files::WriteStep::Renamed && path == storePath()) ++writes;
    });
  }
  void TearDown() override {
    // The hook is set on Files itself and outlives a test. The one from countWrites captures this
    // object, so it has to go before the fixture does.
    Files::setWriteHook(nullptr);
    ProfileTest::TearDown();
  }
  /// A fresh program and no store, for the next case of a table.
  void restart(bool keepStore = false) {
    // TearDown drops the manager, the program and the write hook, so context values, handlers and
    // hooks of a case must be set again after this call. The temporary folder stays: files other
    // than the store survive into the next case unless the test removes them. With keepStore the
    // next start reads what the last one left on disk.
    TearDown();
    if (!keepStore) Files::remove(storePath());
    SetUp();
  }
};

TEST_F(ProfileManagerTest, FirstStartMakesTheProvisionalProfileInMemoryOnly) {
  orv::test::TraceCapture trace;
  start();
  ASSERT_EQ(profileNames(), std::vector<std::string>{"DEBUG"});
  EXPECT_EQ(profiles()[0]->id, 0);
  const auto configs = rt::itemsOf(manager->models->filter("config"));
  ASSERT_EQ(configs.size(), 1U);
  auto* config = configs[0].as<Config>();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->id, 0);
  EXPECT_EQ(config->currentProfile.object(), profiles()[0].get());
  EXPECT_EQ(current(), profiles()[0].get());
  EXPECT_EQ(toString(ctx("name")), "DEBUG");  // the current profile's values reach the context

  // With the provisional profile alone there is nothing to remove and no player to fall back to,
  // so player creation can't be cancelled and has to come first.
  EXPECT_TRUE(ctx("canAddProfile").boolValue());
  EXPECT_FALSE(ctx("canRemoveProfile").boolValue());
  EXPECT_FALSE(ctx("canCancelProfile").boolValue());
  EXPECT_TRUE(ctx("startWithNewProfile").boolValue());
  EXPECT_TRUE(ctx("currentFullScreenState").boolValue());
  EXPECT_EQ(count(trace.lines, "BRANCH >> 2"), 1);
  EXPECT_EQ(count(trace.lines, "BRANCH >> 1"), 0);

  // Two seconds is well past the half-second delay, so a save requested during the start would
  // have been written by now. flush() returning false confirms that none was pending.
  program->advance(2);
  EXPECT_FALSE(storeExists());
  EXPECT_FALSE(manager->flush());
  EXPECT_FALSE(storeExists());
}

TEST_F(ProfileManagerTest, AStoredGameIsReadBack) {
  writeStore(kStore);
  orv::test::TraceCapture trace;
  start();
  EXPECT_EQ(count(trace.lines, "BRANCH >> 1"), 1);
  EXPECT_EQ(profileNames(), std::vector<std::string>{"abc"});
  ASSERT_NE(current(), nullptr);
  EXPECT_EQ(current()->id, 1);
  EXPECT_EQ(toString(ctx("gameplayMode")), "normalMode");
  // The stored progress is 2, 0, 0: level 0 has a result, so the next level is 1.
  EXPECT_EQ(current()->nextLevel.intValue(), 1);
  // One profile is no player besides a provisional one: player creation comes first.
  EXPECT_FALSE(ctx("canCancelProfile").boolValue());
  EXPECT_TRUE(ctx("startWithNewProfile").boolValue());
  EXPECT_EQ(readStore(), kStore);  // reading writes nothing

  // A stored array shorter than the level table grows to take a result.
  Context::call(ORV_SYM("levelStart"), Value(5));
  Context::call(ORV_SYM("currentProfile.applyLevelResults"), Value(2));
  std::vector<int> progress;
  rt::forEachItem(current()->normalModeProgress, [&](const Value& v) { progress.push_back(v.intValue()); });
  // The stored list has three entries. A result of 2 for level 5 fills indices 3 and 4 with 0 and
  // makes six entries, not the forty of the level table.
  EXPECT_EQ(progress, (std::vector<int>{2, 0, 0, 0, 0, 2}));
}

TEST_F(ProfileManagerTest, AReadStoreStartsWithPlayerCreationOnlyWhenItCannotBeCancelled) {
  // A store holding the provisional profile and one player, as a first run saves it.
  start();
  addPlayer("abc");
  program->advance(0.6);
  // Taken from a real first run instead of being written by hand, so it holds the provisional
  // profile 0 as well as the player, as a saved game does.
  const std::string withPlayer = readStore();
  const struct {
    const char* what;
    std::string store;
    bool testMode, canCancel, startWithNewProfile;
  } cases[] = {
      {"a player besides the provisional profile", withPlayer, false, true, false},
      {"one profile in test mode", kStore, true, true, false},
      {"one profile", kStore, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    restart();
    writeStore(c.store);
    // Set after restart(), which replaces the program, and before start(), which decides about
    // player creation: the same one-profile store gives opposite answers with and without test
    // mode.
    Context::call(ORV_SYM("testMode"), Value(c.testMode));
    orv::test::TraceCapture trace;
    start();
    EXPECT_EQ(count(trace.lines, "BRANCH >> 1"), 1);
    EXPECT_EQ(ctx("canCancelProfile").boolValue(), c.canCancel);
    EXPECT_EQ(ctx("startWithNewProfile").boolValue(), c.startWithNewProfile);
  }
}

struct Damage {
  const char* name;
  std::string text;
  const char* traced;  // what the trace names as wrong
};

TEST_F(ProfileManagerTest, ADamagedStoreIsKeptAsideAndTheGameStartsAfresh) {
  // The edits keep the lengths valid where another check is meant to fail: "mvscore.NoSuchRf" has
  // 16 characters like the name it replaces, so the class lookup rejects it and not the string
  // reader. Entries count from 0, the configuration being 0 and profile 1 being 1, so text added
  // after open() is entry 2. Those cases show that good entries ahead of a bad one don't save the
  // store: it is set aside whole.
  const Damage cases[] = {
      {"truncated after the list mark", kStore.substr(0, 1), "Unexpected end of data at position 1 in /"},
      {"truncated in a name", kStore.substr(0, 20), "Invalid string length"},
      {"truncated in the profile", kStore.substr(0, kStore.size() / 2), "Invalid string length at position 146"},
      {"missing the closing mark", kStore.substr(0, kStore.size() - 1), "Unexpected end of data"},
      {"a bad tag", replaced(kStore, "lzzzh", "lzQzh"), "Invalid char Q at position"},
      {"a bad length", replaced(kStore, "y6:config", "y9999:config"), "Invalid string length"},
      {"an unknown class", replaced(kStore, "mvscore.ModelRef", "mvscore.NoSuchRf"),
       "Class not found mvscore.NoSuchRf"},
      {"a game class", replaced(kStore, "cy16:mvscore.ModelRef", "cy22:tests.orvathil.Profile"),
       "Class not found tests.orvathil.Profile"},
      {"an unknown message", replaced(kStore, "y6:Update", "y6:Upd8te"), "Invalid constructor"},
      {"a Create entry", "lwy12:mvscore.CRUDy6:Create:2y7:profilebhh", "Can't create model by another service request"},
      {"no list", "by1:ai1h", "not a list"},
      {"an entry that is no message", "lzh", "entry 0"},
      {"a Create after valid entries", open() + "wR0y6:Create:2R7bhh", "Can't create model by another service request"},
      {"a record that is no map", open() + "wR0R1:3R7i2i5h", "entry 2: Update of profile 2 with a record that is an Int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    writeStore(c.text);
    orv::test::TraceCapture trace;
    start();

    auto line = std::find_if(trace.lines.begin(), trace.lines.end(),
                             [](const std::string& l) { return l.rfind("Damaged profile store", 0) == 0; });
    // An ASSERT, because the checks after it dereference the line.
    ASSERT_NE(line, trace.lines.end());
    EXPECT_NE(line->find(c.traced), std::string::npos) << *line;
    EXPECT_NE(line->find(storePath()), std::string::npos) << *line;
    EXPECT_EQ(count(trace.lines, "BRANCH >> 2"), 1);

    // Nothing may be left under the store's name once the start is over. The bytes must be found
    // unchanged in the kept file.
    EXPECT_FALSE(storeExists());
    std::vector<std::string> kept;
    for (const auto& name : folder.entries())
      if (name.rfind("profiles.dat.bad-", 0) == 0) kept.push_back(name);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_NE(line->find(kept[0]), std::string::npos) << *line;
    EXPECT_EQ(Files::readText(folder / kept[0]), c.text);
    // The name tells the player when it happened, by the machine's clock even in a headless run.
    EXPECT_NEAR(std::stod(kept[0].substr(std::string("profiles.dat.bad-").size())), secondsNow(), 60.0) << kept[0];

    ASSERT_EQ(profileNames(), std::vector<std::string>{"DEBUG"});
    EXPECT_EQ(profiles()[0]->id, 0);
    EXPECT_EQ(current(), profiles()[0].get());
    EXPECT_TRUE(ctx("startWithNewProfile").boolValue());
    // Nothing of the damaged file reaches the next save.
    Context::call(ORV_SYM("syncProfiles"), Value());
    // An explicit request saves the provisional profile too, although a first start alone writes
    // nothing. The 0.6 s outlasts the save delay.
    program->advance(0.6);
    EXPECT_EQ(storedEntries(), (std::vector<std::string>{"config 0", "profile 0"}));
    EXPECT_EQ(readStore().find("abc"), std::string::npos);
    // restart() removes the store alone. A kept file left here would make the next case find two
    // where it asserts one.
    for (const auto& name : kept) Files::remove(folder / name);
  }
}

TEST_F(ProfileManagerTest, AWrongFieldCostsThatFieldOnly) {
  // In contrast to a damaged store, these texts can be read and have the expected shape, so the
  // bad value alone is replaced. A replacement is a fixed default, not the nearest valid value: a
  // volume of -0.5 becomes 1, and a result of 77 becomes 0. Where the String stands in the
  // progress list the first result is 0 because the edited text itself begins with 0, not because
  // the list was reset.
  const struct {
    const char* name;
    std::string text;
    const char* mended;  // the first mend traced
    const char* player;  // the name profile 1 has afterwards
    int firstResult;     // normalModeProgress[0] afterwards
  } cases[] = {
      {"fullScreen null, as a player added on a later start was stored",
       replaced(kStore, "y10:fullScreent", "y10:fullScreenn"),
       "entry 1: profile 1: fullScreen is null where a Bool belongs; set to false", "abc", 2},
      {"a String where an Int belongs", replaced(kStore, "normalModeProgressli2zzh", "normalModeProgresslzy1:xzh"),
       "profile 1: normalModeProgress[1] is a String where an Int belongs; set to 0", "abc", 0},
      {"a progress that is no list", replaced(kStore, "normalModeProgressli2zzh", "normalModeProgressi2"),
       "profile 1: normalModeProgress is an Int where a list of Ints belongs; set to no level won", "abc", 0},
      {"a result past the best", replaced(kStore, "normalModeProgressli2zzh", "normalModeProgressli77zzh"),
       "profile 1: normalModeProgress[0] is 77 where a result from 0 to 4 belongs; set to 0", "abc", 0},
      {"a volume below silent", replaced(kStore, "y11:soundVolumed0.5", "y11:soundVolumed-0.5"),
       "profile 1: soundVolume is -0.5 where a number from 0 to 1 belongs; set to 1", "abc", 2},
      {"a volume that is no number at all", replaced(kStore, "y11:musicVolumei1", "y11:musicVolumek"),
       "profile 1: musicVolume is NaN where a number from 0 to 1 belongs; set to 1", "abc", 2},
      {"a Bool where the name belongs", replaced(kStore, "y4:nameR9", "y4:namet"),
       "profile 1: name is a Bool where a String belongs; set to Player 1", "Player 1", 2},
      {"a profile without a field", replaced(kStore, "y11:soundVolumed0.5", ""),
       "profile 1: soundVolume is missing; set to 1", "abc", 2},
      {"an unknown mode", replaced(kStore, "y10:normalMode", "y10:hardorMode"),
       "profile 1: gameplayMode is \"hardorMode\", which is no gameplay mode; set to normalMode", "abc", 2},
      // (the configuration keeps an extra key "profile", so the later entries' texts stay where they were)
      {"a reference to no profile", replaced(kStore, "y5:modely7:profileg", "y5:modelR2gy7:profilez"),
       "entry 0: config 0: currentProfile refers to model config, not to a profile; set to none", "abc", 2},
      {"a score that is no number", replaced(kStore, "y3:abci2h", "y3:abcth"),
       "config 0: scores.abc is a Bool where a number belongs; removed", "abc", 2},
      {"a profile of wrong fields after valid entries", open() + "wR0R1:3R7i2bR10fhh",
       "entry 2: profile 2: name is a Bool where a String belongs; set to Player 2", "abc", 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    writeStore(c.text);
    orv::test::TraceCapture trace;
    start();
    // Mending still counts as reading the stored game: no line about damage, and the branch for
    // stored data.
    EXPECT_EQ(linesFrom(trace.lines, "Damaged"), std::vector<std::string>{});
    EXPECT_EQ(count(trace.lines, "BRANCH >> 1"), 1);
    const std::vector<std::string> mends = linesFrom(trace.lines, "Mended profile store " + storePath() + ": ");
    ASSERT_FALSE(mends.empty());
    // Just the first mend is compared, since a case can have more. The last one adds a profile 2
    // that holds a wrong name and no other field, and missing fields are mended as well.
    EXPECT_NE(mends[0].find(c.mended), std::string::npos) << mends[0];

    // The file as it was is kept beside the store, named in every mend.
    std::vector<std::string> kept;
    for (const auto& name : folder.entries())
      if (name.rfind("profiles.dat.bad-", 0) == 0) kept.push_back(name);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_EQ(Files::readText(folder / kept[0]), c.text);
    for (const auto& m : mends) EXPECT_NE(m.find("the file as it was is kept as " + (folder / kept[0])), std::string::npos) << m;

    // Everything else of the player is still there.
    Ref<Profile> first;
    for (const auto& p : profiles())
      if (p->id == 1) first = p;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(toString(first->name), c.player);
    EXPECT_EQ(rt::itemsOf(first->normalModeProgress).at(0).intValue(), c.firstResult);
    // Covers profile 2 of the last case too, whose stored record has no fullScreen at all.
    for (const auto& p : profiles()) EXPECT_TRUE(p->fullScreen.isBool()) << toString(p->name);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current(), first.get());

    // The mended store was written at once: the next start finds nothing to mend.
    std::vector<std::string> names = profileNames();
    std::sort(names.begin(), names.end());
    // No time has been advanced since start(), so a save still waiting for its delay would be lost
    // here. The second start can find a mended store only if the first wrote it before returning.
    restart(true);
    orv::test::TraceCapture again;
    start();
    EXPECT_EQ(linesFrom(again.lines, "Mended"), std::vector<std::string>{});
    std::vector<std::string> namesAgain = profileNames();
    std::sort(namesAgain.begin(), namesAgain.end());
    // Both lists are sorted first, so the order in which the profiles are read back doesn't matter
    // to the check.
    EXPECT_EQ(namesAgain, names);
    for (const auto& name : kept) Files::remove(folder / name);
  }
}

// A name typed in the game has at most 16 characters. A longer stored one (megabytes make every start
// build a picture per character in the player list) is a wrong field like any other, and the name
// it gets passes the check on the next start. Characters count as the player list draws them: a
// stray continuation byte is a replacement character of its own, not part of the letter before it.
TEST_F(ProfileManagerTest, AStoredNameNoPlayerCouldTypeIsMended) {
  std::string cyrillic;
  for (int i = 0; i < 16; ++i) cyrillic += "\xD0\x96";  // 16 letters of two bytes each
  // Each 0x80 byte counts as a character of its own. With the "A" in front, 15 of them make 16
  // characters, which pass, 16 make 17, which don't, and 4 MiB make the 4194305 in the expected
  // trace.
  auto stray = [](size_t n) { return "A" + std::string(n, '\x80'); };
  // The default name has to keep to the limit as well. "Player 1" fits, but "Player 1234567890"
  // has 7 + 10 = 17 characters, so that profile becomes plain "Player". A name mended to 17
  // characters would be mended again at the next start.
  const struct {
    const char* name;
    std::string stored;
    const char* id;      // of profile 1's entry and of the reference to it
    std::string player;  // the name afterwards
    std::string mended;  // the mend traced; empty: none
  } cases[] = {
      {"16 letters of two bytes", cyrillic, "i1", cyrillic, ""},
      {"17 letters", "abcdefghijklmnopq", "i1", "Player 1",
       "entry 1: profile 1: name is a String of 17 characters where at most 16 belong; set to Player 1"},
      {"a megabyte", std::string(size_t{1} << 20, 'x'), "i1", "Player 1",
       "entry 1: profile 1: name is a String of 1048576 characters where at most 16 belong; set to Player 1"},
      {"an id of ten digits", "abcdefghijklmnopq", "i1234567890", "Player",
       "entry 1: profile 1234567890: name is a String of 17 characters where at most 16 belong; set to Player"},
      {"a letter and 15 stray bytes", stray(15), "i1", stray(15), ""},
      {"a letter and 16 stray bytes", stray(16), "i1", "Player 1",
       "entry 1: profile 1: name is a String of 17 characters where at most 16 belong; set to Player 1"},
      {"a letter and 4 MiB of stray bytes", stray(size_t{4} << 20), "i1", "Player 1",
       "entry 1: profile 1: name is a String of 4194305 characters where at most 16 belong; set to Player 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    // Lets the serializer write the name, so that its length and form are right for bytes that are
    // not plain letters as well.
    std::string text = replaced(kStore, "y4:nameR9", "y4:name" + platform::Serializer::run(Value(c.stored)));
    // The id stands in two places, in the configuration's reference and in the profile's entry.
    // Changing one alone would leave the current profile unstored and bring a repair that this
    // test doesn't mean to cause.
    text = replaced(replaced(text, "y2:idi1", std::string("y2:id") + c.id), "R7i1b", std::string("R7") + c.id + "b");
    writeStore(text);
    orv::test::TraceCapture trace;
    start();
    const std::vector<std::string> mends = linesFrom(trace.lines, "Mended profile store " + storePath() + ": ");
    std::vector<std::string> kept;
    for (const auto& name : folder.entries())
      if (name.rfind("profiles.dat.bad-", 0) == 0) kept.push_back(name);
    if (c.mended.empty()) {
      EXPECT_EQ(mends, std::vector<std::string>{});
      EXPECT_EQ(kept, std::vector<std::string>{});
    } else {
      ASSERT_EQ(mends.size(), 1U);
      EXPECT_NE(mends[0].find(c.mended + "; the file as it was is kept as "), std::string::npos) << mends[0].substr(0, 300);
      // Nothing saved is lost: the file as it was lies beside the store.
      ASSERT_EQ(kept.size(), 1U);
      // The bound is given explicitly because the kept file can hold several megabytes of name.
      // EXPECT_TRUE on the comparison keeps a failure from printing both texts, and for the same
      // reason other messages here are cut to a few characters.
      EXPECT_TRUE(Files::readText(folder / kept[0], services::Storage::kMaxFileBytes) == text);
    }
    ASSERT_NE(current(), nullptr);
    const std::string player = toString(current()->name);
    EXPECT_TRUE(player == c.player) << player.size() << " bytes: " << player.substr(0, 40);
    // The result is kept even where the name is replaced, so mending a name costs the player no
    // progress.
    EXPECT_EQ(rt::itemsOf(current()->normalModeProgress).at(0).intValue(), 2);

    // The same store is read again: a name that passed or was mended must now bring no mend at
    // all.
    restart(true);
    orv::test::TraceCapture again;
    start();
    EXPECT_EQ(linesFrom(again.lines, "Mended"), std::vector<std::string>{});
    EXPECT_EQ(profileNames(), std::vector<std::string>{c.player});
    for (const auto& name : folder.entries())
      if (name.rfind("profiles.dat.bad-", 0) == 0) Files::remove(folder / name);
  }
}

TEST_F(ProfileManagerTest, AStoreThatIsNoSmallRegularFileIsKeptAsideAndSavesWork) {
  namespace fs = std::filesystem;
  // Reading first and checking afterwards would not do for these: a FIFO without a writer blocks,
  // and the two devices have no end. The links to nothing matter for another reason: following
  // them finds no file, yet the name is taken and has to be cleared for the new store.
  const struct {
    const char* name;
    std::function<void(const std::string& path)> make;
    std::string traced;
  } cases[] = {
      {"a FIFO", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "not a regular file"},
      {"a link to /dev/urandom", [](const std::string& p) { fs::create_symlink("/dev/urandom", p); },
       "not a regular file"},
      {"a folder", [](const std::string& p) { fs::create_directory(p); }, "Is a directory"},
      {"a sparse file beyond the bound",
       [](const std::string& p) {
         std::FILE* f = std::fopen(p.c_str(), "w");
         ASSERT_NE(f, nullptr);
         // Sets the length one byte beyond the bound without writing data, so the case needs
         // hardly any disk space and tests the limit exactly.
         ASSERT_EQ(::ftruncate(::fileno(f), static_cast<off_t>(services::Storage::kMaxFileBytes) + 1), 0);
         std::fclose(f);
       },
       std::to_string(services::Storage::kMaxFileBytes + 1) + " bytes; at most " +
           std::to_string(services::Storage::kMaxFileBytes) + " are allowed"},
      {"a link to itself", [](const std::string& p) { fs::create_symlink(p, p); }, "Too many levels of symbolic links"},
      {"a link to a missing file", [](const std::string& p) { fs::create_symlink(p + ".gone", p); },
       "No such file or directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.make(storePath());
    // An ASSERT inside the lambda returns from the lambda alone. Without this check the test would
    // go on with a store that was never set up.
    if (HasFatalFailure()) return;
    orv::test::TraceCapture trace;
    start();

    const std::vector<std::string> damaged = linesFrom(trace.lines, "Damaged profile store " + storePath() + ": ");
    ASSERT_EQ(damaged.size(), 1U);
    EXPECT_NE(damaged[0].find(c.traced), std::string::npos) << damaged[0];
    EXPECT_EQ(count(trace.lines, "BRANCH >> 2"), 1);
    // symlink_status looks at the link and not at its target. A dangling link left in place would
    // pass a plain exists() check as absent.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(storePath())));
    std::vector<std::string> kept;
    for (const auto& name : folder.entries())
      if (name.rfind("profiles.dat.bad-", 0) == 0) kept.push_back(name);
    ASSERT_EQ(kept.size(), 1U);
    EXPECT_NE(damaged[0].find("kept as " + (folder / kept[0])), std::string::npos) << damaged[0];

    // The new store is an ordinary file again, so saves reach the disk.
    orv::test::TraceCapture saves;
    Context::call(ORV_SYM("syncProfiles"), Value());
    program->advance(0.6);
    EXPECT_EQ(linesFrom(saves.lines, "SYNC FAILED"), std::vector<std::string>{});
    // Again without following links, so a save that went through a leftover link to some other
    // file would not pass.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(storePath())));
    EXPECT_EQ(storedEntries(), (std::vector<std::string>{"config 0", "profile 0"}));
    // remove_all handles the kept folder as well as files, and removes a kept link without
    // touching what it points to.
    fs::remove_all(folder / kept[0]);
  }
}

TEST_F(ProfileManagerTest, TemporaryFilesOfSavesThatNeverFinishedAreRemovedAtStart) {
  writeStore(kStore);
  // The names that are cleaned up have the leading dot, the store's name, ".tmp-" and exactly six
  // characters. The others below each miss one part: five characters, seven characters, another
  // file's name, and no leading dot.
  const std::vector<std::string> left = {".profiles.dat.tmp-a1B2c3", ".profiles.dat.tmp-ZZZZZZ"};
  // Names no save of the store ever makes.
  const std::vector<std::string> others = {".profiles.dat.tmp-12345", ".profiles.dat.tmp-1234567",
                                           ".config.dat.tmp-abcdef", "profiles.dat.tmp-abcdef"};
  // The leftovers hold the beginning of a store, as a save cut short would leave them.
  for (const auto& name : left) Files::writeText(folder / name, kStore.substr(0, 40));
  for (const auto& name : others) Files::writeText(folder / name, "kept");
  orv::test::TraceCapture trace;
  start();

  // The whole folder is compared, so the test also fails if the start removes one of the other
  // files or creates a new one.
  std::vector<std::string> expected = others;
  expected.push_back("profiles.dat");
  std::sort(expected.begin(), expected.end());
  std::vector<std::string> now = folder.entries();
  std::sort(now.begin(), now.end());
  EXPECT_EQ(now, expected);
  const std::vector<std::string> removed = linesFrom(trace.lines, "Profile store " + storePath() + ": removed ");
  ASSERT_EQ(removed.size(), 2U);
  for (const auto& name : left)
    EXPECT_TRUE(std::any_of(removed.begin(), removed.end(),
                            [&](const std::string& l) { return l.find(folder / name) != std::string::npos; }))
        << name;
  EXPECT_EQ(profileNames(), std::vector<std::string>{"abc"});
  // Clearing the leftovers must not touch the finished store next to them.
  EXPECT_EQ(readStore(), kStore);
}

TEST_F(ProfileManagerTest, AStoreWithoutAUsableConfigurationIsRepairedInPlace) {
  // Profile 2 "def", written after the two entries of the store.
  const std::string def = "wR0R1:3R7i2bR10y3:defR11lzhR12lzhR13lzhR14i1R15i1R16fR17R18h";
  // The text of def is valid only after both entries of the store, since it repeats their strings
  // by index: R7 is "profile", R10 "name", and R17 and R18 are "gameplayMode" and "normalMode". A
  // string added to or dropped from kStore shifts these numbers.
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> profiles;  // empty: started afresh
    const char* traced;
  } cases[] = {
      {"no configuration",
       "lwy12:mvscore.CRUDy6:Update:3y7:profilei3by4:namey3:abcy23:noTimeLimitModeProgresslzhy18:normalModeProgress"
       "lzhy18:expertModeProgresslzhy11:soundVolumei1y11:musicVolumei1y10:fullScreenfy12:gameplayModey10:normalModehh",
       {"abc"},
       "holds no configuration; abc becomes current"},
      {"a current profile that is not stored",
       replaced(kStore, "idi1", "idi7"),
       {"abc"},
       "profile 7 is referred to but not stored"},
      {"the same, among two profiles",
       replaced(open(), "idi1", "idi7") + def + "h",
       {"abc", "def"},
       "the current profile is not stored; abc becomes current"},
      {"a configuration and no profile",
       "lwy12:mvscore.CRUDy6:Update:3y6:configzby6:scoresbhhh",
       {},
       "holds no profile"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    writeStore(c.text);
    orv::test::TraceCapture trace;
    start();
    EXPECT_EQ(std::find_if(trace.lines.begin(), trace.lines.end(),
                           [](const std::string& l) { return l.rfind("Damaged", 0) == 0; }),
              trace.lines.end());
    EXPECT_TRUE(std::any_of(trace.lines.begin(), trace.lines.end(),
                            [&](const std::string& l) { return l.find(c.traced) != std::string::npos; }));
    // Unlike a mended field, which is written during the start, a repaired configuration changes
    // memory only and reaches the disk with the next save.
    EXPECT_EQ(readStore(), c.text);  // not set aside
    const auto configs = rt::itemsOf(manager->models->filter("config"));
    ASSERT_EQ(configs.size(), 1U);
    if (c.profiles.empty()) {
      EXPECT_EQ(count(trace.lines, "BRANCH >> 2"), 1);
      EXPECT_EQ(profileNames(), std::vector<std::string>{"DEBUG"});
    } else {
      EXPECT_EQ(count(trace.lines, "BRANCH >> 1"), 1);
      EXPECT_EQ(profileNames(), c.profiles);
      ASSERT_NE(current(), nullptr);
      EXPECT_EQ(toString(current()->name), "abc");
    }
    // The configuration and the context must agree on the current profile. The save below writes
    // the configuration's reference, so a repair made in the context alone would be lost.
    EXPECT_EQ(configs[0].as<Config>()->currentProfile.object(), current());
    // The repaired data is what the next save writes.
    Context::call(ORV_SYM("syncProfiles"), Value());
    program->advance(0.6);
    // Reads the saved store once more to show that the repair lasts. In the case without profiles
    // the provisional one has been saved, so DEBUG comes back.
    restart(true);
    start();
    std::vector<std::string> names = profileNames();
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.profiles.empty() ? std::vector<std::string>{"DEBUG"} : c.profiles);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(toString(current()->name), c.profiles.empty() ? "DEBUG" : "abc");
  }
}

// The limits depend on the total including the provisional profile. Outside test mode, two
// profiles allow cancelling, three allow removing, and six stop adding. Test mode counts one
// further: its row for 0 players equals the ordinary row for 1, 1 equals 2, and 4 equals 5.
TEST_F(ProfileManagerTest, ProfileLimitsFollowTheCountAndTestMode) {
  const struct {
    bool testMode;
    int players;  // besides the provisional profile
    bool canAdd, canRemove, canCancel;
  } cases[] = {
      {false, 0, true, false, false}, {false, 1, true, false, true}, {false, 2, true, true, true},
      {false, 5, false, true, true},  {true, 0, true, false, true},  {true, 1, true, true, true},
      {true, 4, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.players) + (c.testMode ? " players, test mode" : " players"));
    restart();
    // Must come after restart(), which replaces the program, and is in place before the manager
    // starts.
    Context::call(ORV_SYM("testMode"), Value(c.testMode));
    start();
    for (int i = 0; i < c.players; ++i) addPlayer(("p" + std::to_string(i)).c_str());
    EXPECT_EQ(profiles().size(), static_cast<size_t>(c.players + 1));
    EXPECT_EQ(ctx("canAddProfile").boolValue(), c.canAdd);
    EXPECT_EQ(ctx("canRemoveProfile").boolValue(), c.canRemove);
    EXPECT_EQ(ctx("canCancelProfile").boolValue(), c.canCancel);
    // A player beyond the limit is not made.
    if (!c.canAdd) {
      addPlayer("extra");
      EXPECT_EQ(profiles().size(), static_cast<size_t>(c.players + 1));
    }
  }
}

TEST_F(ProfileManagerTest, ANewPlayerGetsTheNextIdBecomesCurrentAndIsSaved) {
  // Gives the stored profile id 4 in both the reference and the entry, so that the next id can be
  // told apart from a count: one more than the highest id is 5, while counting profiles would give
  // 1 or 2.
  writeStore(replaced(replaced(kStore, "idi1", "idi4"), "R7i1b", "R7i4b"));
  start();
  countWrites();
  addPlayer("Zoë");
  ASSERT_EQ(profileNames(), (std::vector<std::string>{"abc", "Zoë"}));
  EXPECT_EQ(profiles()[1]->id, 5);
  EXPECT_EQ(current(), profiles()[1].get());
  EXPECT_EQ(toString(ctx("name")), "Zoë");
  EXPECT_TRUE(ctx("canCancelProfile").boolValue());
  program->advance(0.6);
  // Adding the player and making it current are saved together in one write.
  EXPECT_EQ(writes, 1);
  EXPECT_EQ(storedEntries(), (std::vector<std::string>{"config 0", "profile 4", "profile 5"}));
}

TEST_F(ProfileManagerTest, ADifficultyChangeIsSaved) {
  start();
  addPlayer("abc");
  // Lets the save for the new player finish, so the one write counted below belongs to the change
  // of mode.
  program->advance(1);
  countWrites();
  Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
  program->advance(0.6);
  EXPECT_EQ(writes, 1);
  // The test sends no syncProfiles itself, so the change of mode has to ask for the save.
  EXPECT_NE(readStore().find("expertMode"), std::string::npos);
}

TEST_F(ProfileManagerTest, RemovingProfiles) {
  start();
  for (const char* name : {"a", "b", "c"}) addPlayer(name);
  program->advance(1);
  int syncs = 0;
  // Counts requests and not writes, which shows whether a removal asks for a save at all. It is
  // attached after the players were added, so their requests are not in the count.
  Context::on(ORV_SYM("syncProfiles"), Value(rt::fn([&syncs](Value) { ++syncs; })));
  // Holds DEBUG, a, b and c at indices 0 to 3, with c current as the last one added. The
  // references keep pointing to the same objects after a removal, so the indices below stay valid
  // while the manager's own list shrinks.
  auto all = profiles();

  // Another profile: the current one stays, and the deletion is saved.
  Context::call(ORV_SYM("removeProfile"), Value(all[1]));
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"DEBUG", "b", "c"}));
  EXPECT_EQ(toString(current()->name), "c");
  EXPECT_EQ(syncs, 1);

  // The current one: the last remaining profile becomes current, with no save asked for.
  Context::call(ORV_SYM("removeProfile"), Value(all[3]));
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"DEBUG", "b"}));
  EXPECT_EQ(current(), all[2].get());
  EXPECT_EQ(toString(ctx("name")), "b");
  EXPECT_EQ(syncs, 1);

  // Two profiles left: removing is no longer allowed.
  EXPECT_FALSE(ctx("canRemoveProfile").boolValue());
  // The event itself has to refuse, not just the flag the dialog reads: even when it is sent, both
  // profiles stay.
  Context::call(ORV_SYM("removeProfile"), Value(all[2]));
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"DEBUG", "b"}));
}

TEST_F(ProfileManagerTest, ABurstOfSaveRequestsWritesOnce) {
  start();
  countWrites();
  orv::test::TraceCapture trace;
  for (int i = 0; i < 3; ++i) {
    Context::call(ORV_SYM("syncProfiles"), Value());
    program->advance(0.2);
  }
  // The requests came at 0, 0.2 and 0.4 s, and the clock now stands at 0.6. A timer counting from
  // the first request would have fired at 0.5, so each request must start the wait again. The next
  // checks are at 0.85, which is 0.45 s after the last request, and at 0.95, which is 0.55 s after
  // it.
  EXPECT_FALSE(storeExists());
  program->advance(0.25);
  EXPECT_FALSE(storeExists());
  program->advance(0.1);  // 0.5 s after the third request
  EXPECT_TRUE(storeExists());
  EXPECT_EQ(count(trace.lines, "--SYNC PROFILE--"), 1);
  EXPECT_EQ(writes, 1);
  program->advance(2);
  EXPECT_EQ(writes, 1);
}

// The player's folder takes no save. The store on disk stays as it was, the game plays on with the
// records in memory, and the player is told once a run: not at a second failure, nor when a save
// works again.
TEST_F(ProfileManagerTest, ASaveThatFailsIsToldOnceAndLeavesTheStoreWhole) {
  // The first two are set up before the start. FolderInPlace is made after it, because a folder
  // found during the start would be set aside and saving would then work.
  enum class Fault { ReadOnly, FullDisk, FolderInPlace };
  const struct Case {
    const char* name;
    Fault fault;
    std::string store;  // the store before the start; empty: a first start
    bool toldAtStart;   // a mended store is written, and fails, during the start
  } cases[] = {
      {"a read-only folder, a first start", Fault::ReadOnly, "", false},
      {"a read-only folder, a stored game", Fault::ReadOnly, kStore, false},
      {"a read-only folder, a store mended at start", Fault::ReadOnly,
       replaced(kStore, "y11:soundVolumed0.5", "y11:soundVolumed-0.5"), true},
      {"a full disk, a stored game", Fault::FullDisk, kStore, false},
      {"a folder where the store belongs", Fault::FolderInPlace, "", false},
  };
  // Permissions do not stop root: there the file layer fails as it does for a read-only folder.
  const bool root = ::geteuid() == 0;
  // Throws once the temporary file is written and before it is renamed, so the save breaks off
  // while the old store is still in place under its name.
  auto failWith = [](int error) {
    Files::setWriteHook([error](Files::WriteStep step, const std::string& path) {
      if (step == Files::WriteStep::TempWritten)
        throw rt::Error("Can't write file " + path + ": " + std::strerror(error));
    });
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    if (!c.store.empty()) writeStore(c.store);
    if (c.fault == Fault::ReadOnly && root) failWith(EACCES);
    // Mode 0555 still lets the store be read but lets no file be created or renamed in the folder.
    // It therefore has to come after writeStore().
    if (c.fault == Fault::ReadOnly && !root) ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    if (c.fault == Fault::FullDisk) failWith(ENOSPC);
    // Undoes whichever obstacle the case set up. The permissions must be restored before the next
    // restart(), which removes the store and needs to write to the folder.
    auto lift = [&] {
      Files::setWriteHook(nullptr);
      ::chmod(folder.path().c_str(), 0755);
      if (c.fault == Fault::FolderInPlace) std::filesystem::remove(storePath());
    };
    std::vector<std::string> told;
    // Attached after restart(), since a handler belongs to the program it was set in, and before
    // start(), so that a failure during the start is heard as well.
    Context::on(ORV_SYM("profilesNotSaved"), Value(rt::fn([&told](Value v) { told.push_back(toString(v)); })));
    orv::test::TraceCapture trace;
    start();
    // Only the mended store is written during the start, so only that case has failed by now.
    EXPECT_EQ(told.size(), c.toldAtStart ? 1u : 0u);
    // A folder found in the store's place at start is kept aside; this one comes while playing.
    if (c.fault == Fault::FolderInPlace) std::filesystem::create_directory(storePath());

    addPlayer("Ann");
    program->advance(0.6);
    EXPECT_EQ(told, std::vector<std::string>{folder.path()}) << "told once, with the folder";
    // The trace gets a line for each failed save, while the player is told once. A store mended at
    // start has failed there and again for Ann, which makes 2, and the change of mode below makes
    // it 3.
    EXPECT_EQ(linesFrom(trace.lines, "SYNC FAILED >> ").size(), c.toldAtStart ? 2u : 1u);
    // The game plays on, and a second failure says nothing more.
    EXPECT_EQ(toString(current()->name), "Ann");
    Context::call(ORV_SYM("currentProfile.gameplayMode"), Value("expertMode"));
    program->advance(0.6);
    EXPECT_EQ(told.size(), 1u);
    EXPECT_EQ(linesFrom(trace.lines, "SYNC FAILED >> ").size(), c.toldAtStart ? 3u : 2u);
    // What was on disk is whole: the old store, or none, or the folder left in its place.
    if (c.fault == Fault::FolderInPlace) {
      EXPECT_TRUE(Files::isDirectory(storePath()));
    } else if (c.store.empty()) {
      EXPECT_FALSE(Files::occupied(storePath()));
    } else {
      EXPECT_EQ(readStore(), c.store);
    }

    // Once the folder takes saves again the next one writes everything, without a word.
    lift();
    // One request is enough: the player and the mode from the failed saves are still in memory and
    // go out together.
    Context::call(ORV_SYM("syncProfiles"), Value());
    program->advance(0.6);
    ASSERT_TRUE(storeExists());
    EXPECT_NE(readStore().find("y3:Ann"), std::string::npos);
    EXPECT_NE(readStore().find("expertMode"), std::string::npos);
    // Fails again after a save that worked. If a success reset the notice, the player would be
    // told a second time here.
    failWith(ENOSPC);
    Context::call(ORV_SYM("syncProfiles"), Value());
    program->advance(0.6);
    Files::setWriteHook(nullptr);
    EXPECT_EQ(told.size(), 1u) << "once a run";
  }
}

TEST_F(ProfileManagerTest, APendingSaveIsWrittenWhenThePlayerQuits) {
  start();
  addPlayer("abc");
  EXPECT_TRUE(manager->savePending());
  EXPECT_FALSE(storeExists());
  // No time is advanced between adding the player and quitting, so the half-second timer can't
  // have written the store. The exit event itself has to.
  Context::call(ORV_SYM("exit"), Value());
  EXPECT_TRUE(storeExists());
  EXPECT_FALSE(manager->savePending());
  EXPECT_EQ(storedEntries(), (std::vector<std::string>{"config 0", "profile 0", "profile 1"}));
  // The cancelled timer writes nothing more.
  countWrites();
  program->advance(1);
  EXPECT_EQ(writes, 0);
}

}  // namespace
}  // namespace orv::game::test
