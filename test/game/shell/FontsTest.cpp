#include "game/shell/Fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "platform/display/BitmapData.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "support/Errors.h"
#include "support/Headless.h"
#include "support/TraceCapture.h"

namespace orv::game {
namespace {

using platform::BitmapData;
using rt::Ref;
using rt::Sym;

struct Rect {
  int x, y, width, height;
  bool operator==(const Rect&) const = default;
};

// Found by argument-dependent lookup because it shares `Rect`'s namespace; gtest then prints a
// failed comparison as "(10, 0, 12, 20)" instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << ")";
}

Rect rectOf(const Value& cell) {
  auto n = [&](const char* k) { return Dynamo::get(cell, Sym(k)).intValue(); };
  return {n("x"), n("y"), n("width"), n("height")};
}

TEST(FontDescription, FieldsAndLinesAreReadByPosition) {
  struct Case {
    const char* what;
    const char* text;
    // The key for code 0 is built as `std::string(1, '\0')`, because a plain "\0" literal would
    // convert to an empty string.
    std::vector<std::pair<std::string, Rect>> glyphs;  // every entry the description must hold
  } cases[] = {
      {"a glyph line", "font 20\n\n65 10 0 0 12", {{"A", {10, 0, 12, 20}}}},
      {"line 2 is never read", "font 20\n66 1 0 0 4\n65 10 0 0 12", {{"A", {10, 0, 12, 20}}}},
      {"fields 3, 4 and 6 on are not read", "font 20\n\n65 10 99 -7 12 5 6", {{"A", {10, 0, 12, 20}}}},
      {"letters in fields not read change nothing", "font 20\n\n65 10 x y 12 z", {{"A", {10, 0, 12, 20}}}},
      {"two spaces make an empty field", "font 20\n\n65  10 0 0 12", {{"A", {0, 0, 0, 20}}}},
      {"a final line feed is a glyph for code 0",
       "font 20\n\n65 10 0 0 12\n",
       {{"A", {10, 0, 12, 20}}, {std::string(1, '\0'), {0, 0, 0, 20}}}},
      {"hexadecimal, signs, fractions and carriage returns",
       "font 0x14\r\n\r\n0x41 +0x0A 0 0 12\r\n66 -3 0 0 7.9\r",
       {{"A", {10, 0, 12, 20}}, {"B", {-3, 0, 7, 20}}}},
      {"a short line has width 0, a later line for a code replaces it",
       "font 20\n\n65 10\n66 4 0 0 6\n66 8 0 0 9",
       {{"A", {10, 0, 0, 20}}, {"B", {8, 0, 9, 20}}}},
      {"a height without digits reads 0", "font x\n\n65 1 0 0 2", {{"A", {1, 0, 2, 0}}}},
      {"codes up to 255 key their code-page byte, codes above their UTF-8 text",
       "font 20\n\n200 1 0 0 2\n1025 3 0 0 4",
       {{"\xC8", {1, 0, 2, 20}}, {"\xD0\x81", {3, 0, 4, 20}}}},
      {"a code that is no character is skipped", "font 20\n\n-1 1 0 0 2\n1114112 1 0 0 2\n65 10 0 0 12",
       {{"A", {10, 0, 12, 20}}}},
      {"a descriptor of one line has no glyphs", "font 20", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TraceCapture traces;
    const Value d = fonts::parseDescription(c.text);
    EXPECT_EQ(Dynamo::get(d, Sym("interval")).pointValue(), (rt::Point{0, 0}));
    const rt::Dict* rects = Dynamo::get(d, Sym("glyphRects")).dict();
    ASSERT_NE(rects, nullptr);
    EXPECT_EQ(rects->size(), c.glyphs.size());
    for (const auto& [key, rect] : c.glyphs) {
      const Value* cell = rects->find(Sym(key));
      // Prints only the key's first byte, so a missing entry for code 1025, keyed "\xD0\x81", is
      // reported as 208. The cast keeps bytes above 127 from printing as negative numbers.
      ASSERT_NE(cell, nullptr) << "no entry for code " << int(static_cast<unsigned char>(key[0]));
      EXPECT_EQ(rectOf(*cell), rect);
    }
  }
}

TEST(FontDescription, ASkippedLineIsTracedWithItsNumber) {
  test::TraceCapture traces;
  (void)fonts::parseDescription("font 20\n\n65 1 0 0 2\n-4 1 0 0 2", "xDesc.fh");
  ASSERT_EQ(traces.lines.size(), 1u);
  EXPECT_EQ(traces.lines[0], "xDesc.fh: line 4: character code -4 is no character; the line is skipped");
}

// Letters are refused only in the three fields that are read. An empty field still counts as 0,
// and a first line without a numeric height is accepted, as the cases of the first test show.
TEST(FontDescription, AGlyphLineWhoseNumbersAreLettersIsAnError) {
  // Read as 0, such a line would key every glyph to code 0 and leave the font's texts blank.
  struct Case {
    const char* line;
    // The start of the message: the first case spells out the rule after the semicolon, the others
    // stop at the semicolon and pin only the field number and its text.
    const char* error;
  } cases[] = {
      {"A 10 0 0 12", R"(xDesc.fh: line 4: field 1 is "A"; a glyph's character code, x and width must be numbers)"},
      {"65 ten 0 0 12", R"(xDesc.fh: line 4: field 2 is "ten"; )"},
      {"65 10 0 0 w12", R"(xDesc.fh: line 4: field 5 is "w12"; )"},
      {"65 10 0 0 -", R"(xDesc.fh: line 4: field 5 is "-"; )"},
      {"65 10 0 0 .5", R"(xDesc.fh: line 4: field 5 is ".5"; )"},
  };
  for (const Case& c : cases) {
    const std::string error =
        test::errorOf([&] { (void)fonts::parseDescription(std::string("font 20\n\n66 1 0 0 2\n") + c.line, "xDesc.fh"); });
    EXPECT_TRUE(error.starts_with(c.error)) << c.line << ": " << error;
  }
}

/// A sheet of one row: opaque cells at the given columns, transparent elsewhere.
Ref<BitmapData> sheet(int width, int height, std::initializer_list<std::pair<int, int>> cells) {
  auto s = rt::make<BitmapData>(width, height, true, 0);
  // The top byte FF makes the cell opaque. A cell {10, 10} covers columns 10 to 19 over the full
  // height.
  for (auto [x, w] : cells) s->fillRect({double(x), 0, double(w), double(height)}, 0xFF202020);
  return s;
}

// Looks at the alpha byte alone, so leftover colour does not matter. A bitmap of no size passes
// too, which is why callers also check width and height.
bool fullyTransparent(const BitmapData& b) {
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x)
      if (b.getPixel32(x, y) >> 24) return false;
  return true;
}

class FontReady : public test::FrameworkTest {};

TEST_F(FontReady, TheSpaceIsATransparentGlyphTheSizeOfE) {
  // The descriptor cuts a wide, opaque space of its own; it must not survive.
  const Value descriptor("f 10\n\n101 0 0 0 6\n32 10 0 0 10\n65 20 0 0 8");
  std::vector<Value> delivered;
  // The sheet matches the descriptor cell for cell: "e" (101) at x 0, width 6; the space (32) at x
  // 10, width 10; "A" (65) at x 20, width 8.
  const Value font = fonts::fontReady("testFont", descriptor, Value(sheet(30, 10, {{0, 6}, {10, 10}, {20, 8}})),
                                      Value(rt::fn([&](Value v) { delivered.push_back(v); })));

  const rt::Dict* glyphs = Dynamo::get(font, Sym("glyphs")).dict();
  ASSERT_NE(glyphs, nullptr);
  auto* e = glyphs->get(Sym("e")).as<BitmapData>();
  auto* space = glyphs->get(Sym(" ")).as<BitmapData>();
  ASSERT_TRUE(e && space);
  EXPECT_EQ(space->width(), e->width());
  EXPECT_EQ(space->height(), e->height());
  // Width 6 is that of "e"; 10 would mean that the descriptor's own space was kept.
  EXPECT_EQ(space->width(), 6);
  EXPECT_TRUE(fullyTransparent(*space));
  EXPECT_TRUE(glyphs->get(Sym("A")).as<BitmapData>());

  EXPECT_TRUE(Context::lookup(Sym("testFont")).same(font)) << "defined under the font's name";
  // The callback has run exactly once by the time `fontReady` returns, with the same value that is
  // returned.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_TRUE(delivered[0].same(font));
}

// In both cases the space is a third as wide as it is high: 9 gives 3 and 12 gives 4. The first
// descriptor asks for height 30, but the sheet has only 9 rows, so 9 counts. In the second the
// sheet is wholly transparent and the descriptor's 12 is used.
TEST_F(FontReady, AFontWithoutEGetsASpaceFromItsHeightAndAWarning) {
  struct Case {
    const char* what;
    const char* descriptor;
    Ref<BitmapData> sheet;
    int width, height;
  } cases[] = {
      {"the glyphs' height, as the sheet let them be cut", "f 30\n\n65 0 0 0 4", sheet(4, 9, {{0, 4}}), 3, 9},
      {"the descriptor's height when no glyph has a pixel", "f 12\n\n65 0 0 0 4", sheet(4, 9, {}), 4, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TraceCapture traces;
    const Value font = fonts::fontReady("plain", Value(c.descriptor), Value(c.sheet));
    auto* space = Dynamo::get(font, Sym("glyphs")).dict()->get(Sym(" ")).as<BitmapData>();
    ASSERT_TRUE(space);
    EXPECT_EQ(space->width(), c.width);
    EXPECT_EQ(space->height(), c.height);
    EXPECT_TRUE(fullyTransparent(*space));
    ASSERT_EQ(traces.lines.size(), 1u);
    EXPECT_EQ(traces.lines[0], "Font plain has no glyph \"e\"; its space is " + std::to_string(c.width) + " x " +
                                   std::to_string(c.height));
    // Both cases use the name "plain", so the second pass also shows that a later font replaces
    // the earlier definition.
    EXPECT_TRUE(Context::lookup(Sym("plain")).same(font));
  }
}

// The file names in the errors are derived from the font's name: "f" gives fDesc.fh for the text
// and f.png for the picture.
TEST_F(FontReady, AFontWhoseFilesGaveNothingIsAnErrorNamingIt) {
  const Value text("f 9\n\n101 0 0 0 4");
  EXPECT_EQ(test::errorOf([&] { fonts::fontReady("f", Value(), Value(sheet(4, 9, {{0, 4}}))); }),
            "Font f: fDesc.fh gave no text");
  EXPECT_EQ(test::errorOf([&] { fonts::fontReady("f", text, Value()); }), "Font f: f.png gave no picture");
  // Neither failed call may leave a definition behind, so the inputs have to be checked before the
  // font is defined.
  EXPECT_TRUE(Context::lookup(Sym("f")).isNull());
}

}  // namespace
}  // namespace orv::game
