/*
 * Tests text display in its two modes. Given a glyph table, a Text converts and wraps its string
 * into rows and hands them to a Glyphs strip, which places one bitmap for each byte that has a
 * glyph; without a table it uses a platform text field. The first tests follow a string from the
 * Text to the rows and positions in its strip. The later ones drive a strip directly and check
 * which bitmaps it reuses, hides or lets go, and how it limits their number. Code page and input
 * tables are set on the class, not on one text, so a test sets them before it relies on them.
 */
#include "framework/display/Text.h"

#include <gtest/gtest.h>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/DisplayFixture.h"
#include "framework/display/Glyphs.h"
#include "framework/display/Horizontal.h"
#include "platform/display/Bitmap.h"
#include "runtime/Array.h"
#include "runtime/Dict.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"

namespace orv::display::test {
namespace {

using platform::BitmapData;

// A glyph table: every byte of `chars` has a glyph `width` × `height`.
Value glyphTable(std::string_view chars, int width, int height = 12) {
  // Glyphs are keyed by single bytes, not by characters, so a character of two UTF-8 bytes needs a
  // code page that maps it to one byte before it can be drawn.
  auto table = rt::Dict::makeHash();
  for (char c : chars) table->set(Sym(std::string_view(&c, 1)), Value(rt::make<BitmapData>(width, height)));
  return Value(table);
}

// The rows a strip was given.
std::vector<std::string> linesOf(const Element& strip) {
  std::vector<std::string> out;
  // The cast is unchecked: the element passed in must really be a Glyphs. Null lines give an empty
  // list, the same as no rows.
  const Value& lines = static_cast<const Glyphs&>(strip).lines();
  if (!lines.isNull())
    for (const Value& v : rt::itemsOf(lines)) out.push_back(v.str());
  return out;
}

// Positions are compared exactly; the glyph sizes and spacings used here are whole numbers, so no
// rounding comes in.
struct Placed {
  double x, y;
  friend bool operator==(const Placed&, const Placed&) = default;
};
/// The shown glyphs (a strip keeps those past a shortened text hidden).
std::vector<Placed> bitmapsOf(const Element& e) {
  std::vector<Placed> out;
  auto* box = e.display()->asContainer();
  // The result is in child order, which is drawing order: row by row, left to right. Tests rely on
  // this when they pick a glyph by index.
  for (int i = 0; i < box->numChildren(); ++i)
    if (box->getChildAt(i)->visible()) out.push_back({box->getChildAt(i)->x(), box->getChildAt(i)->y()});
  return out;
}

class TextTest : public DisplayTest {
 protected:
  void SetUp() override {
    // The test framework calls only the most derived SetUp, so the base has to be called here,
    // before anything that builds on it.
    DisplayTest::SetUp();
    Text::staticClass();
    Glyphs::staticClass();
  }
  // The glyphs are 10 wide and 12 high with no spacing, so a row's width is ten times its number
  // of bytes. The table includes the space, which therefore gets a bitmap of its own.
  Ref<Text> glyphText(const Value& params) {
    return Entity::create<Text>(Dynamo::m(rt::record({{"glyphs", glyphTable("abcdefghijklmnopqrstuvwxyz .,?", 10)},
                                                       {"interval", Value(Point{0, 0})}}),
                                          params));
  }
};

TEST_F(TextTest, GlyphModeWrapsToTheWidthAndFollowsItsKeys) {
  auto t = glyphText(rt::record({{"text", "abcde fghij"}, {"dimensions", Value(Point{100, 40})}}));
  ASSERT_TRUE(t->strip());
  EXPECT_EQ(t->textField(), nullptr);
  // Eleven glyphs need 110, more than the width of 100, so the text breaks after the space. The
  // space stays at the end of the first row and counts in its width: 6 * 10 = 60, and two rows are
  // 24 high.
  EXPECT_EQ(linesOf(*t->strip()), (std::vector<std::string>{"abcde ", "fghij"}));
  EXPECT_EQ(t->lookup("textDimensions").pointValue(), (Point{60, 24}));

  t->call("dimensions", Value(Point{200, 40}));
  EXPECT_EQ(linesOf(*t->strip()), std::vector<std::string>{"abcde fghij"});
  t->call("text", "ab\n\ncd");
  EXPECT_EQ(linesOf(*t->strip()), (std::vector<std::string>{"ab", "cd"})) << "an empty paragraph makes no line";
  // With multiline off, the text is neither split at its line breaks nor wrapped; the breaks stay
  // in the single row as bytes.
  t->call("multiline", false);
  EXPECT_EQ(linesOf(*t->strip()), std::vector<std::string>{"ab\n\ncd"});
  t->call("multiline", true);
  t->call("interval", Value(Point{2, 3}));
  // The spacing goes between glyphs and between rows, not after the last: 10 + 2 + 10 = 22 across
  // and 12 + 3 + 12 = 27 down.
  EXPECT_EQ(t->lookup("textDimensions").pointValue(), (Point{22, 27}));
  EXPECT_EQ(t->strip()->lookup("interval").pointValue(), (Point{2, 3}));
}

TEST_F(TextTest, GlyphModeKeepsTheLineAlignmentItWasBuiltWith) {
  auto t = glyphText(rt::record({{"text", "abcde fg"}, {"dimensions", Value(Point{60, 0})}, {"multiAlign", Horizontal::HCenter()}}));
  EXPECT_EQ(toString(t->strip()->lookup("multiAlign")), "HCenter");
  EXPECT_EQ(linesOf(*t->strip()), (std::vector<std::string>{"abcde ", "fg"}));
  // Index 6 is the first glyph of the second row, after the six of "abcde ". That row is 20 wide
  // under one of 60, so centring moves it by 40 / 2 = 20 and right alignment by the full 40.
  EXPECT_EQ(bitmapsOf(*t->strip())[6].x, 20) << "the short row is centred under the long one";
  t->call("multiAlign", Horizontal::Right());
  EXPECT_EQ(bitmapsOf(*t->strip())[6].x, 40);
}

TEST_F(TextTest, WidthZeroIsOneLine) {
  auto t = glyphText(rt::record({{"text", "abcde fghij klmno"}}));
  EXPECT_EQ(linesOf(*t->strip()), std::vector<std::string>{"abcde fghij klmno"});
}

TEST_F(TextTest, TextIsConvertedThroughTheCodePage) {
  // A line of the table pairs a glyph byte with a code point, in decimal or hexadecimal. The Text
  // reads the table when it converts its string, so it is set before the text is created.
  Text::setCodePage("97\t0x0430\n98\t0x0431\n32\t32\n");
  auto t = glyphText(rt::record({{"text", "\xD0\xB0\xD0\xB1 \xD0\xB0"}, {"dimensions", Value(Point{25, 0})}}));
  // The row "ab " is 30 wide in a width of 25: a space at the end may stick out without moving a
  // letter to the next row. The space has a glyph, so four bitmaps are drawn in all.
  EXPECT_EQ(linesOf(*t->strip()), (std::vector<std::string>{"ab ", "a"}));
  EXPECT_EQ(bitmapsOf(*t->strip()).size(), 4u);
}

TEST_F(TextTest, MalformedUtf8IsDrawnWithoutACrash) {
  // Byte 63 is the question mark, and 0xFFFD is the Unicode replacement character, so sequences
  // that cannot be decoded have a byte to turn into.
  Text::setCodePage("97\t97\n63\t0xFFFD\n32\t32\n");
  // The cases cover a stray continuation byte, sequences cut short, a code point above the Unicode
  // range, an overlong form, a surrogate and bytes that cannot occur in UTF-8.
  const char* bad[] = {"a\x80", "\xE2\x82", "\xF4\x90\x80\x80 a", "\xC0\xAF\xED\xA0\x80", "a \xF0", "\xFF\xFE\xFD"};
  for (const char* text : bad) {
    auto t = glyphText(rt::record({{"text", text}, {"dimensions", Value(Point{30, 0})}}));
    for (const std::string& line : linesOf(*t->strip()))
      for (char c : line) EXPECT_TRUE(c == 'a' || c == '?' || c == ' ') << text;
  }
  // Without a table the bytes are drawn as they are; bytes without glyphs leave gaps.
  Context::define("cpMapping", Value());
  auto raw = glyphText(rt::record({{"text", "a\xE2\x82"}}));
  // Of the three raw bytes, only the "a" is in the glyph table.
  EXPECT_EQ(bitmapsOf(*raw->strip()).size(), 1u);
}

TEST_F(TextTest, TextFieldModeWithoutAFont) {
  auto t = Entity::create<Text>(rt::record({{"text", "Hello"}}));
  ASSERT_TRUE(t->textField());
  EXPECT_EQ(t->strip(), nullptr);
  platform::TextField& f = *t->textField();
  EXPECT_EQ(f.text(), "Hello");
  EXPECT_FALSE(f.selectable());
  // The size adds a margin to the measured text: 4 across and 2 down for plain text, and 16 across
  // once the text is editable.
  EXPECT_EQ(t->dimensions(), (Point{f.textWidth() + 4, f.textHeight() + 2}));
  t->call("editable", true);
  // The change to editable is followed by textUpdated before the field's type and the new size are
  // checked.
  t->call("textUpdated", Value());
  EXPECT_EQ(f.type(), platform::TextFieldType::Input);
  EXPECT_EQ(t->dimensions(), (Point{f.textWidth() + 16, f.textHeight() + 2}));

  t->call("textParams", rt::record({{"maxChars", 3}, {"textColor", 0x00FF00}}));
  EXPECT_EQ(f.maxChars(), 3);
  EXPECT_EQ(f.textColor(), 0x00FF00u);
  t->call("multiAlign", Horizontal::Right());
  EXPECT_EQ(f.autoSize(), platform::TextFieldAutoSize::Right);
  t->call("textFormat", rt::record({{"size", 20}}));
  EXPECT_EQ(f.getTextFormat()->size(), 20);
}

// The finish is the index after the last selected character, so {0, 1} selects just the "a". True
// selects everything, null and false put the caret at the end, and a record without a finish runs
// to the end of the text.
TEST_F(TextTest, SelectionEndsAreExclusive) {
  auto t = Entity::create<Text>(rt::record({{"text", "abc"}}));
  platform::TextField& f = *t->textField();
  struct Case {
    Value v;
    int begin, end;
  } cases[] = {{true, 0, 3}, {Value(), 3, 3}, {false, 3, 3}, {rt::record({{"start", 1}}), 1, 3},
               {rt::record({{"start", 0}, {"finish", 1}}), 0, 1}};
  for (const Case& c : cases) {
    t->call("select", c.v);
    EXPECT_EQ(f.selectionBeginIndex(), c.begin) << toString(c.v);
    EXPECT_EQ(f.selectionEndIndex(), c.end) << toString(c.v);
  }
}

TEST_F(TextTest, StaticsByName) {
  const rt::ClassInfo& info = Text::staticClass();
  // The arguments are passed as the items of a temporary array, which lives until the end of the
  // whole expression, so the call may read them. The map has to be set before the lookup in the
  // next line can find 1081 for 113.
  info.staticMember("setInputMap")->invoke(rt::array({"113\t1081\n"}).array()->items());
  EXPECT_EQ(info.staticMember("englishToUnicode")->invoke(rt::array({113}).array()->items()).intValue(), 1081);
}

// Derives from TextTest to share its set-up. Its strips use glyphs 8 wide and 10 high for "a" and
// "b", and have no spacing unless a test sets one.
class GlyphsTest : public TextTest {
 protected:
  Ref<Glyphs> strip(const Value& params) {
    return Entity::create<Glyphs>(Dynamo::m(rt::record({{"glyphs", glyphTable("ab", 8, 10)}}), params));
  }
};

TEST_F(GlyphsTest, PlacesGlyphsInRowsWithSpacing) {
  auto g = strip(rt::record({{"interval", Value(Point{2, 3})}, {"lines", rt::array({"ab", "", "a"})}}));
  // The "b" starts at 8 + 2 = 10. The second row would start at 10 + 3 = 13; being empty it has no
  // height, so the third starts at 13 + 3 = 16.
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}, {10, 0}, {0, 16}}));
  // Widths 18, -2 and 8; the empty row advances by the line spacing only.
  EXPECT_EQ(g->dimensions(), (Point{18, 26}));
}

// The rows are 16 and 8 wide, so the short one has 8 to spare: half of it when centred, all of it
// when right aligned. Index 2 is that row's only glyph.
TEST_F(GlyphsTest, MultiAlignMovesShorterRows) {
  struct Case {
    Value align;
    double shift;
  } cases[] = {{Horizontal::HCenter(), 4}, {Horizontal::Right(), 8}, {Horizontal::Left(), 0}, {Value(), 0}};
  for (const Case& c : cases) {
    auto g = strip(rt::record({{"multiAlign", c.align}, {"lines", rt::array({"ab", "a"})}}));
    EXPECT_EQ(bitmapsOf(*g)[2].x, c.shift) << toString(c.align);
  }
}

TEST_F(GlyphsTest, ARedrawFromTheMeasuringListenerIsSafeAndWins) {
  // A listener of the new size rewrites the lines once, as a text shortened to fit would.
  auto g = strip(rt::record({{"multiAlign", Horizontal::HCenter()}}));
  int sizes = 0;
  g->on(Sym("dimensions"), Value(rt::fn([&](Value) {
    // Writing the lines changes the size again and calls this listener from inside itself; the
    // counter lets only the first call write, which ends the recursion.
    if (sizes++ == 0) g->call("lines", rt::array({"a", "ab"}));
  })));
  g->call("lines", rt::array({"abab", "a"}));
  // The inner write happens while the outer one is still under way, and the outer must not place
  // its own glyphs afterwards. What remains is "a" centred over "ab", moved by (16 - 8) / 2 = 4,
  // and nothing of "abab".
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{4, 0}, {0, 10}, {8, 10}}));
}

TEST_F(GlyphsTest, ARedrawTakesItsBitmapsAgainButNeverOneHeldElsewhere) {
  auto a = rt::make<BitmapData>(8, 10);
  auto b = rt::make<BitmapData>(4, 10);
  auto table = rt::Dict::makeHash();
  table->set(Sym("a"), Value(a));
  table->set(Sym("b"), Value(b));
  auto g = Entity::create<Glyphs>(rt::record({{"glyphs", Value(table)}, {"lines", rt::array({"abab"})}}));
  auto* box = g->display()->asContainer();
  auto glyphAt = [box](int i) { return static_cast<platform::Bitmap*>(box->getChildAt(i)); };
  // A plain pointer does not count as an owner, so this bitmap stays free for reuse; the Ref in
  // the next line adds an owner and makes the second bitmap one that is held elsewhere.
  const platform::Bitmap* first = glyphAt(0);
  Ref<platform::Bitmap> held(glyphAt(1));  // the "b" at 8, kept by someone else

  g->call("lines", rt::array({"ba", "b"}));
  ASSERT_EQ(box->numChildren(), 3);
  const BitmapData* pictures[] = {b.get(), a.get(), b.get()};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(glyphAt(i)->bitmapData(), pictures[i]) << i;
    EXPECT_NE(glyphAt(i), held.get()) << i;
  }
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}, {4, 0}, {0, 10}}));
  // Reuse does not depend on the letter: this bitmap showed "a" and now shows "b". It needs a new
  // picture and position, but not a new object.
  EXPECT_EQ(glyphAt(0), first) << "a free bitmap is drawn again";
  EXPECT_EQ(held->bitmapData(), b.get()) << "the held one is left as it was";
  EXPECT_EQ(held->x(), 8);

  // Five glyphs are more than the three in the box, so existing bitmaps have to be given the right
  // picture and further ones made.
  g->call("lines", rt::array({"aaaaa"}));
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}, {8, 0}, {16, 0}, {24, 0}, {32, 0}})) << "longer than before";
  for (int i = 0; i < 5; ++i) EXPECT_EQ(glyphAt(i)->bitmapData(), a.get()) << i;
}

// A strip written again and again keeps its glyph bitmaps in the display, hiding those past a
// shorter text: after every change it must show what a strip made with that text shows.
TEST_F(GlyphsTest, AChangedTextShowsExactlyItsGlyphsAsAFreshStripDoes) {
  // The glyphs differ in width, height and colour, so a reused bitmap that kept its old picture or
  // position would show up in the comparison.
  auto table = rt::Dict::makeHash();
  table->set(Sym("a"), Value(rt::make<BitmapData>(8, 10, true, 0xFFFF0000)));
  table->set(Sym("b"), Value(rt::make<BitmapData>(5, 14, true, 0xFF0000FF)));
  table->set(Sym("c"), Value(rt::make<BitmapData>(6, 6, true, 0xFF00FF00)));
  auto make = [&](const Value& lines) {
    return Entity::create<Glyphs>(rt::record({{"glyphs", Value(table)},
                                              {"interval", Value(Point{1, 2})},
                                              {"multiAlign", Horizontal::HCenter()},
                                              {"lines", lines}}));
  };
  auto pixels = [](const Element& e) {
    BitmapData canvas(80, 80, true, 0);
    // Drawing from the middle of the canvas leaves 40 pixels on every side of the strip's origin,
    // so pixels left of it or above it are compared too. The widest row, "abcab", is 32 + 4 * 1 =
    // 36 and still fits.
    const platform::Matrix at = platform::Matrix::translation(40, 40);
    canvas.draw(*e.display(), &at);
    std::vector<uint32_t> out;
    for (int y = 0; y < canvas.height(); ++y)
      for (int x = 0; x < canvas.width(); ++x) out.push_back(canvas.getPixel32(x, y));
    return out;
  };
  // The strip starts with two glyphs and the first text in the table needs eight, so the growing
  // case is tested before the shrinking ones.
  auto strip = make(rt::array({"ab"}));
  auto* box = strip->display()->asContainer();
  const struct {
    const char* name;
    Value lines;
  } texts[] = {
      {"longer, in two rows", rt::array({"abcab", "ca b"})},
      {"shorter", rt::array({"ba"})},
      {"empty", rt::array({})},
      {"an empty row between", rt::array({"c", "", "bb"})},
      {"back to the longest", rt::array({"abcab", "ca b"})},
      {"one glyph", rt::array({"c"})},
  };
  std::vector<const platform::DisplayObject*> longest;
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    strip->call("lines", t.lines);
    // A new strip made with the same lines has no history, so it serves as the reference for
    // places, size and pixels.
    auto fresh = make(t.lines);
    EXPECT_EQ(bitmapsOf(*strip), bitmapsOf(*fresh));
    EXPECT_EQ(strip->dimensions(), fresh->dimensions()) << "hidden glyphs take no room";
    EXPECT_EQ(pixels(*strip), pixels(*fresh));
    std::vector<const platform::DisplayObject*> children;
    for (int i = 0; i < box->numChildren(); ++i) children.push_back(box->getChildAt(i));
    // The first text is also the longest, so its children are the full set. Later rounds compare
    // pointers in order, which catches a bitmap that was replaced or moved among the children as
    // well as a missing one.
    if (longest.empty()) longest = children;
    EXPECT_EQ(children, longest) << "the glyphs of the longest text stay, none made again";
  }
}

TEST_F(GlyphsTest, AStripKeepsHiddenGlyphsForItsLongestTextButNoneSomebodyElseHolds) {
  auto g = strip(rt::record({{"lines", rt::array({std::string(300, 'a')})}}));
  auto* box = g->display()->asContainer();
  g->call("lines", rt::array({"ab"}));
  EXPECT_EQ(bitmapsOf(*g).size(), 2u);
  // The 256 counts all children, the two shown glyphs included. The 300 glyphs of the first text
  // are 2400 wide, which is below the limit on a row's length, so all of them had been made.
  EXPECT_EQ(box->numChildren(), 256) << "a very long text once leaves no more than 256 hidden glyphs";

  // Back and forth between a text of 40 glyphs and a short one: the glyphs of the long one stay.
  g->call("lines", rt::array({std::string(40, 'b')}));
  std::vector<const platform::DisplayObject*> kept;
  for (int i = 0; i < box->numChildren(); ++i) kept.push_back(box->getChildAt(i));
  for (int round = 0; round < 2; ++round) {
    g->call("lines", rt::array({"a"}));
    g->call("lines", rt::array({std::string(40, 'b')}));
    EXPECT_EQ(bitmapsOf(*g).size(), 40u);
    // Only the first 40 children belong to the text; the box may hold further hidden ones, which
    // these rounds do not look at.
    for (int i = 0; i < 40; ++i)
      EXPECT_EQ(box->getChildAt(i), kept[static_cast<size_t>(i)]) << "glyph " << i << " made again";
  }
  // Puts a visible "b" at child index 1, which the next step takes hold of before the text is
  // shortened past it.
  g->call("lines", rt::array({"ab"}));

  Ref<platform::Bitmap> held(static_cast<platform::Bitmap*>(box->getChildAt(1)));  // the "b", kept by someone else
  const BitmapData* picture = held->bitmapData();
  g->call("lines", rt::array({"a"}));
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}}));
  // Hiding the bitmap would change an object that somebody else is using, so it is taken out of
  // the box with its visibility and picture untouched.
  EXPECT_EQ(held->parent(), nullptr) << "a glyph held elsewhere leaves the strip, not hidden in it";
  EXPECT_TRUE(held->visible());
  EXPECT_EQ(held->bitmapData(), picture) << "and is left as it was";
  g->call("lines", rt::array({"bbbbbb"}));
  EXPECT_EQ(bitmapsOf(*g).size(), 6u);
  for (int i = 0; i < box->numChildren(); ++i) EXPECT_NE(box->getChildAt(i), held.get()) << i;

  // Children changed behind the strip's back: it starts again from an empty box.
  box->removeChildAt(0);
  g->call("lines", rt::array({"ab"}));
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}, {8, 0}}));
  // Exactly two children means that the hidden glyphs were dropped too, not kept for later as
  // after an ordinary shorter text.
  EXPECT_EQ(box->numChildren(), 2);
}

// A text of megabytes (a stored name, say) gets bitmaps for what can show, not one per character:
// a row stops where it leaves the stage far behind, rows stop further down, and spacing that
// keeps glyphs piled up in one place is stopped by their number.
TEST_F(GlyphsTest, AStripDrawsNoMoreThanCanShow) {
  const std::string megabyte(size_t{1} << 20, 'a');
  std::vector<Value> manyRows(size_t{1} << 16, Value("ab"));
  const struct {
    const char* name;
    Value lines;
    Point interval;
    // A row gets glyphs starting at 0, 8 and so on up to 4096, which is 4096 / 8 + 1 = 513; a
    // short row after it adds 2. Of the 65536 rows, 410 are drawn with two glyphs each. A spacing
    // of -8 cancels the glyph width, so no position limit is ever reached and Glyphs::kMaxGlyphs
    // ends the row.
    size_t most;      // bitmaps at most
    Point dimensions;  // of what is drawn
  } cases[] = {
      // Glyphs 8 wide start at 0, 8, ... up to 4096, the last ending at 4104.
      {"one long row", rt::array({Value(megabyte)}), {0, 0}, 4096 / 8 + 1, {4104, 10}},
      {"a long row, then a short one", rt::array({Value(megabyte), Value("ab")}), {0, 0}, 4096 / 8 + 3, {4104, 20}},
      // Rows 10 high start at 0, 10, ... up to 4090, the last ending at 4100.
      {"many rows", Value(rt::Array::make(manyRows)), {0, 0}, 2 * 410, {16, 4100}},
      {"spacing that piles glyphs up", rt::array({Value(megabyte)}), {-8, 0}, Glyphs::kMaxGlyphs, {8, 10}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = strip(rt::record({{"interval", Value(c.interval)}, {"lines", c.lines}}));
    auto* box = g->display()->asContainer();
    EXPECT_LE(static_cast<size_t>(box->numChildren()), c.most);
    // The lower bound keeps the test from passing on a strip that draws next to nothing.
    EXPECT_GT(static_cast<size_t>(box->numChildren()), c.most / 2);
    // The size covers the drawn part alone: a full row of 1048576 glyphs would be 8388608 wide,
    // not 4104.
    EXPECT_EQ(g->dimensions(), c.dimensions);
    const std::vector<Placed> shown = bitmapsOf(*g);
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[0], (Placed{0, 0})) << "the start is drawn as ever";
    EXPECT_EQ(shown[1], (Placed{8 + c.interval.x, 0}));
  }
  // The row after a long one is drawn as ever.
  auto g = strip(rt::record({{"lines", rt::array({Value(megabyte), Value("ab")})}}));
  const std::vector<Placed> shown = bitmapsOf(*g);
  ASSERT_GE(shown.size(), 2u);
  // Cutting the long row short must not end the drawing as a whole, so the last two bitmaps have
  // to be the "ab" at the start of the second row.
  EXPECT_EQ(shown[shown.size() - 2], (Placed{0, 10}));
  EXPECT_EQ(shown.back(), (Placed{8, 10}));
}

// A text laid out in lines by its width feeds its strip as many rows as the text makes.
TEST_F(TextTest, ATextOfMegabytesDrawsNoMoreThanCanShow) {
  std::string words;
  while (words.size() < (size_t{1} << 18)) words += "abc de ";
  auto t = glyphText(rt::record({{"dimensions", Value(Point{100, 0})}, {"text", Value(words)}}));
  ASSERT_TRUE(t->strip());
  // The words fall into rows of 11 and 10 bytes in turn, so 262150 bytes make nearly 25000 rows.
  // The strip is given all of them; the limit applies to the bitmaps, not to the stored lines.
  EXPECT_GT(linesOf(*t->strip()).size(), 20000u);
  // Rows 12 high down to 4096, each of at most eleven glyphs (ten fill the width, a space may end it).
  EXPECT_LE(t->strip()->display()->asContainer()->numChildren(), 342 * 11);
}

TEST_F(GlyphsTest, LinesGuardAndMissingGlyphs) {
  auto g = strip(rt::record({{"lines", "ab"}}));
  EXPECT_EQ(bitmapsOf(*g).size(), 2u) << "a String is one row";
  g->call("lines", Value());
  EXPECT_EQ(bitmapsOf(*g).size(), 0u) << "null is no rows, not the word \"null\"";
  g->call("lines", rt::array({"a?b"}));
  // The unknown byte has no width of its own, so "b" follows directly at 8 and not at 16.
  EXPECT_EQ(bitmapsOf(*g), (std::vector<Placed>{{0, 0}, {8, 0}})) << "a byte without a glyph is a gap of the spacing (0)";
  g->call("utfInput", false);
  g->call("lines", rt::array({"\xD0\x90"}));
  EXPECT_EQ(bitmapsOf(*g).size(), 0u);
}

TEST_F(GlyphsTest, KeepsItsOwnTableAndRefusesChildren) {
  Value table = glyphTable("ab", 8, 10);
  auto g = strip(rt::record({{"glyphs", table}, {"lines", rt::array({"ab"})}}));
  // The caller's table changes after the strip was made. Two glyphs after the next write show that
  // the strip still finds "a" in a table of its own.
  table.dict()->remove(Sym("a"));
  g->call("lines", rt::array({"ab"}));
  EXPECT_EQ(bitmapsOf(*g).size(), 2u);
  auto child = element();
  // The box's children are the glyph bitmaps, which the strip manages itself, so an appended
  // element is ignored without an error and the list stays empty.
  g->call("children", containers::CUpdate::Append(rt::array({Value(child)})));
  EXPECT_EQ(g->children()->size(), 0u);
}

}  // namespace
}  // namespace orv::display::test
