/*
 * Exercises the storage service that keeps model records in memory and saves them to one file.
 * Update and Delete messages, applied directly or sent by a bound model store, change the records;
 * serialize() turns them into tagged text and sync() writes that text out. syncFirst() goes the
 * other way: it reads the file, checks all of it and only then replays the entries into the bound
 * models. The last test works on real processes, killing them during saves and reading back what
 * the file holds.
 */
#include "framework/services/Storage.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <random>

#include "framework/Dynamo.h"
#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/ModelRef.h"
#include "framework/mvscore/ModelRequest.h"
#include "framework/mvscore/Package.h"
#include "framework/services/Package.h"
#include "framework/mvscore/TestModels.h"
#include "platform/TempFolder.h"
#include "platform/io/Files.h"
#include "platform/io/Unserializer.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"
#include "support/FrameworkTest.h"
#include "support/TraceCapture.h"

namespace orv::services {
namespace {

using mvscore::CRUD;
using mvscore::ModelRef;
using mvscore::Models;
using mvscore::test::describe;
using mvscore::test::Messages;
using orv::test::errorOf;
using platform::Files;
using rt::list;
using rt::record;

// Entries stand newest first: config, applied after profile, comes before it, so a load meets the
// reference to profile 1 ahead of that profile's own entry. Repeated texts are written as R and
// their index in order of first appearance, counted from 0: "mvscore.CRUD" is R0, "profile" R7 and
// "abc" R9.
const std::string kWorkedExample =
    "lwy12:mvscore.CRUDy6:Update:3y6:configzby14:currentProfilecy16:mvscore.ModelRefy2:idi1y5:modely7:profilegy6:"
    "scoresby3:abci2hhwR0R1:3R7i1by4:nameR9y23:noTimeLimitModeProgresslzzzhy18:normalModeProgressli2zzhy18:"
    "expertModeProgresslzzzhy11:soundVolumed0.5y11:musicVolumei1y10:fullScreenty12:gameplayModey10:normalModehh";

// The order of the fields matters, since the first test compares the serialized text character by
// character with kWorkedExample.
Value profileRecord() {
  return record({{"name", "abc"},
                 {"noTimeLimitModeProgress", list({0, 0, 0})},
                 {"normalModeProgress", list({2, 0, 0})},
                 {"expertModeProgress", list({0, 0, 0})},
                 {"soundVolume", 0.5},
                 {"musicVolume", 1},
                 {"fullScreen", true},
                 {"gameplayMode", "normalMode"}});
}

Value configRecord() { return record({{"currentProfile", ModelRef::make("profile", 1)}, {"scores", record({{"abc", 2}})}}); }

/// The records of a store text, one text per entry, sorted: the same records in any order compare equal.
std::vector<std::string> recordsOf(const std::string& text) {
  std::vector<std::string> out;
  for (const Value& entry : rt::itemsOf(platform::Unserializer::run(text, Storage::types()))) out.push_back(describe(entry));
  std::sort(out.begin(), out.end());
  return out;
}

/// The error text without the file name the reader adds at its end.
std::string withoutFile(std::string text, const std::string& file) {
  for (const std::string& tail : {" in " + file, " " + file}) {
    auto at = text.find(tail);
    if (at != std::string::npos) text.erase(at, tail.size());
  }
  return text;
}

/// A model store bound to a storage service on a file in a fresh folder, as the game sets them up.
class StorageTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    file = dir / "profiles.dat";
    connect();
  }
  // Can be called again within a test to act as a restart: the file stays, while the model store
  // and the service are replaced by empty ones. It needs `file` to be set, and a listener on the
  // old store has to be made anew.
  void connect() {
    models = mvscore::test::makeStore();
    storage = mvscore::Service::create<Storage>(record({{"fileName", Value(file)}}));
    models->bind(storage);
  }
  // Declared first and so destroyed last: the references to the store and the service are let go
  // before the folder.
  platform::test::TempFolder dir;
  std::string file;
  Ref<Models> models;
  Ref<Storage> storage;
};

TEST_F(StorageTest, WritesTheStoreRecordByRecordInTheTaggedText) {
  storage->apply(CRUD::Update("profile", 1, profileRecord()));
  storage->apply(CRUD::Update("config", 0, configRecord()));
  EXPECT_EQ(storage->serialize(), kWorkedExample);
  ASSERT_TRUE(storage->sync());
  EXPECT_EQ(Files::readText(file), kWorkedExample);
}

TEST_F(StorageTest, EncodesTextsAndCachesRepeatedOnes) {
  struct Case {
    const char* what;
    std::vector<std::pair<int, Value>> records;  // "p" records by id, in the order they arrive
    const char* text;
  };
  // The length before a text counts its escaped form: "100%" becomes 100%25, so 6, and "a b" with
  // an accented e becomes 1 + 3 + 1 + 6 = 11 characters. In the reference case "p" is text 2 and
  // "n" text 3, hence R2 and R3. Zero has its own tag, and 2.0 is written like the integer 2.
  const Case cases[] = {
      {"an empty store", {}, "lh"},
      {"a percent sign", {{0, record({{"n", "100%"}})}}, "lwy12:mvscore.CRUDy6:Update:3y1:pzby1:ny6:100%25hh"},
      {"non-ASCII letters count their encoded length",
       {{0, record({{"n", "a b\xC3\xA9"}})}},
       "lwy12:mvscore.CRUDy6:Update:3y1:pzby1:ny11:a%20b%C3%A9hh"},
      {"a text met again, as key or value, is a reference",
       {{0, record({{"n", "p"}})}, {1, record({{"n", "n"}})}},
       "lwy12:mvscore.CRUDy6:Update:3y1:pi1by1:nR3hwR0R1:3R2zbR3R2hh"},
      {"numbers by kind", {{0, record({{"a", -3}, {"b", 2.0}, {"c", 0.1}})}},
       "lwy12:mvscore.CRUDy6:Update:3y1:pzby1:ai-3y1:bi2y1:cd0.1hh"},
  };
  for (const Case& c : cases) {
    // A new service for each case, as both records and their order would otherwise carry over into
    // the next expected text.
    auto s = mvscore::Service::create<Storage>(record({{"fileName", Value(file)}}));
    for (const auto& [id, data] : c.records) s->apply(CRUD::Update("p", id, data));
    EXPECT_EQ(s->serialize(), c.text) << c.what;
  }
}

TEST_F(StorageTest, ReadingAndSavingAgainKeepsTheRecordsAndRestoresTheModels) {
  Files::writeText(file, kWorkedExample);
  Messages created(*models, "created");
  orv::test::TraceCapture trace;
  ASSERT_TRUE(storage->syncFirst());
  // The numbers mark the stages of a load that runs to its end; a load that finds no file stops
  // after the first.
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"SYNC >> 1", "SYNC >> 2", "SYNC >> 3", "SYNC >> 4", "SYNC >> 5"}));

  // The configuration came first and named profile 1 before its own entry.
  EXPECT_EQ(created.texts(), (std::vector<std::string>{"Model(profile,1)", "Model(config,0)"}));
  Value config = Value(models->instance("config", 0));
  // Compares object identity: the reference in the configuration and the profile's own entry must
  // lead to one model. The entry fills the model that the reference had already brought into
  // being, so it is announced once.
  EXPECT_EQ(Dynamo::get(config, ORV_SYM("currentProfile")).object(), models->instance("profile", 1).get());
  EXPECT_EQ(Dynamo::get(Value(models->instance("profile", 1)), ORV_SYM("name")).str(), "abc");
  // The counter stands one past the highest restored id, 1 + 1 = 2, which keeps id 1 from being
  // handed out again.
  EXPECT_EQ(models->ids()->get(ORV_SYM("profile")).intValue(), 2);

  EXPECT_EQ(recordsOf(storage->serialize()), recordsOf(kWorkedExample));
}

TEST_F(StorageTest, ModelChangesMergeIntoTheRecordsAndReachTheFileOnlyOnSync) {
  Files::writeText(file, kWorkedExample);
  ASSERT_TRUE(storage->syncFirst());
  Ref<mvscore::Model> profile = models->instance("profile", 1);
  profile->apply(record({{"soundVolume", 0.25}, {"normalModeProgress", list({3})}}));
  models->instance("config", 0)->apply(record({{"scores", record({{"new", 5}})}}));

  EXPECT_EQ(describe(storage->record("profile", 1)),
            "{name:abc,noTimeLimitModeProgress:l[0,0,0],normalModeProgress:l[3],expertModeProgress:l[0,0,0],"
            "soundVolume:0.25,musicVolume:1,fullScreen:true,gameplayMode:normalMode}");
  // Nested records merge key by key, so "abc" survives next to "new". Lists do not: the
  // three-element normalModeProgress was replaced whole by the single 3.
  EXPECT_EQ(describe(Dynamo::get(storage->record("config", 0), ORV_SYM("scores"))), "{abc:2,new:5}");
  EXPECT_EQ(Files::readText(file), kWorkedExample);

  // A deleted profile leaves the next file; its score stays, as scores are only ever merged.
  profile->drop();
  ASSERT_TRUE(storage->sync());
  // The configuration still refers to profile 1 after its deletion; dropping a model removes its
  // own record and leaves references in other records alone.
  EXPECT_EQ(recordsOf(Files::readText(file)),
            (std::vector<std::string>{"Update(config,0,{currentProfile:Ref(profile,1),scores:{abc:2,new:5}})"}));
}

TEST_F(StorageTest, DefaultsAModelAnnouncesWhileMadeNeitherHideTheFileNorGoMissing) {
  // A fresh model's defaults reach the record through the model's own announcement.
  models->create(mvscore::ModelRequest::make("tuned", record({{"name", "new"}})));
  // The default volume stands before the name because it was announced while the model was being
  // made, ahead of the fields from the request.
  EXPECT_EQ(describe(storage->record("tuned", 0)), "{volume:1,name:new}");

  Files::writeText(file, "lwy12:mvscore.CRUDy6:Update:3y5:tunedzby6:volumed0.25hh");
  // Starts over with an empty store, so that model 0 is made by the load. Its default volume of 1
  // is announced on the way and must not replace the 0.25 from the file.
  connect();
  ASSERT_TRUE(storage->syncFirst());
  EXPECT_DOUBLE_EQ(Dynamo::get(Value(models->instance("tuned", 0)), ORV_SYM("volume")).floatValue(), 0.25);
  EXPECT_EQ(describe(storage->record("tuned", 0)), "{volume:0.25}");
}

// Four messages go in and two come out on rData: Create and Read neither change the records nor
// are passed on. The Delete then removes the one record the Update had made, leaving an empty
// list.
TEST_F(StorageTest, CreateAndReadFromTheStoreAreNotKept) {
  Messages rData(*storage, "rData");
  storage->apply(CRUD::Create("p", record({})));
  storage->apply(CRUD::Read("p", 0));
  storage->apply(CRUD::Update("p", 0, record({{"a", 1}})));
  storage->apply(CRUD::Delete("p", 0));
  EXPECT_EQ(rData.texts(), (std::vector<std::string>{"Update(p,0,rec{a:1})", "Delete(p,0)"}));
  EXPECT_EQ(storage->serialize(), "lh");
}

TEST_F(StorageTest, NoFileIsAFirstStart) {
  orv::test::TraceCapture trace;
  EXPECT_FALSE(storage->syncFirst());
  EXPECT_EQ(trace.lines, (std::vector<std::string>{"SYNC >> 1"}));
}

TEST_F(StorageTest, ADamagedStoreIsRefusedWholeBeforeAnythingIsReplayed) {
  const std::string entry = "wy12:mvscore.CRUDy6:Update:3y1:pzby1:ny1:ah";  // Update(p, 0, {n: a})
  struct Case {
    std::string text;
    std::string error;
  };
  // The cases move from broken text, through unknown types and wrong arguments, to well-formed
  // entries with unacceptable contents. Several put a good entry before the bad one, to show that
  // the good one is not replayed either. Positions count from 0: "l", the 43 characters of `entry`
  // and "h" put the junk at 45. The largest int is refused as an id; one past it, where the id
  // counter would stand, does not fit an int.
  const Case cases[] = {
      {kWorkedExample.substr(0, 1), "Unexpected end of data at position 1"},
      {kWorkedExample.substr(0, 20), "Invalid string length at position 20"},
      {kWorkedExample.substr(0, 60), "Unexpected end of data at position 60"},
      {kWorkedExample.substr(0, 110), "Invalid string length at position 105"},
      {kWorkedExample.substr(0, kWorkedExample.size() - 1), "Unexpected end of data at position 315"},
      {"", "Unexpected end of data at position 0"},
      {"lXh", "Invalid char X at position 1"},
      {"ly99:abch", "Invalid string length at position 1"},
      {"lwy12:mvscore.CRUDy6:Update:3y1:pzby1:ncy9:evil.Evilghh", "Class not found evil.Evil at position 39"},
      {"lwy9:evil.Enumy6:Update:0h", "Enum not found evil.Enum at position 1"},
      {"lwy12:mvscore.CRUDy4:Make:0h", "Invalid constructor at position 1"},
      {"lwy12:mvscore.CRUDy6:Update:2y1:pzh", "Invalid Arg Count at position 1"},
      {"lwy12:mvscore.CRUDy6:Update:3y1:pzby1:ncy16:mvscore.ModelRefy2:idy1:xghh",
       "Invalid value for field id of mvscore.ModelRef (Invalid cast: mvscore.ModelRef.id cannot hold \"x\") at "
       "position 60"},
      {"lwy12:mvscore.CRUDy6:Create:2y1:pbhh", "Can't create model by another service request"},
      {"by1:azh", "Invalid store: the content is not a list"},
      {"lzh", "Invalid store entry 0: not a model message but 0"},
      {"lwy12:mvscore.CRUDy6:Update:3y1:pi1y1:xh", "Invalid store entry 0: the record is not a map"},
      {"lwy12:mvscore.CRUDy6:Delete:2y1:py1:0h", "Invalid store entry 0: the id is not an integer"},
      {"lwy12:mvscore.CRUDy6:Update:3y1:pi2147483647nh", "Invalid store entry 0: the id 2147483647 is out of range"},
      {"lwy12:mvscore.CRUDy4:Read:2y1:pi-1h", "Invalid store entry 0: the id -1 is out of range"},
      {"l" + entry + "wR0R1:3R2i1by1:rlcy16:mvscore.ModelRefy2:idi-2y5:modelR2ghhh",
       "Invalid store entry 1: the reference to p -2 is out of range"},
      {"l" + entry + "wR0R1:3zzbhh", "Invalid store entry 1: the model key is not a text"},
      {"l" + entry + "wR0y6:Create:2R2bhh", "Can't create model by another service request"},
      {"l" + entry + entry.substr(0, 30), "Invalid string length at position 74"},
      {"l" + entry + "h" + "junk", "Unexpected data after the value at position 45"},
  };
  orv::test::TraceCapture quiet;
  for (const Case& c : cases) {
    Files::writeText(file, c.text);
    connect();
    // Has to come after connect(), which replaces the model store this listens to.
    Messages created(*models, "created");
    // Damage throws, unlike a missing file, for which syncFirst() just returns false; a caller can
    // thus tell a first start from a store it must not treat as empty.
    EXPECT_EQ(withoutFile(errorOf([&] { storage->syncFirst(); }), file), c.error) << c.text;
    EXPECT_TRUE(created.items.empty()) << c.text;
    EXPECT_EQ(storage->serialize(), "lh") << c.text;
  }
}

TEST_F(StorageTest, AFailedSaveKeepsTheOldFileAndTheNextSaveWritesTheRecords) {
  storage->apply(CRUD::Update("p", 0, record({{"n", "old"}})));
  ASSERT_TRUE(storage->sync());
  const std::string old = Files::readText(file);
  storage->apply(CRUD::Update("p", 0, record({{"n", "new"}})));

  // Both steps lie before the new text takes the place of the old file, so a failure at either
  // must leave the old text readable and clean up the temporary file.
  for (auto failAt : {Files::WriteStep::TempWritten, Files::WriteStep::TempSynced}) {
    Files::setWriteHook([failAt](Files::WriteStep step, const std::string&) {
      if (step == failAt) throw rt::Error("No space left on device");
    });
    orv::test::TraceCapture trace;
    EXPECT_FALSE(storage->sync());
    // The hook is set for Files as a whole, not for this service. It is taken off before the
    // ASSERT below, which may leave the test early and would let the hook break later saves.
    Files::setWriteHook(nullptr);
    ASSERT_EQ(trace.lines.size(), 1u);
    EXPECT_EQ(trace.lines[0], "SYNC FAILED >> No space left on device");
    EXPECT_EQ(Files::readText(file), old);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"profiles.dat"}));
  }

  // The failed saves left the changed record in memory, so trying again needs no second Update.
  ASSERT_TRUE(storage->sync());
  EXPECT_EQ(recordsOf(Files::readText(file)), (std::vector<std::string>{"Update(p,0,{n:new})"}));
}

TEST_F(StorageTest, SavesThatCannotBeWrittenAreTracedAndTheGameGoesOn) {
  auto lost = mvscore::Service::create<Storage>(record({{"fileName", Value(dir / "missing/profiles.dat")}}));
  lost->apply(CRUD::Update("p", 0, record({})));
  // A function value has no text form, so this save fails while serializing, before a file is
  // made; the other fails on its missing folder.
  storage->apply(CRUD::Update("p", 0, record({{"f", rt::fn([] {})}})));
  orv::test::TraceCapture trace;
  EXPECT_FALSE(lost->sync());
  EXPECT_FALSE(storage->sync());
  ASSERT_EQ(trace.lines.size(), 2u);
  EXPECT_EQ(trace.lines[0].rfind("SYNC FAILED >> ", 0), 0u);
  EXPECT_NE(trace.lines[0].find("missing/profiles.dat"), std::string::npos);
  EXPECT_EQ(trace.lines[1].rfind("SYNC FAILED >> Can't serialize", 0), 0u) << trace.lines[1];
  EXPECT_FALSE(Files::exists(file));

  // A store linked to what is no regular file (a device, here a FIFO) is left as it is.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  // The relative target is resolved from the link's own folder, which is why the message below
  // names the full path of the FIFO.
  std::filesystem::create_symlink("fifo", dir / "linked.dat");
  auto linked = mvscore::Service::create<Storage>(record({{"fileName", Value(dir / "linked.dat")}}));
  linked->apply(CRUD::Update("p", 0, record({})));
  orv::test::TraceCapture refused;
  // Nothing reads this FIFO, so a blocking open for writing would hang here; the refusal has to
  // come before that.
  EXPECT_FALSE(linked->sync());
  EXPECT_EQ(refused.lines, (std::vector<std::string>{"SYNC FAILED >> Can't write file " + (dir / "linked.dat") +
                                                     ": it leads to " + (dir / "fifo") + ", which is not a regular file"}));
  EXPECT_TRUE(std::filesystem::is_fifo(dir / "fifo"));
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fifo", "linked.dat"}));
}

/// The two records a save of generation n holds; `check` makes a mix of two generations visible.
bool saveGeneration(Storage& s, int n) {
  std::string check;
  // The generation is repeated 200 times, "7-7-7-..." for 7, so that a text pieced together from
  // two saves would not match the one rebuilt in generationIn().
  for (int i = 0; i < 200; ++i) check += std::to_string(n) + "-";
  s.apply(CRUD::Update("p", 0, record({{"n", n}, {"check", Value(check)}})));
  s.apply(CRUD::Update("p", 1, record({{"n", n}})));
  return s.sync();
}

/// The generation a store file holds; fails the test when the file is damaged or mixed.
int generationIn(const std::string& file) {
  Value entries = platform::Unserializer::run(Files::readText(file), Storage::types(), file);
  std::vector<Value> items = rt::itemsOf(entries);
  EXPECT_EQ(items.size(), 2u);
  // EXPECT_EQ records the failure but carries on, so this return guards the indexing below; -1 is
  // no generation that is ever saved.
  if (items.size() != 2) return -1;
  // Entries are stored newest first, so record 0, which carries the check text, is the second
  // item. Argument 2 of an Update is its data, after the model key and the id.
  Value first = CRUD::arg(items[1], 2), second = CRUD::arg(items[0], 2);
  int n = Dynamo::get(first, ORV_SYM("n")).intValue();
  std::string check;
  for (int i = 0; i < 200; ++i) check += std::to_string(n) + "-";
  EXPECT_EQ(Dynamo::get(first, ORV_SYM("check")).str(), check);
  EXPECT_EQ(Dynamo::get(second, ORV_SYM("n")).intValue(), n);
  return n;
}

// Linux lists one entry in this folder for each thread of the process.
size_t threadCount() {
  size_t n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A process killed at any moment of a save leaves the previous file or the new one. No program
// object here: the child forks from a process with one thread, only saves and never returns.
TEST(StorageCrash, AProcessKilledWhileSavingLeavesTheOldRecordsOrTheNew) {
  // There is no fixture here, so the test registers the packages itself, before the forks, and
  // each child inherits them.
  mvscore::registerPackage();
  registerPackage();
  // Only the forking thread lives on in the child. A lock held by another thread at that moment
  // would stay locked there for good.
  ASSERT_EQ(threadCount(), 1u) << "fork needs a single-threaded process";
  platform::test::TempFolder dir;
  const std::string file = dir / "profiles.dat";
  {
    auto first = mvscore::Service::create<Storage>(record({{"fileName", Value(file)}}));
    ASSERT_TRUE(saveGeneration(*first, 0));
  }

  // The fixed seed repeats the same pauses from one test run to the next, though where in a save a
  // kill lands still depends on scheduling.
  std::mt19937 random(20261214);
  int last = 0, progressed = 0;
  for (int run = 0; run < 30; ++run) {
    // Starts above the generation last read from the file, so what this child writes can be told
    // from what was there before.
    const int start = last + 1;
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The first save done is reported, so that the kill falls inside the loop of saves; the
      // pauses between the steps of a save make most kills land inside one.
      Files::setWriteHook([](Files::WriteStep, const std::string&) { usleep(1000); });
      auto s = mvscore::Service::create<Storage>(record({{"fileName", Value(file)}}));
      // _exit() ends the child without running destructors or exit handlers, which belong to the
      // parent's test and its folder. The byte is sent only after the first save has succeeded.
      if (!saveGeneration(*s, start) || write(ready[1], "r", 1) != 1) _exit(3);
      for (int n = start + 1;; ++n)
        if (!saveGeneration(*s, n)) _exit(3);
    }
    // The parent must close its copy of the writing end. If the child died before reporting,
    // read() would otherwise wait forever instead of returning 0.
    close(ready[1]);
    char signal = 0;
    EXPECT_EQ(read(ready[0], &signal, 1), 1);
    close(ready[0]);
    usleep(std::uniform_int_distribution<useconds_t>(0, 60000)(random));
    kill(child, SIGKILL);
    int status = 0;
    // Waiting confirms that the child is gone, so nothing writes to the file while it is read
    // below.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself, status " << status;

    const int n = generationIn(file);
    // With last = 4 and start = 5, reading 4 means no new save landed and 5 or more means one did;
    // 3 would mean that a finished save was lost. As the child reports its first save, the final
    // count expects the second outcome in all 30 runs.
    EXPECT_TRUE(n == last || n >= start) << "run " << run << " read generation " << n << " after " << last;
    if (n >= start) ++progressed;
    last = n;
  }
  // Each child saved at least once before it was killed, and some were killed inside a save,
  // leaving their temporary file behind.
  EXPECT_EQ(progressed, 30);
  EXPECT_GT(dir.entries().size(), 1u);
}

}  // namespace
}  // namespace orv::services
