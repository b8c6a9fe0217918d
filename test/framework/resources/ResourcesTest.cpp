/*
 * Checks how a resource name turns into an answer: it becomes a file name, the file's ending picks
 * a load operation, and the callback gets the value from the cache or from a finished load.
 * LoaderTest reads files of a temporary folder through CountingResources, while EngineLoaderTest
 * swaps in engine loaders that answer a chosen status. With a queue configured, a lookup merely
 * enqueues, so tests look up, call settle() to run frames and then check; without one, the lookup
 * completes inside the call. Error records from the listeners collect in the fixture's `reports`.
 */
#include "framework/resources/Resources.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "framework/closures/Pin.h"
#include "framework/resources/EAbsent.h"
#include "framework/resources/ResourcesFixture.h"
#include "platform/display/Loader.h"
#include "platform/io/ByteArray.h"
#include "platform/io/URLLoader.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"
#include "support/TraceCapture.h"

namespace orv::resources::test {
namespace {

using platform::BitmapData;

class LoaderTest : public ResourcesTest {
 protected:
  /// A loader of this test's folder on the loading queue, with a default extension.
  Ref<CountingResources> queued(const std::string& extension, const Value& more = rt::record()) {
    Value params = rt::record({{"urlPrefix", prefix()}, {"defaultExtension", extension}, {"asyncName", "loadingThread"}});
    // Extra settings such as "on" or "mappings" have to join the record here, since make() hands
    // the finished record to construct() and the loader is configured from it.
    Dynamo::merge(params, more);
    return CountingResources::make(params);
  }
  /// Counts "ioError" reports and keeps their records.
  Value listener() {
    // The callback captures `this` and writes into the fixture, so the loader that holds it must
    // not report after the test has ended.
    return Value(rt::fn([this](Value report) { reports.push_back(report); }));
  }
  // In order of arrival, and shared by the loaders a test makes: a test with several cases either
  // clears it between them or counts on from the earlier reports.
  std::vector<Value> reports;
};

// An absent setting and a null one differ: "x" becomes "x." in the first case and stays "x" in the
// second, so null is how to switch the extension off. The mapping is applied before the extension:
// "level" turns into "maps/one", which has no dot, and then into "maps/one.json".
TEST_F(LoaderTest, NamesBecomeFileNames) {
  struct Case {
    const char* what;
    Value params;
    const char* name;
    const char* file;
  } cases[] = {
      {"the default extension is appended", rt::record({{"defaultExtension", "json"}}), "localization",
       "localization.json"},
      {"a name with a dot keeps its file name", rt::record({{"defaultExtension", "json"}}), "fonts/a.fh", "fonts/a.fh"},
      {"no configured extension leaves a single dot", Value(), "x", "x."},
      {"a null extension appends nothing", rt::record({{"defaultExtension", Value()}}), "x", "x"},
      {"a mapping wins and still gets the extension",
       rt::record({{"defaultExtension", "json"}, {"mappings", rt::record({{"level", "maps/one"}})}}), "level",
       "maps/one.json"},
  };
  for (const Case& c : cases) EXPECT_EQ(Resources::make(c.params)->extendedFilename(c.name), c.file) << c.what;
}

TEST_F(LoaderTest, TheEndingChoosesTheLoadOperation) {
  writeText("aDesc.fh", "glyphs");
  writeText("xjson", "{\"v\": 2}");
  writeText("notes.txt", "hello");
  // The null extension keeps the names as written, so "xjson" reaches the type choice without a
  // dot. It is still parsed as JSON, which shows that the end of the name is compared and not the
  // part after a dot. "aDesc.fh" is answered as text through the `types` entry for fh.
  auto loader = Resources::make(rt::record({{"urlPrefix", prefix()},
                                            {"defaultExtension", Value()},
                                            {"types", rt::record({{"fh", "loadText"}})}}));
  struct Case {
    const char* name;
    const char* answer;
  } cases[] = {{"aDesc.fh", "glyphs"}, {"xjson", "{v: 2}"}, {"notes.txt", "hello"}};
  for (const Case& c : cases) {
    std::vector<Value> got;
    // Without a queue the load completes, and calls back, inside the lookup.
    loader->lookup(c.name, collect(got));
    ASSERT_EQ(got.size(), 1u) << c.name;
    EXPECT_EQ(toString(got[0]), c.answer) << c.name;
  }
  // These errors come out of the call itself because no queue is set. An ending without a type and
  // an explicit type without a handler fail in lookup(), whereas a type that names an unknown
  // operation already fails when the loader is made.
  EXPECT_EQ(orv::test::errorOf([&] { loader->lookup("x.zzz", Value()); }), "There is no filetype for: x.zzz");
  EXPECT_EQ(orv::test::errorOf([&] { loader->lookup("notes.txt2", Value(), "nope"); }),
            "There is no handler for: notes.txt2");
  EXPECT_EQ(orv::test::errorOf([] { Resources::make(rt::record({{"types", rt::record({{"q", "loadNothing"}})}})); }),
            "There is no load operation loadNothing");
  // The settings are checked against the declared members, so a misspelt key stops construction
  // instead of being ignored.
  EXPECT_EQ(orv::test::errorOf([] { Resources::make(rt::record({{"colour", 3}})); }), "Undeclared member colour");
}

TEST_F(LoaderTest, LookupsWhileQueuedShareOneReadAndAnswerInOrder) {
  writeText("a.json", "{\"v\": 1}");
  auto loader = queued("json");
  std::vector<std::string> order;
  Value first, second;
  loader->lookup("a", Value(rt::fn([&](Value v) { order.push_back("first"), first = v; })));
  loader->lookup("a", Value(rt::fn([&](Value v) { order.push_back("second"), second = v; })));
  // Nothing has been read at this point, so the second lookup finds the first one's load pending
  // and joins it. That is what keeps the count at one read after settle().
  EXPECT_TRUE(order.empty()) << "the read waits for the queue";
  EXPECT_EQ(loader->reads("a.json"), 0);
  settle();
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(loader->reads("a.json"), 1);
  // Both callers hold the one parsed object and not two equal copies, so a change made through one
  // of them shows in the other.
  EXPECT_TRUE(first.same(second));
  EXPECT_EQ(toString(first), "{v: 1}");

  // Cached: answered inside the lookup, without a read.
  std::vector<Value> again;
  loader->lookup("a", collect(again));
  ASSERT_EQ(again.size(), 1u);
  EXPECT_TRUE(again[0].same(first));
  EXPECT_EQ(loader->reads("a.json"), 1);
}

TEST_F(LoaderTest, TheLoadsAndTheWaitingRequestsAreReadableByName) {
  writeText("a.json", "{\"v\": 1}");
  auto loader = queued("json");
  const Value self(loader);
  // Fetched before the lookups and used to the end of the test: the same queue object has to show
  // requests as they come, are withdrawn and are answered.
  const Value requests = rt::getField(self, "_requests");
  ASSERT_NE(requests.as<closures::Requests>(), nullptr);
  EXPECT_TRUE(toBool(rt::callField(requests, "empty")));
  // Both hooks are kept because each stands for one waiting request: dropping `second` takes one
  // "a" off the list and leaves the other waiting.
  auto first = loader->lookup("a", Value());
  auto second = loader->lookup("a", Value());
  // One load for the file, two lookups waiting for the name.
  const Value loads = rt::getField(self, "_loaders");
  // Loads are keyed by file name and requests by resource name. That is why two lookups of "a"
  // give two entries in the queue but a single load under "a.json".
  ASSERT_TRUE(loads.isHash());
  EXPECT_EQ(loads.dict()->entries().size(), 1u);
  const Value load = Dynamo::get(loads, "a.json");
  ASSERT_NE(closures::IHook::of(load), nullptr);
  EXPECT_FALSE(closures::IHook::of(load)->dropped());
  EXPECT_TRUE(rt::getField(self, "_requests").same(requests)) << "the queue itself, not a copy";
  EXPECT_EQ(toString(rt::callField(requests, "rest")), "{a, a}");
  second->drop();
  EXPECT_EQ(toString(rt::callField(requests, "rest")), "{a}") << "a withdrawn lookup waits no more";

  // A request made on the queue itself waits for the name with the lookups and gets its value.
  Value heard;
  // Going to the queue directly starts no load. The request is answered here because the load
  // begun by the first lookup is still pending under the same name; the returned hook is non-null
  // while the request waits.
  const Value hook = rt::callField(requests, "request", std::vector<Value>{Value("a"), Value(rt::fn([&heard](Value v) {
                                                                              heard = v;
                                                                            }))});
  EXPECT_FALSE(hook.isNull()) << "nothing loaded yet";
  EXPECT_EQ(toString(rt::callField(requests, "rest")), "{a, a}");
  settle();
  EXPECT_TRUE(toBool(rt::callField(requests, "empty")));
  EXPECT_EQ(toString(heard), "{v: 1}");
  EXPECT_FALSE(Dynamo::get(rt::getField(self, "_loaders"), "a.json").isNull()) << "the load is kept by file name";
  first->drop();
}

TEST_F(LoaderTest, AMissingFileIsReportedOnceAndAnsweredWithNull) {
  auto loader = queued("json", rt::record({{"on", rt::record({{"ioError", listener()}})}}));
  std::vector<Value> got;
  loader->lookup("gone", collect(got));
  loader->lookup("gone", collect(got));
  settle();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(toString(Dynamo::get(reports[0], "fileName")), "gone.json");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].isNull() && got[1].isNull());
  // The failure is stored as a marker under the name. lookForResource() shows the marker, while
  // callbacks see a plain null, so the loader can tell a known failure from a name it has not
  // tried yet.
  EXPECT_TRUE(EAbsent::is(loader->lookForResource("gone"))) << "cached as absent";
  // The third lookup finds the marker, so it calls back without settle(), reads nothing and adds
  // no second report: three answers stand against one report.
  loader->lookup("gone", collect(got));
  EXPECT_EQ(got.size(), 3u) << "an absent name is answered at once";
  EXPECT_EQ(reports.size(), 1u);
}

TEST_F(LoaderTest, AMissingFileWithoutAListenerEndsTheJobWithAnError) {
  auto loader = queued("json");
  loader->lookup("x", Value());
  // The lookup returned before the read took place, so the error surfaces from the frame that runs
  // the job. Whoever runs the frames has to expect it.
  EXPECT_EQ(orv::test::errorOf([&] { settle(); }), "Can't load requested resource: x.json- I/O Error");
}

TEST_F(LoaderTest, AWebpImageIsHeldUntilItsLastHolderDrops) {
  writeWebp("sheet.webp", 6, 4);
  auto loader = queued("webp");
  orv::test::TraceCapture traces;
  std::vector<Value> got;
  HookRef one = loader->lookup("sheet", collect(got));
  HookRef two = loader->lookup("sheet", collect(got));
  settle();
  ASSERT_EQ(got.size(), 2u);
  // A bare pointer is enough because `got` keeps the bitmap object alive. Disposing releases the
  // picture but not the object, so disposed() can still be asked after the last drop.
  auto* image = got[0].as<BitmapData>();
  ASSERT_TRUE(image);
  EXPECT_EQ(image->width(), 6);
  EXPECT_EQ(image->height(), 4);
  EXPECT_TRUE(got[1].same(got[0]));
  HookRef three = loader->lookup("sheet", collect(got));  // a cached holder

  // Every holder owns one unit: only the last drop releases the picture.
  one->drop();
  two->drop();
  EXPECT_TRUE(traces.lines.empty());
  EXPECT_FALSE(image->disposed());
  three->drop();
  EXPECT_EQ(traces.lines, (std::vector<std::string>{"<< DISPOSE >> sheet > [BitmapData 6x4]"}));
  EXPECT_TRUE(image->disposed());
  three->drop();
  EXPECT_EQ(traces.lines.size(), 1u) << "a second drop releases nothing";

  // Disposal also took the name out of the cache, so this lookup queues a fresh read and the count
  // goes from 1 to 2. Its hook is discarded without a drop, and the new picture still stays
  // usable: letting a hook go is not the same as dropping it.
  loader->lookup("sheet", collect(got));
  settle();
  EXPECT_EQ(loader->reads("sheet.webp"), 2) << "a released image is read again";
  ASSERT_EQ(got.size(), 4u);
  EXPECT_FALSE(got[3].as<BitmapData>()->disposed());
}

TEST_F(LoaderTest, ACancelledStarterStrandsNobody) {
  writeText("a.json", "1");
  writeText("b.json", "2");
  auto loader = queued("json");

  // The starter drops before its job runs while another lookup waits: the load goes on for it.
  std::vector<Value> got;
  HookRef starter = loader->lookup("a", collect(got));
  loader->lookup("a", collect(got));
  starter->drop();
  settle();
  // One answer for two lookups: the dropped starter is not called back, although the job it queued
  // is the one that read the file.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(toString(got[0]), "1");
  EXPECT_EQ(loader->reads("a.json"), 1);

  // A starter waiting alone cancels its job; the next lookup loads afresh and is answered.
  loader->lookup("b", collect(got))->drop();
  settle();
  // The job was cancelled before it reached the file. The name is not marked absent either,
  // otherwise the next lookup would be answered with null instead of 2.
  EXPECT_EQ(loader->reads("b.json"), 0);
  loader->lookup("b", collect(got));
  settle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(toString(got[1]), "2");
}

TEST_F(LoaderTest, TwoNamesOfOneFileAreBothAnswered) {
  writeText("a.json", "7");
  // "other" maps to "a", so both names lead to "a.json" and share its load. They wait under
  // different names, though, so the finished load has to answer both of them and not just the name
  // that started it.
  auto loader = queued("json", rt::record({{"mappings", rt::record({{"other", "a"}})}}));
  std::vector<Value> got;
  loader->lookup("a", collect(got));
  loader->lookup("other", collect(got));
  settle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(toString(got[0]), "7");
  EXPECT_EQ(toString(got[1]), "7");
  EXPECT_EQ(loader->reads("a.json"), 1);
}

TEST_F(LoaderTest, ADamagedFileIsReportedLikeAMissingOneAndReadAgainLater) {
  // Both files exist and can be read; they fail in decoding. The first has a picture's header with
  // no picture behind it, the second a JSON object cut off before its value.
  writeText("bad.webp", "RIFF0000WEBPVP8 garbage");
  writeText("bad.json", "{\"v\": ");
  auto loader = queued("webp", rt::record({{"on", rt::record({{"ioError", listener()}})}}));
  std::vector<Value> got;
  loader->lookup("bad", collect(got));
  // The name already has a dot, so the default "webp" is not appended and the JSON file is loaded
  // through the same loader.
  loader->lookup("bad.json", collect(got));
  settle();
  ASSERT_EQ(got.size(), 2u);
  // The callers see the same null as for a missing file, but here no absent marker is stored. A
  // stored marker would keep the mended file from being read.
  EXPECT_TRUE(got[0].isNull() && got[1].isNull());
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(toString(Dynamo::get(reports[0], "fileName")), "bad.webp");
  EXPECT_NE(toString(Dynamo::get(reports[0], "error")).find(prefix() + "bad.webp: "), std::string::npos);
  EXPECT_NE(toString(Dynamo::get(reports[1], "error")).find("Invalid JSON in " + prefix() + "bad.json"),
            std::string::npos);

  // Nothing is kept: the next lookup reads the file again, and gets the mended picture.
  writeWebp("bad.webp", 3, 3);
  loader->lookup("bad", collect(got));
  settle();
  EXPECT_EQ(loader->reads("bad.webp"), 2);
  ASSERT_EQ(got.size(), 3u);
  ASSERT_TRUE(got[2].as<BitmapData>());
  EXPECT_EQ(got[2].as<BitmapData>()->width(), 3);

  // Without a listener the decoder's error, naming the file, ends the job.
  auto plain = queued("webp");
  writeText("worse.webp", "not an image");
  plain->lookup("worse", Value());
  EXPECT_NE(orv::test::errorOf([&] { settle(); }).find(prefix() + "worse.webp: not a WebP image"), std::string::npos);
}

TEST_F(LoaderTest, AJsonFileHoldingNullOrABoolIsAnsweredWithIt) {
  // The waiters of null used to wait for ever (the loader took it for "nothing loaded"), and a Bool
  // is what the request queue's condition answers as a verdict: false would drop the waiters.
  const char* texts[] = {"null", "false", "true", "0"};
  auto loader = queued("json");
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    // A name of its own for each text keeps the cases apart in the shared loader, so the single
    // read counted below belongs to this text.
    const std::string name = std::string("v") + text;
    writeText(name + ".json", text);
    std::vector<Value> got;
    loader->lookup(name, collect(got));
    settle();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(toString(got[0]), text);
    // There is no settle() after this lookup. The second answer must come from the cache, so null
    // and false have to count there as stored values and not as an empty place.
    loader->lookup(name, collect(got));
    EXPECT_EQ(got.size(), 2u) << "answered at once from the cache";
    EXPECT_EQ(loader->reads(name + ".json"), 1);
  }
}

TEST_F(LoaderTest, AFifoADeviceOrAnOverlongTextIsDamagedNotReadForEver) {
  // Each would block, never end or exhaust memory; each is reported at once with the file's name.
  const std::string fifo = folder / "fifo.json", zero = folder / "zero.webp", big = folder / "big.json";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/dev/zero", zero.c_str()), 0);
  writeText("big.json", "");
  // Extending the empty file gives it a size one byte over the limit without writing that much
  // data. The size alone has to be enough for the refusal.
  ASSERT_EQ(::truncate(big.c_str(), static_cast<off_t>(Resources::kMaxTextBytes) + 1), 0);
  auto loader = queued("json", rt::record({{"on", rt::record({{"ioError", listener()}})}}));
  std::vector<Value> got;
  // "zero.webp" keeps its own ending, so the check for a regular file is tested on an image load
  // as well as on a text load.
  for (const char* name : {"fifo", "zero.webp", "big"}) loader->lookup(name, collect(got));
  settle();
  ASSERT_EQ(got.size(), 3u);
  ASSERT_EQ(reports.size(), 3u);
  const std::string errors[] = {
      "Can't read file " + fifo + ": not a regular file",
      "Can't read file " + zero + ": not a regular file",
      "Can't read file " + big + ": " + std::to_string(Resources::kMaxTextBytes + 1) + " bytes; at most " +
          std::to_string(Resources::kMaxTextBytes) + " are allowed",
  };
  // The queue runs the jobs in the order of the lookups, so one index serves the answers, the
  // reports and the expected messages.
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(got[i].isNull()) << i;
    EXPECT_EQ(toString(Dynamo::get(reports[i], "error")), errors[i]);
  }
}

TEST_F(LoaderTest, BytesAndPngImages) {
  BitmapData picture(5, 2, true, 0xFF00FF00);
  picture.savePng(folder / "p.png");
  writeText("raw.bytes", "abc");
  auto loader = Resources::make(rt::record({{"urlPrefix", prefix()}}));
  std::vector<Value> got;
  HookRef png = loader->lookup("p.png", collect(got));
  loader->lookup("raw.bytes", collect(got));
  // An explicit type loads an image's file undecoded.
  loader->lookup("p.png", collect(got), "bytes");
  ASSERT_EQ(got.size(), 3u);
  ASSERT_TRUE(got[0].as<BitmapData>());
  // Pixel (4, 1) is the last one of a 5 x 2 picture, so it also shows that the full size was
  // decoded.
  EXPECT_EQ(got[0].as<BitmapData>()->getPixel32(4, 1), 0xFF00FF00u);
  ASSERT_TRUE(got[1].as<platform::ByteArray>());
  EXPECT_EQ(got[1].as<platform::ByteArray>()->text(), "abc");
  // The first load decides what a name holds: "p.png" is already cached as a bitmap, so the
  // request for "bytes" is answered with that bitmap.
  EXPECT_TRUE(got[2].same(got[0])) << "one cache entry per name, whatever the type";
  png->drop();
}

TEST_F(LoaderTest, ANullCallbackStillLoadsAndHolds) {
  writeWebp("s.webp", 2, 2);
  auto loader = queued("webp");
  HookRef hold = loader->lookup("s", Value());
  settle();
  // The strong reference keeps the bitmap object alive after the cache lets it go, so that
  // disposed() can be read. `hold` is the one holder, so its drop releases the picture and leaves
  // the name empty, not marked absent.
  Ref<BitmapData> image(loader->lookForResource("s").as<BitmapData>());
  ASSERT_TRUE(image);
  hold->drop();
  EXPECT_TRUE(image->disposed());
  EXPECT_TRUE(loader->lookForResource("s").isNull());
}

// ---- Engine loaders

/// The engine's URL loader answering every request with `code`, as a web server would.
class StatusURLLoader : public platform::URLLoader {
 public:
  explicit StatusURLLoader(int code) : code_(code) {}

 protected:
  // Just the status is replaced. The file is still read by the base class, so a case with 200
  // delivers the real content.
  int status(const std::string&) const override { return code_; }

 private:
  int code_;
};

class StatusLoader : public platform::Loader {
 public:
  explicit StatusLoader(int code) : code_(code) {}

 protected:
  // The same replacement for the display loader: a readable picture can be refused by its status
  // alone.
  int status(const std::string&) const override { return code_; }

 private:
  int code_;
};

/// A loader of the test's folder whose engine loaders answer with `status` (0, as for local files,
/// unless told) and stay in view, weakly, for the test.
class EngineResources : public Resources {
 public:
  static Ref<EngineResources> make(const Value& params, int status = 0) {
    auto r = rt::make<EngineResources>();
    // Set before construct(), so the chosen status is in place by the time an engine loader is
    // made.
    r->status_ = status;
    r->construct(params);
    return r;
  }
  // Weak on purpose: a null here shows that Resources released the engine loader, whereas a strong
  // reference would keep it alive and defeat that check. A later load overwrites the member, so it
  // points to the latest loader made.
  rt::Weak<platform::URLLoader> urlLoader;
  rt::Weak<platform::Loader> loader;

 protected:
  Ref<platform::URLLoader> makeURLLoader() override {
    Ref<platform::URLLoader> l = rt::make<StatusURLLoader>(status_);
    urlLoader = l;
    return l;
  }
  Ref<platform::Loader> makeLoader() override {
    Ref<platform::Loader> l = rt::make<StatusLoader>(status_);
    loader = l;
    return l;
  }

 private:
  int status_ = 0;
};

class EngineLoaderTest : public LoaderTest {
 protected:
  /// On the loading queue unless `queued` is false; the type "wait" makes a lookup wait without a load.
  Ref<EngineResources> engine(int status = 0, bool listening = true, bool queued = true) {
    // The handler returns null and starts nothing, so a lookup of this type stays pending until
    // another load, such as useURLLoader() under the same name, settles the name.
    Value wait = Value(rt::fn([](Value, Value) { return Value(); }));
    Value params = rt::record({{"urlPrefix", prefix()}, {"types", rt::record({{"wait", wait}})}});
    if (queued) Dynamo::merge(params, rt::record({{"asyncName", "loadingThread"}}));
    if (listening) {
      // Both kinds of error go into one list, so a failure reported once as each kind would show
      // up as two reports.
      Dynamo::merge(params, rt::record({{"on", rt::record({{"ioError", listener()}, {"httpError", listener()}})}}));
    }
    return EngineResources::make(params, status);
  }
  /// Whether the engine object still has any of the three listeners.
  static bool listened(platform::EventDispatcher* d) {
    // A weak pointer whose loader is gone gives null, which counts as having no listeners.
    if (!d) return false;
    for (const char* type : {"complete", "ioError", "httpStatus"}) {
      if (d->hasListener(type)) return true;
    }
    return false;
  }
};

TEST_F(EngineLoaderTest, AFileComesThroughTheUrlLoaderOnALaterFrameAndTheGroupIsDropped) {
  writeText("note.txt", "hello");
  // Local files answer with status 0 and a web server's OK with 200; neither is an error.
  for (int status : {0, 200}) {
    SCOPED_TRACE(status);
    auto loader = engine(status);
    // The callback gets the value and the resource name, and what it returns is what gets cached:
    // "hello" and "note" become "hello note".
    const Value upper = Value(rt::fn([](Value v, Value name) { return Value(toString(v) + " " + toString(name)); }));
    HookRef load = loader->useURLLoader("note", "note.txt", upper, Value("text"));
    EXPECT_TRUE(loader->lookForResource("note").isNull()) << "nothing arrives inside the call";
    settle();
    EXPECT_EQ(toString(loader->lookForResource("note")), "hello note");
    EXPECT_EQ(loader->urlLoader.get(), nullptr) << "the group's release lets the engine loader go";
    EXPECT_TRUE(load->dropped());
    EXPECT_TRUE(reports.empty());
  }
}

TEST_F(EngineLoaderTest, ErrorsAreReportedOrRaisedAndCachedAsAbsent) {
  writeText("there.txt", "x");
  const struct {
    const char* name;
    const char* file;
    int status;
    const char* event;  // the type of the engine event reported
    int reportedStatus;
    const char* error;  // raised without a listener
  } cases[] = {
      {"a missing file", "gone.txt", 0, "ioError", -1, "Can't load requested resource: gone.txt- I/O Error"},
      {"a server's error status", "there.txt", 404, "httpStatus", 404,
       "HTTP server returned error status while loading there.txt. Status:404"},
      {"a missing file behind an odd status", "gone.txt", 500, "httpStatus", 500,
       "HTTP server returned error status while loading gone.txt. Status:500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reports.clear();
    auto loader = engine(c.status);
    std::vector<Value> got;
    // Registered before the load, so a request is already waiting under "r" when the failure
    // arrives and must be answered with null instead of being left behind.
    HookRef waiting = loader->lookup("r", collect(got), "wait");
    HookRef load = loader->useURLLoader("r", c.file, Value(), Value());
    settle();
    // In the third case the status 500 and the missing file could both report. The status comes
    // first and its report releases the group, so no ioError follows.
    ASSERT_EQ(reports.size(), 1u) << "one report; the group's other listeners are gone";
    EXPECT_EQ(toString(Dynamo::get(reports[0], "fileName")), c.file);
    const Value evt = Dynamo::get(reports[0], "evt");
    EXPECT_EQ(toString(Dynamo::get(evt, "type")), c.event);
    if (c.reportedStatus >= 0) EXPECT_EQ(toString(Dynamo::get(evt, "status")), std::to_string(c.reportedStatus));
    EXPECT_TRUE(EAbsent::is(loader->lookForResource("r")));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_TRUE(got[0].isNull()) << "the waiting lookup is answered with null";
    // The report's event still names the engine loader; its listeners are gone.
    EXPECT_FALSE(listened(loader->urlLoader.get()));

    // The same failure with nobody listening: it is raised out of settle() and not recorded.
    auto unheard = engine(c.status, false);
    HookRef unheardLoad = unheard->useURLLoader("r", c.file, Value(), Value());
    EXPECT_EQ(orv::test::errorOf([&] { settle(); }), c.error);
  }
}

TEST_F(EngineLoaderTest, DroppingTheHookBeforeTheFileArrivesDropsTheListenersAndTheJob) {
  writeText("note.txt", "hello");
  auto loader = engine();
  HookRef load = loader->useURLLoader("note", "note.txt", Value(), Value());
  load->drop();
  settle();
  EXPECT_TRUE(loader->lookForResource("note").isNull());
  EXPECT_EQ(loader->urlLoader.get(), nullptr);

  // Without a loading queue the engine load starts at once and its file comes on a later frame.
  auto direct = engine(0, true, false);
  HookRef started = direct->useURLLoader("note", "note.txt", Value(), Value());
  ASSERT_TRUE(listened(direct->urlLoader.get()));
  // Locked to a strong reference so that the engine loader outlives the drop and its listeners can
  // still be asked for.
  Ref<platform::URLLoader> engineLoader = direct->urlLoader.lock();
  started->drop();
  EXPECT_FALSE(listened(engineLoader.get())) << "all three listeners go together";
  settle();
  EXPECT_TRUE(direct->lookForResource("note").isNull());
}

TEST_F(EngineLoaderTest, APictureComesThroughTheDisplayLoadersInformation) {
  BitmapData picture(3, 2, true, 0xFF112233);
  picture.savePng(folder / "p.png");
  writeText("broken.png", "not a picture");
  auto loader = engine();
  HookRef good = loader->useLoader("p", "p.png", Value(), Value());
  HookRef bad = loader->useLoader("broken", "broken.png", Value(), Value());
  EXPECT_TRUE(loader->lookForResource("p").isNull());
  settle();
  // The cached value is the loader's information object, not the bitmap itself; the picture is its
  // `content`. It remains usable after the loader behind it has been released.
  auto* info = loader->lookForResource("p").as<platform::LoaderInfo>();
  ASSERT_TRUE(info);
  ASSERT_TRUE(info->content);
  EXPECT_EQ(info->content->getPixel32(2, 1), 0xFF112233u);
  EXPECT_EQ(info->url, prefix() + "p.png");
  EXPECT_EQ(loader->loader.get(), nullptr) << "unloaded and let go";
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(toString(Dynamo::get(reports[0], "fileName")), "broken.png");
  EXPECT_TRUE(EAbsent::is(loader->lookForResource("broken")));

  // "p.png" loaded correctly a moment ago, so the 403 alone is what makes the name absent here.
  auto refused = engine(403);
  HookRef refusedLoad = refused->useLoader("p", "p.png", Value(), Value());
  settle();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(toString(Dynamo::get(Dynamo::get(reports[1], "evt"), "status")), "403");
  EXPECT_TRUE(EAbsent::is(refused->lookForResource("p")));
}

}  // namespace
}  // namespace orv::resources::test
