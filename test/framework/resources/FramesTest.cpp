/*
 * Checks how sprite-sheet descriptors become frames, and how the Frames library loads, shares and
 * releases frame sequences. The first part cuts pictures in memory with makeFrames and compares
 * boxes or error texts. The second goes through lookup with files on disk: a lookup finds a layout
 * record or a descriptor file, loads the picture, cuts it and hands the sequence to the callback
 * once settle has run the queue. A ready sequence stays cached until compact finds that nobody
 * holds it. Big sequences decode a part when its first frame is asked for and release the part
 * before.
 */
#include "framework/resources/Frames.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <set>

#include "framework/Context.h"
#include "framework/resources/ResourcesFixture.h"
#include "platform/display/Bitmap.h"
#include "runtime/Dict.h"
#include "runtime/IntHash.h"
#include "support/Errors.h"
#include "support/TraceCapture.h"

namespace orv::resources::test {
namespace {

using platform::BitmapData;
using Box = std::array<double, 8>;  // width, height, atlasLeft, atlasTop, trimLeft, trimTop, trimWidth, trimHeight

// Flattens frames to numbers so that whole lists can be compared. A null frame becomes eight times
// -1, which no cut frame matches, and anything that is not an array becomes an empty list.
std::vector<Box> boxes(const Value& frames) {
  std::vector<Box> out;
  if (!frames.isArray()) return out;
  for (const Value& v : frames.array()->items()) {
    auto* f = v.as<Frame>();
    if (!f) {
      out.push_back({-1, -1, -1, -1, -1, -1, -1, -1});
      continue;
    }
    out.push_back({f->width, f->height, f->atlasLeft, f->atlasTop, f->trimLeft, f->trimTop, f->trimWidth, f->trimHeight});
  }
  return out;
}

// Takes the place first and the size second, while Box holds the size first. A grid cell has no
// trimmed border, so its trim starts at 0, 0 and repeats the cell's size.
Box cell(double x, double y, double w, double h) { return {w, h, x, y, 0, 0, w, h}; }

// The 999 by 999 in "frame" must have no effect: the place comes from "frame", but the size kept
// comes from "spriteSourceSize" and the full box from "sourceSize".
Value atlasEntry(double x, double y, double tx, double ty, double tw, double th, double w, double h) {
  return rt::record({{"frame", rt::record({{"x", x}, {"y", y}, {"w", 999}, {"h", 999}})},
                     {"spriteSourceSize", rt::record({{"x", tx}, {"y", ty}, {"w", tw}, {"h", th}})},
                     {"sourceSize", rt::record({{"w", w}, {"h", h}})}});
}

// Each descriptor is cut and also counted, and both must agree although countFrames gets no
// picture. Edges resolve against the 100 by 50 image: right -20 ends the grid at 80, so two
// columns are 40 wide each. With a height of 25 and 2 columns, a count of 3 puts the third cell at
// 0, 25, in a second row that the grid itself does not have.
TEST(FramesCutting, GridAndAtlasDescriptors) {
  auto image = rt::make<BitmapData>(100, 50);
  struct Case {
    const char* what;
    Value descriptor;
    // Also gives the expected count, so an empty list stands for a descriptor that cuts nothing,
    // as a count of -1 does.
    std::vector<Box> frames;
  } cases[] = {
      {"no descriptor: the whole image", Value(), {cell(0, 0, 100, 50)}},
      {"an empty grid: one cell", rt::record(), {cell(0, 0, 100, 50)}},
      {"two columns", rt::record({{"columns", 2}}), {cell(0, 0, 50, 50), cell(50, 0, 50, 50)}},
      {"right and bottom 0 reach the image's edges",
       rt::record({{"rect", rt::record({{"left", 10}, {"top", 5}, {"right", 0}, {"bottom", 0}})}}),
       {cell(10, 5, 90, 45)}},
      {"a right edge below 0 counts from the image's right",
       rt::record({{"rect", rt::record({{"right", -20}})}, {"columns", 2}}), {cell(0, 0, 40, 50), cell(40, 0, 40, 50)}},
      {"relative: left 0.5 starts at half the width",
       rt::record({{"relative", true}, {"rect", rt::record({{"left", 0.5}})}}), {cell(50, 0, 50, 50)}},
      {"a width wins over the edges", rt::record({{"rect", rt::record({{"left", 10}, {"width", 30}, {"height", 20}})}}),
       {cell(10, 0, 30, 20)}},
      {"a count beyond the grid runs on below it",
       rt::record({{"rect", rt::record({{"height", 25}})}, {"columns", 2}, {"count", 3}}),
       {cell(0, 0, 50, 25), cell(50, 0, 50, 25), cell(0, 25, 50, 25)}},
      {"a smaller count stops early", rt::record({{"columns", 2}, {"rows", 2}, {"count", 1}}), {cell(0, 0, 50, 25)}},
      {"columnsFirst runs down each column", rt::record({{"columns", 2}, {"rows", 2}, {"columnsFirst", 1}}),
       {cell(0, 0, 50, 25), cell(0, 25, 50, 25), cell(50, 0, 50, 25), cell(50, 25, 50, 25)}},
      {"columnsFirst past the grid goes on to the right",
       rt::record({{"rect", rt::record({{"width", 50}})}, {"rows", 2}, {"count", 3}, {"columnsFirst", true}}),
       {cell(0, 0, 50, 25), cell(0, 25, 50, 25), cell(50, 0, 50, 25)}},
      {"cells are not rounded", rt::record({{"columns", 3}, {"count", 2}}),
       {cell(0, 0, 100.0 / 3, 50), cell(100.0 / 3, 0, 100.0 / 3, 50)}},
      {"a negative count cuts nothing", rt::record({{"count", -1}}), {}},
      {"a null \"frames\" is a grid", rt::record({{"frames", Value()}, {"columns", 2}}),
       {cell(0, 0, 50, 50), cell(50, 0, 50, 50)}},
      {"an atlas array in order",
       rt::record({{"frames", rt::array({atlasEntry(4, 5, 1, 2, 6, 7, 8, 9), atlasEntry(0, 0, 0, 0, 1.5, 2.5, 3, 4)})}}),
       {{8, 9, 4, 5, 1, 2, 6, 7}, {3, 4, 0, 0, 0, 0, 1.5, 2.5}}},
      {"atlas keys in byte order: a10 before a2",
       rt::record({{"frames", rt::record({{"a2", atlasEntry(2, 0, 0, 0, 1, 1, 1, 1)},
                                          {"b", atlasEntry(3, 0, 0, 0, 1, 1, 1, 1)},
                                          {"a10", atlasEntry(10, 0, 0, 0, 1, 1, 1, 1)}})}}),
       {{1, 1, 10, 0, 0, 0, 1, 1}, {1, 1, 2, 0, 0, 0, 1, 1}, {1, 1, 3, 0, 0, 0, 1, 1}}},
      {"the one frame of a sheet may leave its place out: it lies at the corner",
       rt::record({{"frames", rt::array({rt::record({{"spriteSourceSize", rt::record({{"w", 3}, {"h", 4}})},
                                                     {"sourceSize", rt::record({{"w", 3}, {"h", 4}})}})})}}),
       {{3, 4, 0, 0, 0, 0, 3, 4}}},
      {"missing atlas offsets are 0",
       rt::record({{"frames", rt::array({rt::record({{"frame", rt::record({{"x", 7}})},
                                                     {"spriteSourceSize", rt::record({{"w", 3}, {"h", 4}})},
                                                     {"sourceSize", rt::record({{"w", 5}, {"h", 6}})}})})}}),
       {{5, 6, 7, 0, 0, 0, 3, 4}}},
      {"the last of fractional cells may end a hair past the picture", rt::record({{"columns", 3}}),
       {cell(0, 0, 100.0 / 3, 50), cell(100.0 / 3, 0, 100.0 / 3, 50), cell(200.0 / 3, 0, 100.0 / 3, 50)}},
  };
  for (const Case& c : cases) {
    Value frames = Frames::makeFrames(c.descriptor, image);
    EXPECT_EQ(boxes(frames), c.frames) << c.what;
    EXPECT_EQ(Frames::countFrames(c.descriptor), static_cast<int>(c.frames.size())) << c.what;
    // The frames share the one picture that was passed in; cutting copies no pixels.
    for (const Value& f : frames.array()->items()) EXPECT_EQ(f.as<Frame>()->bitmapData.get(), image.get()) << c.what;
  }
  EXPECT_TRUE(Frames::makeFrames(rt::record(), nullptr).isNull()) << "no image, no frames";
  // 1000 columns by 1000 rows ask for 1000000 cells, above the limit of 65536, though each number
  // alone is below it.
  EXPECT_EQ(orv::test::errorOf([&] { Frames::makeFrames(rt::record({{"columns", 1000}, {"rows", 1000}}), image); }),
            "A sprite-sheet descriptor cuts 1000000 frames; at most 65536 are allowed");
}

TEST(FramesCutting, AFrameThatCannotShowItsSheetIsAnError) {
  // A 100 x 50 picture; each descriptor is one damage to a good one. Frames that are cut anyway
  // show nothing, or a box no layout can hold.
  auto image = rt::make<BitmapData>(100, 50);
  auto atlas = [](const Value& entry) { return rt::record({{"frames", rt::array({entry})}}); };
  // A lambda rather than a shared value, because the helpers below change the record in place and
  // each case needs an untouched one. It keeps 20 by 50 pixels at 10, 0.
  auto good = [] { return atlasEntry(10, 0, 0, 0, 20, 50, 20, 50); };
  // Replaces one value inside one of the three nested objects, so each case differs from a good
  // entry in a single place.
  auto with = [&](const char* object, const char* key, const Value& v) {
    Value e = good();
    Dynamo::set(Dynamo::get(e, Sym(object)), Sym(key), v);
    return atlas(e);
  };
  // Takes out a whole nested object; its numbers then read as 0, which is why the expected errors
  // speak of 0 x 0 pixels.
  auto without = [&](const char* object) {
    Value e = good();
    e.dict()->remove(Sym(object));
    return atlas(e);
  };
  // A good entry whose place in the picture is `at` (null: none at all).
  auto unplaced = [&](const Value& at) {
    Value e = good();
    e.dict()->remove(Sym("frame"));
    if (!at.isNull()) e.dict()->set(Sym("frame"), at);
    return e;
  };
  // A count of 0 means the whole grid here: the cases that pass it still expect a complaint about
  // a cell or its rect.
  auto grid = [](const Value& rect, int columns, int count) {
    return rt::record({{"rect", rect}, {"columns", columns}, {"count", count}});
  };
  // The numbers follow from the 100 by 50 picture. A frame 20 wide at x 81 ends at 101, one past
  // the right edge. A grid with left -10 is 110 wide, and 2 columns of a grid 1e9 wide give cells
  // of 500000000. A count of 3 in 2 columns puts frame 2 at 0, 50, just below the picture.
  struct Case {
    const char* what;
    Value descriptor;
    // The start of the message after its common opening, so a case can leave out the tail that an
    // earlier one spells out.
    std::string error;
  } cases[] = {
      {"a frame of the wrong type", atlas(Value("walk")), "frame 0 is walk; it must be an object"},
      {"an object of the wrong type", atlas(rt::record({{"sourceSize", 3}})),
       R"(frame 0 "sourceSize" is 3; it must be an object)"},
      {"a number of the wrong type", with("frame", "x", Value("7")), R"(frame 0 "frame" "x" is 7; it must be a number)"},
      {"a frame named by its key", rt::record({{"frames", rt::record({{"walk", rt::record()}})}}),
       R"(frame "walk" is 0 x 0 pixels; a side must be above 0 and at most 16384)"},
      {"an entry with nothing in it", atlas(rt::record()), "frame 0 is 0 x 0 pixels; a side must be above 0"},
      {"no box", without("sourceSize"), "frame 0 is 0 x 0 pixels"},
      {"no pixels kept", without("spriteSourceSize"), "frame 0 keeps 0 x 0 pixels; it must keep some"},
      {"a negative box", with("sourceSize", "w", -20), "frame 0 is -20 x 50 pixels"},
      {"a negative size kept", with("spriteSourceSize", "h", -5), "frame 0 keeps 20 x -5 pixels"},
      {"a negative place in the picture", with("frame", "x", -1),
       "frame 0 takes 20 x 50 pixels at (-1, 0), outside the 100 x 50 picture"},
      {"past the picture's right edge", with("frame", "x", 81), "frame 0 takes 20 x 50 pixels at (81, 0), outside"},
      {"below the picture", with("frame", "y", 1), "frame 0 takes 20 x 50 pixels at (10, 1), outside"},
      {"a box 1e9 wide", with("sourceSize", "w", 1e9), "frame 0 is 1000000000 x 50 pixels; a side must be"},
      {"pixels 1e9 wide", with("spriteSourceSize", "w", 1e9), "frame 0 takes 1000000000 x 50 pixels at (10, 0)"},
      {"pixels before their box", with("spriteSourceSize", "x", -2),
       "frame 0 puts 20 x 50 pixels at (-2, 0) of its 20 x 50 box, outside it"},
      {"pixels past their box", with("spriteSourceSize", "y", 3), "frame 0 puts 20 x 50 pixels at (0, 3) of its"},
      {"a frame of several without its place", rt::record({{"frames", rt::array({good(), unplaced(Value())})}}),
       R"(frame 1 has no "frame" position; every frame of a sheet of several needs one)"},
      {"a frame of several with an empty place", rt::record({{"frames", rt::array({unplaced(rt::record()), good()})}}),
       R"(frame 0 has no "frame" position)"},
      {"a frame of several without its x", rt::record({{"frames", rt::array({good(), unplaced(rt::record({{"y", 0}}))})}}),
       R"(frame 1 "frame" has no "x"; every frame of a sheet of several needs both "x" and "y")"},
      {"a frame of several without its y", rt::record({{"frames", rt::array({unplaced(rt::record({{"x", 10}})), good()})}}),
       R"(frame 0 "frame" has no "y")"},
      {"a named frame of several without its place",
       rt::record({{"frames", rt::record({{"walk0", good()}, {"walk1", unplaced(Value())}})}}),
       R"(frame "walk1" has no "frame" position)"},
      {"an atlas list of no frame", rt::record({{"frames", rt::array({})}}), R"("frames" lists no frame)"},
      {"an atlas object of no frame", rt::record({{"frames", rt::record()}}), R"("frames" lists no frame)"},
      {"a grid's rect of the wrong type", rt::record({{"rect", "all"}}), R"("rect" is all; it must be an object)"},
      {"a grid's number of the wrong type", grid(rt::record({{"left", true}}), 1, 0),
       R"("rect" "left" is true; it must be a number)"},
      {"a grid 1e9 wide", grid(rt::record({{"width", 1e9}}), 2, 0),
       "frame 0 is 500000000 x 50 pixels; a side must be above 0 and at most 16384"},
      {"a grid wider than the picture", grid(rt::record({{"width", 101}}), 1, 0),
       "frame 0 takes 101 x 50 pixels at (0, 0), outside the 100 x 50 picture"},
      {"a grid starting left of the picture", grid(rt::record({{"left", -10}}), 1, 0),
       "frame 0 takes 110 x 50 pixels at (-10, 0), outside"},
      {"a count running past the picture", grid(rt::record(), 2, 3), "frame 2 takes 50 x 50 pixels at (0, 50), outside"},
  };
  for (const Case& c : cases) {
    const std::string error = orv::test::errorOf([&] { Frames::makeFrames(c.descriptor, image); });
    EXPECT_TRUE(error.starts_with("A sprite-sheet descriptor's " + c.error)) << c.what << ": " << error;
  }
}

TEST(FramesCutting, ADescriptorNoSheetCanBeCutByIsAnError) {
  auto image = rt::make<BitmapData>(100, 50);
  // These descriptors fail as a whole, before a frame is reached, so the messages name no frame
  // number. A left edge of 120 leaves 100 - 120 = -20 pixels, and a top edge of 50 leaves a height
  // of 0.
  struct Case {
    const char* what;
    Value descriptor;
    const char* error;
  } cases[] = {
      {"a list", rt::array({1, 2}), "A sprite-sheet descriptor must be an object, not "},
      {"a text", Value("grid"), "A sprite-sheet descriptor must be an object, not grid"},
      {"an atlas of a number", rt::record({{"frames", 3}}),
       "A sprite-sheet descriptor's \"frames\" must be a list or an object, not 3"},
      {"no columns", rt::record({{"columns", 0}}), "A sprite-sheet descriptor has 0 columns; at least 1 is needed"},
      {"negative rows", rt::record({{"rows", -2}}), "A sprite-sheet descriptor has -2 rows; at least 1 is needed"},
      {"a negative width", rt::record({{"rect", rt::record({{"width", -10}})}}),
       "A sprite-sheet descriptor's grid covers -10 x 50 pixels of a 100 x 50 picture; it must cover some"},
      {"a left edge past the right one", rt::record({{"rect", rt::record({{"left", 120}})}}),
       "A sprite-sheet descriptor's grid covers -20 x 50 pixels of a 100 x 50 picture; it must cover some"},
      {"a top edge at the bottom", rt::record({{"rect", rt::record({{"top", 50}})}}),
       "A sprite-sheet descriptor's grid covers 100 x 0 pixels of a 100 x 50 picture; it must cover some"},
  };
  for (const Case& c : cases) {
    const std::string error = orv::test::errorOf([&] { Frames::makeFrames(c.descriptor, image); });
    // Compares the start alone, since the list case leaves open how the list is spelled after
    // "not".
    EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << c.what;
  }
}

// Runs a Frames library over a loader that counts its reads, so a case can show whether a file was
// loaded, shared or left alone.
class LibraryTest : public ResourcesTest {
 protected:
  void SetUp() override {
    ResourcesTest::SetUp();
    // The default extension turns a lookup of walk into walk.webp; a layout's "fileType" can name
    // another.
    images = CountingResources::make(
        rt::record({{"urlPrefix", prefix()}, {"defaultExtension", "webp"}, {"asyncName", "loadingThread"}}));
  }
  // The layout table is shared with the library, not copied: loaded descriptors are written into
  // it, and callers read them there afterwards. more adds further parameters such as
  // "frameProxies".
  Ref<Frames> library(const Value& layouts, const Value& more = rt::record()) {
    Value params = rt::record({{"resources", Value(images)}, {"layouts", layouts}});
    Dynamo::merge(params, more);
    return Frames::make(params);
  }
  /// Looks a name up and settles the queue; answers the sequence delivered.
  Ref<FrameSequence> load(Frames& frames, const std::string& name, HookRef* hook = nullptr) {
    std::vector<Value> got;
    HookRef h = frames.lookup(name, collect(got));
    if (hook) *hook = h;
    settle();
    // Exactly one delivery is expected for one lookup; without one the answer is null instead of a
    // read past the end.
    EXPECT_EQ(got.size(), 1u) << name;
    return got.empty() ? nullptr : Ref<FrameSequence>(got[0].as<FrameSequence>());
  }
  Ref<CountingResources> images;
};

TEST_F(LibraryTest, DescriptorsComeFromTheTableOrBesideTheImage) {
  writeWebp("walk.webp", 40, 10);
  writeText("walk.json", "{\"columns\": 4}");
  writeWebp("plain.webp", 8, 8);
  writeWebp("own.webp", 30, 10);
  // own has a table entry and no file, walk a file and no entry, plain neither, so the three
  // sources are told apart: 40 / 4 and 30 / 3 give cells of 10, and plain stays one 8 by 8 frame.
  Value layouts = rt::record({{"own", rt::record({{"columns", 3}})}});
  auto frames = library(layouts);
  EXPECT_EQ(boxes(Value(load(*frames, "walk")->frames)),
            (std::vector<Box>{cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(20, 0, 10, 10), cell(30, 0, 10, 10)}));
  EXPECT_EQ(boxes(Value(load(*frames, "plain")->frames)), (std::vector<Box>{cell(0, 0, 8, 8)}))
      << "no descriptor: one whole-image frame";
  EXPECT_EQ(load(*frames, "own")->get_length(), 3) << "a layout record is its own image's descriptor";
  // Loaded descriptors, a missing one as null, are kept in the table.
  EXPECT_EQ(toString(Dynamo::get(layouts, "walk")), "{columns: 4}");
  // exists tells an entry that holds null, a descriptor known to be missing, from no entry at all.
  ASSERT_TRUE(layouts.dict()->exists("plain"));
  EXPECT_TRUE(layouts.dict()->get("plain").isNull());
}

TEST_F(LibraryTest, LookupsShareOneLoadAndTheCacheUntilCompacted) {
  writeWebp("walk.webp", 20, 10);
  auto frames = library(rt::record({{"walk", rt::record({{"columns", 2}})}}));
  std::vector<Value> got;
  // Both lookups come before the queue is settled, so the second finds the first one's load under
  // way and joins it: two deliveries of the same sequence, one read.
  HookRef a = frames->lookup("walk", collect(got));
  HookRef b = frames->lookup("walk", collect(got));
  settle();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_TRUE(got[0].same(got[1]));
  EXPECT_EQ(images->reads("walk.webp"), 1);
  HookRef c = frames->lookup("walk", collect(got));
  ASSERT_EQ(got.size(), 3u) << "a ready sequence answers at once";
  EXPECT_TRUE(got[2].same(got[0]));

  // While anyone holds it, compact keeps it.
  a->drop();
  b->drop();
  // The third lookup's handle c is still held, so the entry must survive this.
  frames->compact();
  HookRef d = frames->lookup("walk", collect(got));
  EXPECT_EQ(got.size(), 4u) << "still cached";
  c->drop();
  d->drop();
  // With a to d dropped nobody holds the sequence. This extra lookup, dropped at once, must not
  // leave a holder behind either, or compact would keep the picture.
  frames->lookup("walk", Value())->drop();
  orv::test::TraceCapture traces;
  frames->compact();
  EXPECT_EQ(traces.lines, (std::vector<std::string>{"<< DISPOSE >> walk > [BitmapData 20x10]"}));
  load(*frames, "walk");
  EXPECT_EQ(images->reads("walk.webp"), 2) << "after compact the next lookup loads again";
}

TEST_F(LibraryTest, ADroppedFirstCallerLeavesNoEntryStuckLoading) {
  writeWebp("walk.webp", 20, 10);
  auto frames = library(rt::record());
  // Alone: the load is given up and the entry removed, so the next lookup starts afresh.
  frames->lookup("walk", Value())->drop();
  // An entry left in its loading state would make this lookup wait for a load that no longer runs,
  // and load would see no delivery.
  Ref<FrameSequence> seq = load(*frames, "walk");
  ASSERT_TRUE(seq);
  EXPECT_EQ(seq->get_length(), 1);

  // With another caller waiting: the load goes on for it.
  frames->compact();
  std::vector<Value> got;
  HookRef first = frames->lookup("other", collect(got));
  // Written after the lookup and still found, so the file is read later than the lookup itself.
  writeWebp("other.webp", 4, 4);
  // Its handle is not kept, and the sequence still arrives: letting go of a handle is not the same
  // as calling drop.
  frames->lookup("other", collect(got));
  first->drop();
  settle();
  // One delivery, to the second caller; the first gave up its own by dropping.
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].as<FrameSequence>()->get_length(), 1);
}

TEST_F(LibraryTest, MissingFilesGiveEmptyOrWholeImageSequences) {
  writeWebp("nodesc.webp", 6, 6);
  auto frames = library(rt::record());
  // Missing files are traced when this is on; they raise no error, unlike damaged ones.
  frames->traceErrors = true;
  orv::test::TraceCapture traces;
  EXPECT_EQ(load(*frames, "absent")->get_length(), 0) << "no image: no frames";
  EXPECT_EQ(load(*frames, "nodesc")->get_length(), 1) << "no descriptor: one whole-image frame";
  // The descriptor's line comes before the picture's, and nodesc has one line because its picture
  // exists.
  EXPECT_EQ(traces.lines,
            (std::vector<std::string>{"Atlas description missing: absent.json", "Bitmap missing: absent.webp",
                                      "Atlas description missing: nodesc.json"}));
}

TEST_F(LibraryTest, ADamagedDescriptorOrPictureIsAnErrorNamingIt) {
  // Each case is one sequence "s<i>": a descriptor (none when null) beside a good picture, or a
  // picture of the bytes given. The error names the file and what is wrong with it.
  struct Case {
    const char* what;
    // Columns given as a word read as 0 and fail as too few; the numbers of a rect or an atlas
    // entry are stricter and must be of a number type.
    const char* descriptor;
    const char* picture;  // null: a good 6 x 6 picture; "<half>": its first half
    const char* error;    // a part of the error, after the file's name
  } cases[] = {
      {"a descriptor cut short", "{\"columns\": ", nullptr, ".json"},
      {"a descriptor that is a list", "[2, 3]", nullptr, ".json: A sprite-sheet descriptor must be an object"},
      {"a descriptor that is a number", "7", nullptr, ".json: A sprite-sheet descriptor must be an object"},
      {"an atlas of a number", R"({"frames": 5})", nullptr, R"(.json: A sprite-sheet descriptor's "frames" must be)"},
      {"no columns", R"({"columns": 0})", nullptr, ".json: A sprite-sheet descriptor has 0 columns; at least 1 is needed"},
      {"columns of a word", R"({"columns": "two"})", nullptr, ".json: A sprite-sheet descriptor has 0 columns"},
      {"negative rows", R"({"rows": -3})", nullptr, ".json: A sprite-sheet descriptor has -3 rows; at least 1 is needed"},
      {"a frame outside the picture", R"({"frames": [{"frame": {"x": 4}, "spriteSourceSize": {"w": 3, "h": 6},
          "sourceSize": {"w": 3, "h": 6}}]})", nullptr,
       ".json: A sprite-sheet descriptor's frame 0 takes 3 x 6 pixels at (4, 0), outside the 6 x 6 picture"},
      {"a frame of two without its place", R"({"frames": [{"frame": {"x": 0, "y": 0}, "spriteSourceSize": {"w": 3, "h": 6},
          "sourceSize": {"w": 3, "h": 6}}, {"spriteSourceSize": {"w": 3, "h": 6}, "sourceSize": {"w": 3, "h": 6}}]})",
       nullptr, R"(.json: A sprite-sheet descriptor's frame 1 has no "frame" position)"},
      {"a frame of two with only its x", R"({"frames": [{"frame": {"x": 0, "y": 0}, "spriteSourceSize": {"w": 3, "h": 6},
          "sourceSize": {"w": 3, "h": 6}}, {"frame": {"x": 3}, "spriteSourceSize": {"w": 3, "h": 6},
          "sourceSize": {"w": 3, "h": 6}}]})",
       nullptr, R"(.json: A sprite-sheet descriptor's frame 1 "frame" has no "y")"},
      {"an empty picture", nullptr, "", ".webp: "},
      {"a picture cut short", nullptr, "<half>", ".webp: "},
      {"a picture that is no picture", nullptr, "hello, world", ".webp: "},
  };
  int i = 0;
  for (const Case& c : cases) {
    // A name of its own for each case keeps the files of one from serving another, as they share a
    // folder.
    const std::string name = "s" + std::to_string(i++);
    if (c.descriptor) writeText(name + ".json", c.descriptor);
    if (c.picture && std::string(c.picture) == "<half>") {
      // Half of a real encoding starts like a picture, unlike the text case, so the damage lies in
      // what is missing at its end.
      std::vector<uint8_t> bytes = platform::Webp::encode(BitmapData(6, 6, true, 0xFF336699), 90, true);
      bytes.resize(bytes.size() / 2);
      platform::Files::writeBytes(folder / (name + ".webp"), bytes);
    } else if (c.picture) {
      writeText(name + ".webp", c.picture);
    } else {
      writeWebp(name + ".webp", 6, 6);
    }
    auto frames = library(rt::record());
    // lookup and settle both run inside, as the error may come from either.
    const std::string error = orv::test::errorOf([&] {
      HookRef hold = frames->lookup(name, Value());
      settle();
    });
    // A search and not an equality, because the text after the file name is given in part or, for
    // broken JSON and pictures, left open.
    EXPECT_NE(error.find(prefix() + name + c.error), std::string::npos) << c.what << ": " << error;
  }
}

TEST_F(LibraryTest, ADamagedDescriptorOfTheTableOrOfABigPartNamesWhereItCameFrom) {
  writeWebp("own.webp", 6, 6);
  writeWebp("hugePart0.webp", 6, 6);
  writeWebp("hugePart1.webp", 6, 6);
  writeWebp("cutPart0.webp", 6, 6);
  writeText("cutPart0.json", R"({"columns": 2, "count": 3})");
  // own and hugePart1 are damaged in the table, cut in its own file, so the error must name the
  // table in one case and the file in the other. cut has a single part, which takes the "bitmap"
  // name as it stands, without a part number added.
  auto frames = library(rt::record({{"own", rt::record({{"columns", 0}})},
                                    {"huge", rt::record({{"parts", 2}, {"big", true}})},
                                    {"hugePart1", rt::record({{"rows", -1}})},
                                    {"cut", rt::record({{"parts", 1}, {"big", true}, {"bitmap", "cutPart0"}})}}));
  auto errorOfLookup = [&](const char* name) {
    return orv::test::errorOf([&] {
      HookRef hold = frames->lookup(name, Value());
      settle();
    });
  };
  EXPECT_EQ(errorOfLookup("own"),
            R"(the layout table's "own": A sprite-sheet descriptor has 0 columns; at least 1 is needed)");
  // huge fails at its lookup although it is big: the frames of its parts are counted up front, and
  // -1 rows cannot be counted.
  EXPECT_EQ(errorOfLookup("huge"),
            R"(the layout table's "hugePart1": A sprite-sheet descriptor has -1 rows; at least 1 is needed)");

  // A big part is cut when it first plays.
  Ref<FrameSequence> cut = load(*frames, "cut");
  ASSERT_TRUE(cut);
  // The count of 3 is known without cutting, so nothing is wrong yet. Cutting the 6 by 6 picture
  // in 2 columns gives cells 3 wide and 6 high, and the third starts at 0, 6, below the edge.
  EXPECT_EQ(cut->get_length(), 3);
  EXPECT_EQ(orv::test::errorOf([&] { (void)cut->frame(0); }),
            prefix() + "cutPart0.json: A sprite-sheet descriptor's frame 2 takes 3 x 6 pixels at (0, 6), outside the 6 x 6 "
                       "picture");
}

TEST_F(LibraryTest, AnAtlasOfTooManyFramesIsRefused) {
  auto image = rt::make<BitmapData>(4, 4);
  auto entries = rt::Array::make();
  // Up to and including the limit, so 65537 entries, one too many. Each entry is empty and would
  // be an error of its own; the expected message shows that the number is checked first.
  for (int i = 0; i <= Frames::kMaxFrames; ++i) entries->push(rt::record());
  const Value atlas = rt::record({{"frames", Value(entries)}});
  const std::string error = "A sprite-sheet descriptor cuts 65537 frames; at most 65536 are allowed";
  EXPECT_EQ(orv::test::errorOf([&] { Frames::makeFrames(atlas, image); }), error);
  EXPECT_EQ(orv::test::errorOf([&] { Frames::countFrames(atlas); }), error);
}

TEST_F(LibraryTest, AliasesAndComposedSequences) {
  writeWebp("a.webp", 30, 10);
  writeWebp("b.webp", 40, 10);
  // mix joins all 3 frames of a, frames 2 and 0 of b in that order, and nothing for the null name:
  // 5 frames. A plain name takes the whole sequence, a record without indices just its first
  // frame.
  Value layouts = rt::record({
      {"a", rt::record({{"columns", 3}})},
      {"b", rt::record({{"columns", 4}})},
      {"mix", rt::record({{"proxy", rt::array({"a", rt::record({{"name", "b"}, {"indices", rt::array({2, 0})}}),
                                              rt::record({{"name", Value()}})})}})},
      {"first", rt::record({{"proxy", rt::record({{"name", "b"}})}})},
  });
  auto frames = library(layouts, rt::record({{"frameProxies", rt::record({{"walk", "a"}})}}));
  Ref<FrameSequence> a = load(*frames, "walk");
  Ref<FrameSequence> b = load(*frames, "b");
  Ref<FrameSequence> mix = load(*frames, "mix");
  ASSERT_TRUE(a && b && mix);
  EXPECT_EQ(a->get_length(), 3) << "the alias leads to a";
  // Compares pointers: a composed sequence holds the same Frame objects as its sources, not
  // copies.
  std::vector<Frame*> expected{a->frame(0), a->frame(1), a->frame(2), b->frame(2), b->frame(0)};
  std::vector<Frame*> composed;
  for (int i = 0; i < mix->get_length(); ++i) composed.push_back(mix->frame(i));
  EXPECT_EQ(composed, expected);
  EXPECT_EQ(load(*frames, "first")->frame(0), b->frame(0)) << "indices default to [0]";
}

TEST_F(LibraryTest, ACyclicProxyIsAnErrorNamingTheCycle) {
  // The error comes from the lookup itself, with no settle and no files written, and the path it
  // prints starts at the name that was asked for.
  auto frames = library(rt::record({{"p", rt::record({{"proxy", "q"}})},
                                    {"q", rt::record({{"proxy", rt::array({"x", "p"})}})}}));
  EXPECT_EQ(orv::test::errorOf([&] { frames->lookup("p", Value()); }), "Cyclic frame proxy: p > q > p");
  EXPECT_EQ(orv::test::errorOf([&] { frames->lookup("q", Value()); }), "Cyclic frame proxy: q > p > q");
}

TEST_F(LibraryTest, BigSequencesDecodeOnePartAtATime) {
  // Part i is (10 + i) pixels wide and cut into 2 frames.
  Value layouts = rt::record({{"huge", rt::record({{"parts", 4}, {"big", true}, {"skipEven", true}})}});
  // The widths 10 to 13 tell from a decoded picture which part it came from.
  for (int i = 0; i < 4; ++i) {
    std::string part = "hugePart" + std::to_string(i);
    writeWebp(part + ".webp", 10 + i, 4);
    Dynamo::set(layouts, Sym(part), rt::record({{"columns", 2}}));
  }
  auto frames = library(layouts);
  Ref<FrameSequence> seq = load(*frames, "huge");
  auto* big = dynamic_cast<FrameSequenceBig*>(seq.get());
  ASSERT_TRUE(big);
  // skipEven keeps parts 0 and 2 and leaves out 1 and 3. At 2 frames a part that makes 4 frames,
  // with triggers at 0 and 2, the indices where the kept parts start.
  EXPECT_EQ(big->get_length(), 4) << "parts 0 and 2 only";
  EXPECT_EQ(big->triggers->size(), 2u);
  EXPECT_TRUE(big->triggers->exists(0) && big->triggers->exists(2));
  EXPECT_EQ(big->frames->get(1).isNull(), true) << "placeholders until decoded";
  // Index 1 is no trigger, so asking for it decodes nothing and gives the placeholder.
  EXPECT_EQ(big->frame(1), nullptr) << "the middle of a part that was never decoded";

  // Every decode makes a new picture; they are kept here so that none is counted twice.
  std::set<BitmapData*> decoded;
  std::vector<Ref<BitmapData>> kept;
  auto decodedAt = [&](int index) {
    Ref<BitmapData> b = big->frame(index)->bitmapData;
    kept.push_back(b);
    decoded.insert(b.get());
    return b;
  };
  Ref<BitmapData> part0 = decodedAt(0);
  EXPECT_EQ(part0->width(), 10);
  // Decoding at index 0 filled the whole part, so index 1 now has a frame of the same picture.
  EXPECT_EQ(big->frame(1)->bitmapData.get(), part0.get());
  Ref<BitmapData> part2 = decodedAt(2);
  EXPECT_EQ(part2->width(), 12);
  EXPECT_TRUE(part0->disposed()) << "the previous part is released before the next decodes";
  EXPECT_EQ(big->prevAtlas.get(), part2.get());
  (void)big->frame(3);
  EXPECT_FALSE(part2->disposed()) << "no trigger inside a part";
  // The first index decodes every time, also twice in a row.
  decodedAt(0);
  decodedAt(0);
  // Four decodes: index 0, index 2, then index 0 twice.
  EXPECT_EQ(decoded.size(), 4u);
  EXPECT_TRUE(part2->disposed());
}

TEST_F(LibraryTest, ABigPartWithoutAnImageReleasesThePreviousPartOnce) {
  Value layouts = rt::record({{"gap", rt::record({{"parts", 2}, {"big", true}})}});
  // Part 1 gets no picture on purpose. It still takes one place in the sequence, since without a
  // descriptor a part counts as one whole-image frame.
  writeWebp("gapPart0.webp", 8, 4);
  auto frames = library(layouts);
  Ref<FrameSequence> seq = load(*frames, "gap");
  auto* big = dynamic_cast<FrameSequenceBig*>(seq.get());
  ASSERT_TRUE(big);
  ASSERT_EQ(big->get_length(), 2);
  Ref<BitmapData> first = big->frame(0)->bitmapData;
  // Index 1 is a trigger, so part 0 is released first and then nothing comes to replace it.
  // Forgetting it at once keeps it from being released again by the next trigger.
  EXPECT_EQ(big->frame(1), nullptr) << "the missing part keeps its placeholder";
  EXPECT_TRUE(first->disposed());
  EXPECT_EQ(big->prevAtlas, nullptr) << "a released image is forgotten at once";
  // Going back decodes part 0 anew; the released picture is not reused.
  EXPECT_EQ(big->frame(0)->bitmapData->width(), 8);
}

TEST_F(LibraryTest, AProxyOfABigSequenceTakesItsPlaceholders) {
  Value layouts = rt::record({{"huge", rt::record({{"big", true}})}, {"copy", rt::record({{"proxy", "huge"}})}});
  writeWebp("huge.webp", 8, 4);
  auto frames = library(layouts);
  // The copy takes the big sequence's entries as they are now, before a decode, and asking the
  // copy for a frame starts none, so its frame stays null.
  Ref<FrameSequence> copy = load(*frames, "copy");
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->get_length(), 1);
  EXPECT_EQ(copy->frame(0), nullptr);
}

TEST_F(LibraryTest, TheLayoutRecordChoosesTheFilesAndTheirDescriptors) {
  // Each case loads the sequence "walk" from a folder of its own, holding the files given: a
  // picture (w x 10, WebP or PNG by its extension) or, for a ".json" name, a descriptor.
  struct File {
    const char* name;
    int width = 0;
    const char* json = nullptr;
  };
  struct Case {
    const char* what;
    // One case worked through: "bitmap" is sheet and the record says 5 columns, but the table's
    // sheet entry says 2, so the 40 wide picture gives two cells of 20. Once a record names
    // another picture, its own columns no longer count.
    Value record;  // the layout record of "walk", or null for none
    Value table;   // further entries of the layout table
    std::vector<File> files;
    // The expected boxes run part by part, and places start again at 0 for each part, as each has
    // a picture of its own.
    std::vector<Box> frames;
    const char* walkAfter = nullptr;  // the table's "walk" entry after the load, when checked
    const char* unread = nullptr;     // a picture that is there but is not the sequence's
  } cases[] = {
      {"three parts in part order, each cut by its own descriptor: the table's, its file's, none",
       rt::record({{"parts", 3}}), rt::record({{"walkPart0", rt::record({{"columns", 2}})}}),
       {{"walkPart0.webp", 20}, {"walkPart1.webp", 30}, {"walkPart1.json", 0, R"({"columns": 3})"}, {"walkPart2.webp", 7}},
       {cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(20, 0, 10, 10),
        cell(0, 0, 7, 10)}},
      {"a part without a picture adds no frames", rt::record({{"parts", 3}}), rt::record(),
       {{"walkPart0.webp", 4}, {"walkPart2.webp", 6}}, {cell(0, 0, 4, 10), cell(0, 0, 6, 10)}},
      {"\"bitmap\" names the picture and its descriptor", rt::record({{"bitmap", "sheet"}, {"columns", 5}}),
       rt::record({{"sheet", rt::record({{"columns", 2}})}}), {{"sheet.webp", 40}, {"walk.webp", 90}},
       {cell(0, 0, 20, 10), cell(20, 0, 20, 10)}, nullptr, "walk.webp"},
      {"\"bitmap\" with parts", rt::record({{"bitmap", "sheet"}, {"parts", 2}}), rt::record(),
       {{"sheetPart0.webp", 3}, {"sheetPart1.webp", 5}, {"walkPart0.webp", 90}},
       {cell(0, 0, 3, 10), cell(0, 0, 5, 10)}, nullptr, "walkPart0.webp"},
      {"\"fileType\" picks the picture's file; the descriptor's name never carries it",
       rt::record({{"bitmap", "sheet"}, {"fileType", "png"}}), rt::record(),
       {{"sheet.png", 30}, {"sheet.webp", 90}, {"sheet.json", 0, R"({"columns": 3})"}},
       {cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(20, 0, 10, 10)}, nullptr, "sheet.webp"},
      {"\"fileType\" on every part", rt::record({{"fileType", "png"}, {"parts", 2}}), rt::record(),
       {{"walkPart0.png", 2}, {"walkPart1.png", 4}}, {cell(0, 0, 2, 10), cell(0, 0, 4, 10)}},
      {"without \"loadDescription\" the record is its own descriptor", rt::record({{"columns", 2}}), rt::record(),
       {{"walk.webp", 40}, {"walk.json", 0, R"({"columns": 4})"}}, {cell(0, 0, 20, 10), cell(20, 0, 20, 10)},
       "{columns: 2}"},
      {"\"loadDescription\" reads the file over the table's record and keeps it there",
       rt::record({{"columns", 2}, {"loadDescription", true}}), rt::record(),
       {{"walk.webp", 40}, {"walk.json", 0, R"({"columns": 4})"}},
       {cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(20, 0, 10, 10), cell(30, 0, 10, 10)}, "{columns: 4}"},
      {"\"loadDescription\" over a part's table entry", rt::record({{"parts", 2}, {"loadDescription", 1}}),
       rt::record({{"walkPart0", rt::record({{"columns", 4}})}, {"walkPart1", rt::record({{"columns", 4}})}}),
       {{"walkPart0.webp", 20}, {"walkPart0.json", 0, R"({"columns": 2})"}, {"walkPart1.webp", 8}},
       {cell(0, 0, 10, 10), cell(10, 0, 10, 10), cell(0, 0, 8, 10)}},
      {"\"loadDescription\" 0 counts as false", rt::record({{"columns", 2}, {"loadDescription", 0}}), rt::record(),
       {{"walk.webp", 40}, {"walk.json", 0, R"({"columns": 4})"}}, {cell(0, 0, 20, 10), cell(20, 0, 20, 10)}},
  };
  int i = 0;
  for (const Case& c : cases) {
    // The cases all look up walk, so each needs a folder and a loader of its own, or one case's
    // files would serve the next. The loader's read count starts over with it too.
    const std::string sub = "c" + std::to_string(i++);
    std::filesystem::create_directories(folder / sub);
    for (const File& f : c.files) {
      const std::string name = sub + "/" + f.name;
      if (f.json) {
        writeText(name, f.json);
      } else if (std::string(f.name).ends_with(".png")) {
        BitmapData(f.width, 10, true, 0xFF336699).savePng(folder / name);
      } else {
        writeWebp(name, f.width, 10);
      }
    }
    auto loader = CountingResources::make(
        rt::record({{"urlPrefix", prefix() + sub + "/"}, {"defaultExtension", "webp"}, {"asyncName", "loadingThread"}}));
    Value layouts = rt::record();
    // Merged into a new record, since the library adds loaded descriptors to its table.
    Dynamo::merge(layouts, c.table);
    if (!c.record.isNull()) Dynamo::set(layouts, ORV_SYM("walk"), c.record);
    auto frames = Frames::make(rt::record({{"resources", Value(loader)}, {"layouts", layouts}}));
    Ref<FrameSequence> seq = load(*frames, "walk");
    ASSERT_TRUE(seq) << c.what;
    EXPECT_EQ(boxes(Value(seq->frames)), c.frames) << c.what;
    if (c.walkAfter) EXPECT_EQ(toString(Dynamo::get(layouts, "walk")), c.walkAfter) << c.what;
    // No reads of a picture that lies ready in the folder shows that the library chose by the
    // record and did not try both.
    if (c.unread) EXPECT_EQ(loader->reads(c.unread), 0) << c.what;
  }
}

TEST_F(LibraryTest, KeepBitsFalseReleasesThePixelCopyOnceDrawn) {
  // A headless picture keeps its pixels until a renderer holds it as a texture; dumping them then
  // frees the memory copy, which is what "keepBits" false is for.
  struct Case {
    const char* what;
    Value keepBits;
    bool kept;
  } cases[] = {
      {"absent: kept", Value(), true},
      {"true: kept", Value(true), true},
      {"false: released", Value(false), false},
      {"0: released", Value(0), false},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "k" + std::to_string(i++);
    writeWebp(name + ".webp", 6, 6);
    // With a single part the picture's name is the sequence's own, so k0 reads k0.webp and not a
    // numbered part.
    Value record = rt::record({{"parts", 1}});
    // Leaves the key out when null, so that an absent "keepBits" is checked and not one set to
    // null.
    if (!c.keepBits.isNull()) Dynamo::set(record, ORV_SYM("keepBits"), c.keepBits);
    auto frames = library(rt::record({{Sym(name), record}}));
    Ref<FrameSequence> seq = load(*frames, name);
    ASSERT_TRUE(seq && seq->get_length() == 1) << c.what;
    Ref<BitmapData> image = seq->frame(0)->bitmapData;
    EXPECT_FALSE(image->pixels().empty()) << c.what << ": nothing is released before the texture exists";
    auto shown = rt::make<platform::Bitmap>(image);
    // The picture has to be on the stage for one render, as drawing it is what makes the texture
    // and lets the pixel copy go. It is taken off again so that the next case draws its own
    // picture alone.
    program->stage().addChild(shown.get());
    program->backend->render();
    program->stage().removeChild(shown.get());
    EXPECT_EQ(!image->pixels().empty(), c.kept) << c.what;
  }
}

TEST_F(LibraryTest, BigSequencesSkipEveryOtherPartByTheGraphicsChipDefault) {
  // Four parts of 2 frames each; the triggers sit at the offsets of the parts kept.
  struct Case {
    const char* what;
    Value skipEven;  // null: not in the record
    Value g31_33;    // null: not set
    std::vector<int> offsets;
  } cases[] = {
      {"neither set: every part", Value(), Value(), {0, 2, 4, 6}},
      {"\"g31_33\" set: parts 0 and 2", Value(), Value(true), {0, 2}},
      {"\"g31_33\" false: every part", Value(), Value(false), {0, 2, 4, 6}},
      {"the record's false wins over \"g31_33\"", Value(false), Value(true), {0, 2, 4, 6}},
      {"the record's 0 wins over \"g31_33\"", Value(0), Value(true), {0, 2, 4, 6}},
      {"the record's true alone", Value(true), Value(), {0, 2}},
  };
  for (int p = 0; p < 4; ++p) writeWebp("hugePart" + std::to_string(p) + ".webp", 10 + p, 4);
  for (const Case& c : cases) {
    // Set in each round, to null when the case has no value, so the setting of the round before
    // does not linger.
    Context::define(ORV_SYM("g31_33"), c.g31_33);
    Value record = rt::record({{"parts", 4}, {"big", true}});
    // A record's own value, true or false, wins over the Context; the Context decides when the key
    // is absent.
    if (!c.skipEven.isNull()) Dynamo::set(record, ORV_SYM("skipEven"), c.skipEven);
    Value layouts = rt::record({{"huge", record}});
    // A table entry of 2 columns for each part; the offsets in the cases follow from it, as a kept
    // part starts at 2 times its place among the parts kept.
    for (int p = 0; p < 4; ++p) Dynamo::set(layouts, Sym("hugePart" + std::to_string(p)), rt::record({{"columns", 2}}));
    auto frames = library(layouts);
    Ref<FrameSequence> seq = load(*frames, "huge");
    auto* big = dynamic_cast<FrameSequenceBig*>(seq.get());
    ASSERT_TRUE(big) << c.what;
    EXPECT_EQ(big->get_length(), static_cast<int>(2 * c.offsets.size())) << c.what;
    EXPECT_EQ(big->triggers->size(), c.offsets.size()) << c.what;
    for (int offset : c.offsets) EXPECT_TRUE(big->triggers->exists(offset)) << c.what << ": " << offset;
    // The last part kept is part 2 when skipping, part 3 otherwise.
    const int lastOffset = c.offsets.back();
    // Asking for the last trigger decodes that part, and its width, 12 or 13, shows which picture
    // was kept under the offset.
    EXPECT_EQ(big->frame(lastOffset)->bitmapData->width(), c.offsets.size() == 2 ? 12 : 13) << c.what;
  }
}

// single wraps a whole picture as one frame. An index outside the sequence gives null, not an
// error, and a null picture gives an empty sequence, so the result can be asked for its length and
// frames either way.
TEST(FrameSequences, FramesByIndex) {
  auto image = rt::make<BitmapData>(200, 100);
  Ref<FrameSequence> one = FrameSequence::single(image);
  EXPECT_EQ(boxes(Value(one->frames)), (std::vector<Box>{cell(0, 0, 200, 100)}));
  EXPECT_EQ(one->frame(), one->frame(0));
  EXPECT_EQ(one->frame(-1), nullptr);
  EXPECT_EQ(one->frame(1), nullptr);
  Ref<FrameSequence> none = FrameSequence::single(nullptr);
  EXPECT_EQ(none->get_length(), 0);
  EXPECT_EQ(none->frame(0), nullptr);
}

}  // namespace
}  // namespace orv::resources::test
