/*
 * Checks how text becomes lines of bitmap glyphs and how those glyphs are cut from a sheet. UTF-8
 * is decoded to code points, a code page table turns these into single bytes, and each byte
 * selects a glyph whose width feeds the line breaking. setCodePage and setInputMap install tables
 * that later conversions read, so a test loads its table before converting. One test expects no
 * table at all and therefore depends on nothing being carried over from the tests before it.
 */
#include "framework/display/BitmapFont.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "framework/Context.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Trace.h"
#include "support/Errors.h"
#include "support/FrameworkTest.h"

namespace orv::display::bitmapfont {
namespace {

using platform::BitmapData;

// A glyph table in which every byte of `chars` has a glyph `width` × 12.
Ref<rt::Dict> glyphTable(std::string_view chars, int width) {
  // The cast keeps bytes above 127 from turning into negative keys where char is signed.
  auto table = rt::Dict::makeHash();
  for (char c : chars) table->set(glyphKey(static_cast<unsigned char>(c)), Value(rt::make<BitmapData>(width, 12)));
  return table;
}

// The space and the marks after the letters are the separators that lines break after. The line
// feed has no glyph here.
const std::string kLetters = "abcdefghijklmnopqrstuvwxyz .,;:!?";

class BitmapFontTest : public test::FrameworkTest {};

TEST_F(BitmapFontTest, WrapTable) {
  auto glyphs = glyphTable(kLetters, 10);
  struct Case {
    const char* name;
    const char* text;
    // A double, since NaN and infinity are among the cases: NaN turns wrapping off as 0 does,
    // while infinity still splits at line feeds.
    double width;
    std::vector<std::string> lines;
  } cases[] = {
      {"two short words fit: 40 + 10 + 40", "abcd efgh", 100, {"abcd efgh"}},
      {"break after the space: 50 + 10 + 50", "abcde fghij", 100, {"abcde ", "fghij"}},
      {"exact fit stays on the line", "abcd efghi", 100, {"abcd efghi"}},
      {"a word as wide as the line keeps its space", "abcdefghij kl", 100, {"abcdefghij ", "kl"}},
      {"a word wider than the line stands alone, uncut", "ab abcdefghijklmno cd", 100, {"ab ", "abcdefghijklmno ", "cd"}},
      {"separators never start a line", "abcdefgh, ij", 90, {"abcdefgh, ", "ij"}},
      {"only separators are never broken", " ., ;:!? ., ;:!? ", 20, {" ., ;:!? ., ;:!? "}},
      {"width 0 keeps one line with its line feeds", "abcde fghij\nkl", 0, {"abcde fghij\nkl"}},
      {"a width that is no number keeps one line", "abcde fghij\nkl", NAN, {"abcde fghij\nkl"}},
      {"an infinite width breaks only at line feeds", "abcde fghij\nkl", INFINITY, {"abcde fghij", "kl"}},
  };
  for (const Case& c : cases) {
    // With glyphs 10 wide, "abcde fghij" needs 110 and breaks, while "abcd efghi" needs exactly
    // 100 and stays. Separators at the end of a line may run past the width: "abcdefgh, " takes
    // 100 on a line of 90, because moving the comma or the space down would start a line with a
    // separator.
    EXPECT_EQ(layoutLines(glyphs.get(), true, 0, c.width, c.text, nullptr), c.lines) << c.name;
  }
}

// The gaps next to the space are not counted. Counting all 8 gaps would give 90 + 16 = 106, and
// the first case would then break at 102.
TEST_F(BitmapFontTest, LetterSpacingCountsInsideTokensOnly) {
  auto glyphs = glyphTable(kLetters, 10);
  // "abcd" measures 4 × 10 + 3 × 2 = 46; the space 10; so 46 + 10 + 46 = 102 does not fit 100.
  EXPECT_EQ(layoutLines(glyphs.get(), true, 2, 102, "abcd abcd", nullptr), std::vector<std::string>{"abcd abcd"});
  EXPECT_EQ(layoutLines(glyphs.get(), true, 2, 101, "abcd abcd", nullptr),
            (std::vector<std::string>{"abcd ", "abcd"}));
}

TEST_F(BitmapFontTest, Paragraphs) {
  auto glyphs = glyphTable(kLetters, 10);
  // An empty paragraph gives no line, so two line feeds in a row yield two lines, not three. The
  // next check shows the same for a leading and a trailing one.
  EXPECT_EQ(layoutLines(glyphs.get(), true, 0, 100, "ab\n\ncd", nullptr), (std::vector<std::string>{"ab", "cd"}));
  EXPECT_EQ(layoutLines(glyphs.get(), true, 0, 100, "\nab cd\nabcdef ghijk\n", nullptr),
            (std::vector<std::string>{"ab cd", "abcdef ", "ghijk"}));
  // With the second argument false, neither the width nor the line feed breaks the text, although
  // "abcdef ghijk" alone measures 120.
  EXPECT_EQ(layoutLines(glyphs.get(), false, 0, 100, "abcdef ghijk\nab", nullptr),
            std::vector<std::string>{"abcdef ghijk\nab"});
}

TEST_F(BitmapFontTest, CodePageTableWithCommentsAndHexNumbers) {
  // A line holds a byte, a tab and a code point, each decimal or hexadecimal. The line for 193 and
  // 1042 is commented out, so U+0412 stays unknown, which the last check needs.
  setCodePage(
      "# Cyrillic capitals\n"
      "192\t0x0410 # A\n"
      "0xC1\t1041\r\n"
      "#193\t1042\n"
      "\n"
      "  \r\n"
      "0X41\t65\textra fields are ignored\n"
      "66\t+66\n");
  // The four input bytes decode to 1040 and 1041, which the table files under bytes 192 (0xC0) and
  // 193 (0xC1).
  EXPECT_EQ(unicodeToCodePage("\xD0\x90\xD0\x91"), "\xC0\xC1");
  // Plain letters are not mapped by default: A and B come through because the table lists them,
  // while the unlisted Z below becomes byte 0.
  EXPECT_EQ(unicodeToCodePage("AB"), "AB");
  // Unknown characters become byte 0, one byte per character.
  EXPECT_EQ(unicodeToCodePage("\xD0\x92Z\xE2\x82\xAC"), std::string("\0\0\0", 3));
}

TEST_F(BitmapFontTest, WithoutATableTextStaysAsItIs) {
  // With no table the bytes are not even decoded into replacements: the lone 0xFF, which is
  // invalid UTF-8, comes back unchanged.
  EXPECT_EQ(unicodeToCodePage("\xD0\x90 \xFF"), "\xD0\x90 \xFF");
  EXPECT_EQ(englishToUnicode(113), 113);
}

TEST_F(BitmapFontTest, InputMapSwapsTheFields) {
  // Here the first field is the key and the second the result, whereas text conversion looks a
  // code page up by its second field. A code without an entry, such as 114, is returned as it is.
  setInputMap("113\t1081\n");
  EXPECT_EQ(englishToUnicode(113), 1081);
  EXPECT_EQ(englishToUnicode(114), 114);
}

TEST_F(BitmapFontTest, ADamagedLineIsSkippedAndTracedWithItsFileAndLine) {
  std::vector<std::string> traced;
  // The sink holds a reference to the local `traced`, so the previous one must be put back before
  // the test returns.
  rt::TraceSink previous = rt::setTraceSink([&traced](std::string_view file, int line, std::string_view message) {
    traced.push_back(std::string(file) + ":" + std::to_string(line) + ": " + std::string(message));
  });
  struct Case {
    const char* damaged;
    const char* trace;
  } cases[] = {
      {"abc\t1041", "cp.txt:2: no number in the first field \"abc\""},
      {"193 1041", "cp.txt:2: no tab before the second field in \"193 1041\""},
      {"193\t", "cp.txt:2: no number in the second field \"\""},
      {"300\t1041", "cp.txt:2: byte 300 is outside 0 to 255"},
      {"193\t0x110000", "cp.txt:2: code point 1114112 is out of range"},
      {"193\t99999999999", "cp.txt:2: no number in the second field \"99999999999\""},
  };
  for (const Case& c : cases) {
    traced.clear();
    // The lines around the damaged one are kept.
    setCodePage(std::string("192\t1040\n") + c.damaged + "\n194\t1042\n", "cp.txt");
    // Lines count from 1 and the damaged one is second. 0x110000 is 1114112, one past the last
    // code point 0x10FFFF; 99999999999 exceeds 32 bits and is reported as no number at all.
    EXPECT_EQ(traced, std::vector<std::string>{c.trace}) << c.damaged;
    // 1040 and 1042 still map to 0xC0 and 0xC2, while 1041 has no entry and gives byte 0. The
    // explicit length 3 is needed because that zero would end a C string.
    EXPECT_EQ(unicodeToCodePage("\xD0\x90\xD0\x91\xD0\x92"), std::string("\xC0\0\xC2", 3)) << c.damaged;
  }
  traced.clear();
  setInputMap("113\t1081\nq\t1\n", "input.txt");
  EXPECT_EQ(traced, std::vector<std::string>{"input.txt:2: no number in the first field \"q\""});
  EXPECT_EQ(englishToUnicode(113), 1081);
  rt::setTraceSink(std::move(previous));
}

TEST_F(BitmapFontTest, AByteOrderMarkIsNoDamage) {
  std::vector<std::string> traced;
  rt::TraceSink previous = rt::setTraceSink(
      [&traced](std::string_view, int, std::string_view message) { traced.emplace_back(message); });
  // The mark touches the first entry, so leaving it in place would spoil the number 192 and lose
  // U+0410. The literal is split because the digits would otherwise be read as part of the escape
  // \xBF.
  setCodePage("\xEF\xBB\xBF" "192\t1040\n193\t1041\n", "cp.txt");
  EXPECT_EQ(unicodeToCodePage("\xD0\x90\xD0\x91"), "\xC0\xC1");
  // Here the mark stands before a comment. It has to go before the line is tested for '#', or the
  // comment would be traced as a damaged entry.
  setInputMap("\xEF\xBB\xBF# typed codes\n113\t1081\n", "input.txt");
  EXPECT_EQ(englishToUnicode(113), 1081);
  EXPECT_EQ(traced, std::vector<std::string>{});
  rt::setTraceSink(std::move(previous));
}

TEST_F(BitmapFontTest, MalformedUtf8IsOneCharacterPerBadByte) {
  struct Case {
    const char* name;
    std::string bytes;
    std::vector<int32_t> codes;
  } cases[] = {
      {"stray continuation", "a\x80" "b", {'a', 0xFFFD, 'b'}},
      {"truncated at the end", "a\xE2\x82", {'a', 0xFFFD, 0xFFFD}},
      {"lead byte at the very end", "\xF0", {0xFFFD}},
      {"overlong slash", "\xC0\xAF", {0xFFFD, 0xFFFD}},
      {"overlong three bytes", "\xE0\x80\xAF", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"surrogate", "\xED\xA0\x80", {0xFFFD, 0xFFFD, 0xFFFD}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {0xFFFD, 0xFFFD, 0xFFFD, 0xFFFD}},
      {"interrupted sequence", "\xE2(x", {0xFFFD, '(', 'x'}},
      {"valid four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
  };
  for (const Case& c : cases) {
    std::vector<int32_t> out;
    // After a bad byte the decoder moves on by one byte and tries again, so "\xE2(x" keeps its '('
    // and 'x'. Sequences that are complete but forbidden are refused as well: \xC0\xAF would spell
    // '/', \xED\xA0\x80 the surrogate 0xD800, and \xF4\x90\x80\x80 the value 0x110000.
    decodeUtf8(c.bytes, out);
    EXPECT_EQ(out, c.codes) << c.name;
  }
  // Giving U+FFFD the byte 63 makes each bad byte appear as '?'; without that entry it would
  // become byte 0. The letter a and the space need entries of their own too.
  setCodePage("63\t0xFFFD\n97\t97\n32\t32\n");
  EXPECT_EQ(unicodeToCodePage("a\x80\xE2\x82"), "a???");
  // Layout of malformed text measures and wraps without reading past the end.
  auto glyphs = glyphTable(kLetters, 10);
  EXPECT_EQ(layoutLines(glyphs.get(), true, 0, 20, "a\xE2\x82 a\xF0", Context::lookup("cpMapping").intHash()),
            (std::vector<std::string>{"a?? ", "a?"}));
}

// Each length's first and last code point, and the values that are no character.
TEST_F(BitmapFontTest, EncodedUtf8TakesTheShortestFormAndReadsBackAsTheSameCode) {
  struct Case {
    int32_t code;
    std::string bytes;
  } cases[] = {
      {0, std::string(1, '\0')},      {0x7F, "\x7F"},           {0x80, "\xC2\x80"},       {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},        {0x2116, "\xE2\x84\x96"}, {0xFFFF, "\xEF\xBF\xBF"}, {0x10000, "\xF0\x90\x80\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"}, {-1, "\xEF\xBF\xBD"},     {0xD800, "\xEF\xBF\xBD"}, {0xDFFF, "\xEF\xBF\xBD"},
      {0x110000, "\xEF\xBF\xBD"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(encodeUtf8(c.code), c.bytes) << c.code;
    std::vector<int32_t> back;
    // Decodes the expected bytes, not the encoder's output, so a fault in one direction does not
    // show up as a fault in the other.
    decodeUtf8(c.bytes, back);
    // Negative values, surrogates and values past 0x10FFFF are encoded as U+FFFD, so they read
    // back as 0xFFFD; the others must return unchanged.
    const bool character = c.code >= 0 && c.code <= 0x10FFFF && (c.code < 0xD800 || c.code > 0xDFFF);
    EXPECT_EQ(back, std::vector<int32_t>{character ? c.code : 0xFFFD}) << c.code;
  }
}

TEST_F(BitmapFontTest, CreateFontTrimsEmptyColumnsAndKeepsTheCellHeight) {
  // Fill 0 is fully transparent, so only the two rectangles drawn below count as visible.
  auto sheet = rt::make<BitmapData>(40, 12, true, 0);
  sheet->fillRect({12, 3, 4, 2}, 0xFFFFFFFF);  // cell (10, 0, 8, 12): columns 2 to 5
  sheet->fillRect({30, 0, 2, 12}, 0x80FF0000);
  // A cell gives its corner as x and y or as left and top; "b" uses the second form.
  Value description = rt::record({{"glyphRects", rt::hash({{"a", rt::record({{"x", 10}, {"y", 0}, {"width", 8}, {"height", 12}})},
                                                          {"b", rt::record({{"left", 28}, {"top", 0}, {"width", 6}, {"height", 12}})},
                                                          {"c", rt::record({{"x", 0}, {"y", 0}, {"width", 5}, {"height", 12}})}})}});
  Value font = createFont(description, sheet);
  // The description names no interval, so the default of one pixel each way applies.
  EXPECT_EQ(font.dict()->get("interval").pointValue(), (rt::Point{1, 1}));
  Value glyphs = font.dict()->get("glyphs");
  auto* a = glyphs.dict()->get("a").as<BitmapData>();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->width(), 4);
  EXPECT_EQ(a->height(), 12);
  // Rows are not trimmed: the block drawn at sheet row 3 stays at row 3 of the glyph, with
  // transparent rows above it.
  EXPECT_EQ(a->getPixel32(0, 3), 0xFFFFFFFFu);
  EXPECT_EQ(a->getPixel32(0, 0), 0u);
  auto* b = glyphs.dict()->get("b").as<BitmapData>();
  ASSERT_NE(b, nullptr);
  // Cell "b" covers sheet columns 28 to 33 but only 30 and 31 are painted. Their alpha of 0x80 is
  // enough to count as visible.
  EXPECT_EQ(b->width(), 2);
  EXPECT_EQ(b->getPixel32(1, 11), 0x80FF0000u);
  // A cell with nothing visible gives no glyph; the shell adds a blank space glyph itself.
  EXPECT_FALSE(glyphs.dict()->exists("c"));

  // Cells larger than the sheet are cut as far as the sheet goes; sides below one pixel count as one.
  // (Numbers that are no numbers or overflow are refused, below.)
  Value odd = createFont(
      rt::record({{"glyphRects",
                   rt::hash({{"wide", rt::record({{"x", 10}, {"y", 0}, {"width", 1000}, {"height", 5000}})},
                             {"thin", rt::record({{"x", 12}, {"y", 3}, {"width", 0}, {"height", -3}})}})}}),
      sheet);
  Value oddGlyphs = odd.dict()->get("glyphs");
  auto* wide = oddGlyphs.dict()->get("wide").as<BitmapData>();
  ASSERT_NE(wide, nullptr);
  // Only the outer empty columns go: the cell starts at 10, paint runs from 12 to 31, and the
  // transparent gap from 16 to 29 stays inside, so 31 - 12 + 1 = 20.
  EXPECT_EQ(wide->width(), 20) << "sheet columns 12 to 31";
  EXPECT_EQ(wide->height(), 12) << "the sheet's height";
  auto* thin = oddGlyphs.dict()->get("thin").as<BitmapData>();
  ASSERT_NE(thin, nullptr);
  // Width 0 and height -3 both become 1, which leaves the single painted pixel at (12, 3).
  EXPECT_EQ(thin->width(), 1);
  EXPECT_EQ(thin->height(), 1);

  // An interval of zero is kept and not taken for a missing one. A description without glyphRects
  // gives an empty table, not an error.
  Value spaced = createFont(rt::record({{"interval", Value(rt::Point{0, 0})}}), sheet);
  EXPECT_EQ(spaced.dict()->get("interval").pointValue(), (rt::Point{0, 0}));
  EXPECT_EQ(spaced.dict()->get("glyphs").dict()->size(), 0u);
}

// A damaged descriptor's cell is an error naming the font and the glyph, never an integer
// conversion of NaN or of a number too large for an int.
TEST_F(BitmapFontTest, CreateFontRefusesUnusableCellsNamingTheFont) {
  // The sheet is opaque throughout, so no cell here could be passed over for having nothing
  // visible.
  auto sheet = rt::make<BitmapData>(40, 12, true, 0xFFFFFFFF);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    Value cell;
    const char* says;
  };
  // The message names the field as the cell spells it, hence "top" and not "y" in the last case.
  // 1e10 is finite but larger than a 32-bit int can hold.
  const Case cases[] = {
      {rt::record({{"x", 0}, {"y", 0}, {"width", nan}, {"height", 12}}), "unusable width (NaN)"},
      {rt::record({{"x", 0}, {"y", 0}, {"width", 4}, {"height", 1e10}}), "unusable height (1e+10)"},
      {rt::record({{"x", nan}, {"y", 0}, {"width", 4}, {"height", 12}}), "unusable x (NaN)"},
      {rt::record({{"left", 0}, {"top", -std::numeric_limits<double>::infinity()}, {"width", 4}, {"height", 12}}),
       "unusable top (-Infinity)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    Value description = rt::record({{"glyphRects", rt::hash({{"q", c.cell}})}});
    EXPECT_THAT([&] { (void)createFont(description, sheet, "fonts/title.txt"); },
                ::testing::ThrowsMessage<rt::Error>(
                    ::testing::StrEq(std::string("fonts/title.txt: the cell of glyph \"q\" has an ") + c.says)));
  }
}

TEST_F(BitmapFontTest, ReadsTheGeneratedCodePage) {
  const char* build = std::getenv("ORV_BUILD_DIR");
  // An unset and an empty variable are treated alike: both fall back to the current directory.
  std::string path = std::string(build && *build ? build : ".") + "/content/interface/fonts/cp1251.txt";
  if (!std::filesystem::exists(path)) GTEST_SKIP() << path << " is not generated in this build";
  // Binary mode hands the bytes and line ends to the parser as they are stored.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  setCodePage(text.str(), path);
  // U+0410 becomes 0xC0 and U+044F becomes 0xFF. The space and the A survive only if the generated
  // table lists plain characters too, since unlisted ones turn into byte 0.
  EXPECT_EQ(unicodeToCodePage("\xD0\x90\xD1\x8F A"), "\xC0\xFF A");
}

}  // namespace
}  // namespace orv::display::bitmapfont
