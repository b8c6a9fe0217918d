/*
 * Checks a paged story book: which pages may be read, how keys and buttons move through them, how
 * the items of a page become rows, and how a picture is cut to a mask. make() puts the pages and
 * the bindings into the context and then builds the book; a later write to
 * "currentProfile.nextLevel" picks the binding that sets progress and page. Rows exist only while
 * the book is shown, and pictures load later, so layout is checked both before and after settle().
 * The cutting itself is also tested on bare bitmaps, without the fixture.
 */
#include "game/interfaces/dialogs/StoryViewer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/interfaces/dialogs/DialogFixture.h"
#include "framework/resources/Frames.h"
#include "framework/resources/Resources.h"
#include "game/interfaces/dialogs/Slide.h"
#include "platform/TempFolder.h"
#include "platform/display/Bitmap.h"
#include "platform/display/BitmapData.h"
#include "framework/display/Text.h"
#include "runtime/Reflect.h"
#include "support/TraceCapture.h"

namespace orv::game::interfaces::test {
namespace {

using platform::BitmapData;
using rt::array;
using rt::record;

/// The story book over a small picture folder: "story/p300.jpg" and "story/p300.JPG" (300 × 200,
/// opaque), "story/tall.png" (200 × 700) and a mask whose left half is red and right half black,
/// so a masked picture is opaque on its left and clear on its right.
class StoryViewerTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    std::filesystem::create_directories(folder / "story");
    std::filesystem::create_directories(folder / "interface");
    // This file and the next hold the same picture, so any difference in how they are shown comes
    // from the case of the extension.
    BitmapData(300, 200, false, 0xFF3366AA).savePng(folder / "story/p300.jpg");
    BitmapData(300, 200, false, 0xFF3366AA).savePng(folder / "story/p300.JPG");
    BitmapData(200, 700, false, 0xFF88AA33).savePng(folder / "story/tall.png");
    // The small mask is stretched over the picture. On a 300-pixel picture its red edge falls near
    // x = 150, which is why the alpha checks read far to each side, at 20 and 280.
    BitmapData mask(4, 4, false, 0xFF000000);
    mask.fillRect({0, 0, 2, 4}, 0xFFFF0000);
    mask.savePng(folder / "interface/storyMask.png");
    auto pictures = resources::Resources::make(
        record({{"urlPrefix", folder.path() + "/"}, {"defaultExtension", "png"},
                {"asyncName", "loadingThread"},
                {"types", record({{"JPG", "loadBitmap"}})}}));
    Context::define(ORV_SYM("frames"), Value(resources::Frames::make(record({{"resources", Value(pictures)}, {"layoutResources", Value()}}))));
    // A next level above this total counts as the total itself: with 6 levels, 99 uses the same
    // binding as 6.
    Context::call(ORV_SYM("totalLevels"), Value(6));
  }
  void TearDown() override {
    book = nullptr;
    DialogTest::TearDown();
  }

  /// A book of `pages` pages of one text line each, with these bindings, shown as the controller
  /// makes it: {pages: the description}.
  void make(const Value& pages, const Value& bindings) {
    // Both context entries are written before the book is created, so it finds its story and
    // bindings in place. The assignment also releases the book of an earlier call.
    Context::call(ORV_SYM("storyDescription"), pages);
    Context::call(ORV_SYM("storyBindings"), bindings);
    book = Entity::create<StoryViewer>(record({{"pages", pages}}));
  }
  static Value textPages(int n) {
    auto pages = rt::Array::make();
    // A page is itself an array of items, so each page here wraps its one string in an array.
    for (int i = 0; i < n; ++i) pages->push(array({Value("page " + std::to_string(i))}));
    return Value(pages);
  }
  // Joins the three values into one string such as "true 2 2", so that a single comparison covers
  // them all.
  [[nodiscard]] std::string state() const {
    return toString(book->lookup(ORV_SYM("somethingNew"))) + " " + toString(book->lookup(ORV_SYM("progress"))) + " " +
           toString(book->lookup(ORV_SYM("pageIndex")));
  }
  [[nodiscard]] display::Element* content() const { return child(*book, {"contentMask", "content"}); }
  [[nodiscard]] size_t rows() const { return content()->children()->size(); }
  // Gives null past the last row, so assert the row count before dereferencing the result.
  [[nodiscard]] display::Element* row(size_t i) const {
    std::vector<display::Element*> all;
    content()->children()->forEachItem([&all](const Value& r) { all.push_back(r.as<display::Element>()); });
    return i < all.size() ? all[i] : nullptr;
  }

  platform::test::TempFolder folder;
  Ref<StoryViewer> book;
};

TEST_F(StoryViewerTest, TheNextPlayableLevelDecidesWhatCanBeReadAndWhereTheBookOpens) {
  // The position in this array is the next level the binding belongs to. "index" names the page to
  // open on; without it the book tries to open on the page numbered by its progress, so level 1
  // with progress 2 opens on page 2.
  make(textPages(5), array({record({{"progress", 0}}), record({{"progress", 2}}), record({{"progress", 2}, {"index", 1}}),
                            record({{"progress", 1}}), record({{"progress", 9}}), record({{"progress", -3}}),
                            record({{"progress", 3}, {"index", 4}})}));
  EXPECT_EQ(state(), "false -1 0") << "no profile yet";
  // The steps depend on their order, since news means a progress above that of the step before: 2
  // after 0 is news, 2 after 2 is not. Progress 0 is the exception, and it is judged on the value
  // as written: -3 ends up as 0 but brings no news.
  const struct {
    int nextLevel;
    int totalLevels;
    const char* state;  // somethingNew, progress, pageIndex
  } steps[] = {
      {0, 6, "true 0 0"},
      {1, 6, "true 2 2"},
      {2, 6, "false 2 1"},   // not beyond what was readable; opens on its index
      {3, 6, "false 1 1"},
      {0, 6, "true 0 0"},    // progress 0 always has something new
      {4, 6, "true 4 0"},    // cut to the last page; page 9 refused, the page stays
      {5, 6, "false 0 0"},   // a negative progress becomes 0
      {6, 6, "true 3 0"},    // index 4 beyond progress 3 is refused
      {99, 6, "false 3 0"},  // beyond the last level: the last level's binding, no news now
      {20, 40, "true 0 0"},  // no binding at all counts as progress 0
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.nextLevel);
    Context::call(ORV_SYM("totalLevels"), Value(s.totalLevels));
    // Capturing starts after the write of totalLevels, so the comparison covers the next-level
    // write alone and demands exactly one trace line from it.
    orv::test::TraceCapture traces;
    Context::call(ORV_SYM("currentProfile.nextLevel"), Value(s.nextLevel));
    EXPECT_EQ(state(), s.state);
    // The expected flag is the first word of the state, "true" for "true 2 2".
    const std::string fresh = std::string(s.state).substr(0, std::string(s.state).find(' '));
    EXPECT_EQ(traces.lines, std::vector<std::string>{"STORY SOMETHING NEW >> " + fresh});
  }
}

TEST_F(StoryViewerTest, ArrowsAndButtonsPageWithinTheReadablePagesWhileTheBookIsShown) {
  make(textPages(5), array({record({{"progress", 2}})}));
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(0));
  book->call(ORV_SYM("visible"), Value(true));
  // The logs start once the book is open, so they count only what the steps below cause.
  Log nextLevel(*book, "nextLevel"), hidden(*book, "hide");
  // nextLevels and hides are running totals, not counts for one step. The book starts on page 2,
  // the last readable one, so the first right arrow (key 39) already asks for the next level. Key
  // 37 is the left arrow.
  const struct {
    const char* path;
    Value value;
    int page;
    size_t nextLevels, hides;
    bool visible;
  } steps[] = {
      {"context.keyDown", 39, 2, 1, 0, true},   // past progress 2, though the story has more pages
      {"nextBtn.click", Value(), 2, 2, 0, true},
      {"context.keyDown", 37, 1, 2, 0, true},
      {"prevBtn.click", Value(), 0, 2, 0, true},
      {"context.keyDown", 39, 1, 2, 0, true},
      {"context.keyDown", 27, 1, 3, 0, true},   // Escape goes on to the level at once
      {"context.keyDown", 37, 0, 3, 0, true},
      {"context.keyDown", 37, 0, 3, 1, false},  // back from the first page closes the book
      // Hidden, the book ignores the keys.
      {"context.keyDown", 39, 0, 3, 1, false},
      {"context.keyDown", 39, 0, 3, 1, false},
      {"context.keyDown", 27, 0, 3, 1, false},
      {"context.keyDown", 37, 0, 3, 1, false},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const auto& s = steps[i];
    SCOPED_TRACE("step " + std::to_string(i) + ": " + s.path + " " + toString(s.value));
    // Paths that begin with "context." go to the context with those 8 characters cut off, so
    // "context.keyDown" becomes "keyDown". The others are called on the book.
    if (std::string(s.path).rfind("context.", 0) == 0) {
      Context::call(rt::Sym(std::string(s.path).substr(8)), s.value);
    } else {
      book->call(rt::Sym(s.path), s.value);
    }
    EXPECT_EQ(book->pageIndex, s.page);
    EXPECT_EQ(nextLevel.size(), s.nextLevels);
    EXPECT_EQ(hidden.size(), s.hides);
    EXPECT_EQ(book->visible(), s.visible);
  }
  EXPECT_EQ(rows(), 0u) << "a hidden book holds no page";
  book->call(ORV_SYM("visible"), Value(true));
  // The up button closes the book too and raises "hide" a second time.
  book->call(ORV_SYM("upBtn.click"), Value());
  EXPECT_EQ(hidden.size(), 2u);
  EXPECT_FALSE(book->visible());
}

TEST_F(StoryViewerTest, APageIsBuiltRowByRowFromItsItems) {
  // Eight items make eight rows: 0 a picture with text, 1 a spacer, 2 a centred localised text, 3
  // and 5 plain texts, 4 an empty centred text, 6 two pictures with text, 7 a picture alone. Only
  // the exact string "*" is a spacer, so "**" stays text.
  make(array({array({array({"/p300.jpg", "words beside the picture"}), "*", "=story01", "**", "=", "plain story01 text",
                     array({"/p300.jpg", "/p300.JPG", "two pictures"}), "/tall.png"})}),
       array({record({{"progress", 0}})}));
  // The book is hidden before the level is set, so the page is chosen while no rows may be built,
  // and showing the book then has to build them.
  book->call(ORV_SYM("visible"), Value(false));
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(0));
  EXPECT_EQ(rows(), 0u) << "nothing is built while hidden";
  book->call(ORV_SYM("visible"), Value(true));
  ASSERT_EQ(rows(), 8u);

  auto text = [this](size_t r) { return child(*row(r), {"text"}); };
  auto textOf = [&](size_t r) { return toString(text(r)->lookup(ORV_SYM("text"))); };
  auto alignOf = [&](size_t r) {
    return toString(dynamic_cast<display::Text*>(text(r))->strip()->lookup(ORV_SYM("multiAlign")));
  };
  EXPECT_EQ(text(1), nullptr) << "a spacer";
  EXPECT_EQ(row(1)->children()->size(), 1u);
  EXPECT_EQ(textOf(2), loc("story01"));
  EXPECT_EQ(alignOf(2), "HCenter");
  EXPECT_EQ(textOf(3), "**");
  EXPECT_EQ(textOf(4), "");
  EXPECT_EQ(alignOf(4), "HCenter");
  EXPECT_EQ(textOf(5), "plain story01 text") << "a key only at the start";
  EXPECT_EQ(alignOf(5), "Left");

  EXPECT_DOUBLE_EQ(text(0)->dimensions().x, 800) << "before the picture has loaded";
  // The text can give way to a picture only when the picture's size is known, so the widths are
  // read again once loading has finished.
  settle();
  EXPECT_EQ(child(*row(0), {"pic0"})->dimensions(), (rt::Point{300, 200}));
  EXPECT_DOUBLE_EQ(text(0)->dimensions().x, 500) << "800 less one 300-pixel picture";
  // Two pictures take 600 of the 800 pixels, which leaves 200, and the gap of 30 brings that to
  // 170. Row 0 shows that no gap is taken off between a picture and its text.
  EXPECT_DOUBLE_EQ(text(6)->dimensions().x, 170) << "800 less two pictures and the gap between them";
  EXPECT_GT(text(0)->dimensions().y, 0) << "as high as its lines";
  // The limit applies to the holder "pic0", while "pic" inside it keeps its full 700 pixels.
  EXPECT_EQ(child(*row(7), {"pic0"})->dimensions(), (rt::Point{200, 500})) << "a tall picture takes 500 pixels";
  EXPECT_EQ(child(*row(7), {"pic0", "pic"})->dimensions(), (rt::Point{200, 700}));

  // Only the lower-case "jpg" is cut to the mask: clear on the mask's black half.
  auto alphaAt = [](display::Element* slide, int x) {
    auto* bitmap = dynamic_cast<platform::Bitmap*>(slide->display());
    // Shifting the ARGB value right by 24 leaves the alpha, 0 to 255. A missing bitmap gives 999,
    // which no pixel can have, so it fails both the opaque and the clear checks.
    return bitmap && bitmap->bitmapData() ? bitmap->bitmapData()->getPixel32(x, 100) >> 24 : 999u;
  };
  display::Element* masked = child(*row(6), {"pic0", "pic"});
  display::Element* plain = child(*row(6), {"pic1", "pic"});
  EXPECT_EQ(alphaAt(masked, 20), 255u);
  EXPECT_EQ(alphaAt(masked, 280), 0u);
  EXPECT_EQ(alphaAt(plain, 20), 255u);
  EXPECT_EQ(alphaAt(plain, 280), 255u);

  book->call(ORV_SYM("visible"), Value(false));
  EXPECT_EQ(rows(), 0u);
}

TEST_F(StoryViewerTest, AnEmptyOrMissingStoryShowsNothingAndStillLetsThePlayerOn) {
  for (const Value& pages : {Value(rt::Array::make()), Value()}) {
    SCOPED_TRACE(toString(pages));
    // The binding asks for progress 2 and page 1, neither of which exists here, so the progress
    // must come out as 0.
    make(pages, array({record({{"progress", 2}, {"index", 1}})}));
    Context::call(ORV_SYM("currentProfile.nextLevel"), Value(0));
    book->call(ORV_SYM("visible"), Value(true));
    EXPECT_EQ(rows(), 0u);
    EXPECT_EQ(book->progress, 0);
    Log nextLevel(*book, "nextLevel");
    // With no further page to turn to, the right arrow asks for the next level at once.
    Context::call(ORV_SYM("keyDown"), Value(39));
    EXPECT_EQ(nextLevel.size(), 1u);
    EXPECT_EQ(rows(), 0u);
  }
}

TEST_F(StoryViewerTest, AWidthWrittenByNameLaysOutItsOwnRunOnly) {
  // The static width is written by name before the book is built, so the layout below uses 600 in
  // place of 800.
  rt::setField(StoryViewer::staticClass().value(), "CONTENT_WIDTH", Value(600));
  make(array({array({"plain text"})}), array({record({{"progress", 0}})}));
  book->call(ORV_SYM("visible"), Value(false));
  Context::call(ORV_SYM("currentProfile.nextLevel"), Value(0));
  book->call(ORV_SYM("visible"), Value(true));
  ASSERT_EQ(rows(), 1u);
  EXPECT_DOUBLE_EQ(child(*row(0), {"text"})->dimensions().x, 600);
  // The book is released before the reset, so that it does not outlive the run it belongs to.
  book = nullptr;
  program->reset();
  EXPECT_DOUBLE_EQ(rt::getField(StoryViewer::staticClass().value(), "CONTENT_WIDTH").floatValue(), 800)
      << "the next run starts from the book's own width";
}

// The mask is blended linearly from 2 to 8 pixels, so its pixel centres land at 2 and 6 on the
// picture. Pixel 3 has its centre at 3.5, 0.375 of the way across: 255 × 0.625 gives 159. Pixel 4
// is 0.625 across and gives 96. Outside the two centres the mask's end values hold, hence 255 at 1
// and 0 at 6.
TEST(SlideCut, TheStretchedMasksRedBecomesThePicturesAlphaAndTheColourStays) {
  BitmapData picture(8, 2, false, 0xFF336699);
  BitmapData mask(2, 1, false, 0xFF000000);
  mask.setPixel32(0, 0, 0xFFFF0000);
  mask.setPixel32(1, 0, 0xFF00FFFF);  // no red: green and blue must not count
  const auto out = Slide::cut(picture, mask);
  ASSERT_EQ(out->width(), 8);
  const struct {
    int x;
    uint32_t alpha;
  } cases[] = {{0, 255}, {1, 255}, {3, 159}, {4, 96}, {6, 0}, {7, 0}};
  for (const auto& c : cases) {
    // The mask is one pixel high and the picture two, so both rows must get the same alpha.
    for (int y : {0, 1}) {
      EXPECT_EQ(out->getPixel32(c.x, y) >> 24, c.alpha) << c.x << "," << y;
      EXPECT_EQ(out->getPixel32(c.x, y) & 0xFFFFFF, 0x336699u);
    }
  }
  EXPECT_EQ(picture.getPixel32(7, 0), 0xFF336699u) << "the picture itself is untouched";
}

TEST_F(StoryViewerTest, OnlyALowerCaseJpgIsMaskedAndADroppedSlideLeavesNothing) {
  auto slide = Entity::create<Slide>(record({{"frames", "story/p300.jpg"}}));
  EXPECT_TRUE(Slide::masked("story/p300.jpg"));
  EXPECT_FALSE(Slide::masked("story/p300.JPG"));
  EXPECT_FALSE(Slide::masked("story/p300.png"));
  // The slide is dropped before settle(), so whatever its loading still has to do runs without an
  // owner and must not keep it alive.
  slide->drop();
  slide = nullptr;
  settle();
  EXPECT_EQ(Entity::liveCount("tests.orvathil.interfaces.Slide"), 0);
}

}  // namespace
}  // namespace orv::game::interfaces::test
