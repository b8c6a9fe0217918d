/*
 * Checks how text fields measure, wrap, align, select and draw their text. Layout is mostly tested
 * through relations, such as text width against box width or line count against the letters
 * measured to fit, so that exact glyph sizes matter little. The drawing tests render a field
 * offscreen and count lit pixels or probe its border and background.
 */
#include <gtest/gtest.h>

#include "platform/display/FontLibrary.h"
#include "platform/display/TextField.h"
#include "platform/offscreen/OffscreenBackend.h"

namespace orv::platform {
namespace {

rt::Ref<TextField> fieldWith(const std::string& text, double size = 12) {
  auto f = rt::make<TextField>();
  TextFormat fmt;
  fmt.setSize(size);
  // Must come before setText, which gives the new text the default format of that moment.
  f->setDefaultTextFormat(fmt);
  f->setText(text);
  return f;
}

TEST(TextField, MeasuresItsTextAndGrowsWithTheFont) {
  auto empty = fieldWith("");
  EXPECT_EQ(empty->textWidth(), 0);
  EXPECT_GT(empty->textHeight(), 0) << "an empty field still has one line";
  auto small = fieldWith("Orvathil", 12), big = fieldWith("Orvathil", 24);
  EXPECT_GT(small->textWidth(), 30);
  // The tolerance leaves room for glyph widths that do not scale exactly with the font size.
  EXPECT_NEAR(big->textWidth() / small->textWidth(), 2, 0.3);
  EXPECT_GT(big->textHeight(), small->textHeight());
  auto twoLines = fieldWith("a\nb");
  EXPECT_EQ(twoLines->numLines(), 2);
  EXPECT_NEAR(twoLines->textHeight(), 2 * small->textHeight(), 0.01);
  // 100 is the width a new field starts with; the auto-size test below builds on it too.
  EXPECT_EQ(small->width(), 100) << "the box stays as it is without auto-size";
}

struct AutoSizeCase {
  const char* name;
  TextFieldAutoSize mode;
  double fixedEdge;  // which point of the box keeps its place: 0 left, 0.5 centre, 1 right
};

TEST(TextField, AutoSizeKeepsItsAnchorInPlace) {
  const AutoSizeCase cases[] = {{"left", TextFieldAutoSize::Left, 0},
                                {"center", TextFieldAutoSize::Center, 0.5},
                                {"right", TextFieldAutoSize::Right, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto f = fieldWith("a fairly long line of text");
    f->setX(50);
    // The box starts 100 wide at x = 50, so the fixed points are 50, 100 and 150. For the right
    // edge to stay at 150, x has to change along with the width.
    double anchor = 50 + 100 * c.fixedEdge;
    f->setAutoSize(c.mode);
    EXPECT_DOUBLE_EQ(f->width(), std::ceil(f->textWidth() + 4));
    EXPECT_DOUBLE_EQ(f->height(), std::ceil(f->textHeight() + 4));
    EXPECT_NEAR(f->x() + f->width() * c.fixedEdge, anchor, 1e-9);
  }
}

TEST(TextField, WordWrapBreaksAtSpacesAndSplitsWordsTooLongForTheBox) {
  auto f = fieldWith("one two three four five six");
  f->setWordWrap(true);
  // The width is read with wrapping already on in the 100-pixel box, so it is at most 96 and the
  // new box at most 52 wide. The 4 is the space the box keeps around its text.
  f->setWidth(f->textWidth() / 2 + 4);
  EXPECT_GE(f->numLines(), 2);
  EXPECT_LE(f->textWidth(), f->width() - 4);
  auto word = fieldWith("abcdefghijklmnopqrstuvwxyz");
  word->setWordWrap(true);
  word->setWidth(40);
  EXPECT_GE(word->numLines(), 3);
  EXPECT_LE(word->textWidth(), 36);
}

// A word far wider than the box is cut into lines of as many characters as fit, and each cut looks
// at about a line's worth of text, not the rest of the word.
TEST(TextField, AVeryLongWordFillsEveryLineButTheLast) {
  struct Case {
    const char* letter;  // one character, one or two bytes
    int count;
  };
  // Both texts are 65536 bytes long, but the second has two bytes to a letter, so a cut that
  // counted bytes would give the wrong number of lines or split a letter.
  const Case cases[] = {{"a", 65536}, {"\xC3\xA9", 32768}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    auto repeat = [&](int n) {
      std::string s;
      for (int i = 0; i < n; ++i) s += c.letter;
      return s;
    };
    // How many of the letter fit a line, measured unwrapped.
    const double avail = 200 - 4;
    int perLine = 0;
    while (fieldWith(repeat(perLine + 1))->textWidth() <= avail) ++perLine;
    // At 0 the division below would fail, and at 1 each line would hold a single letter and show
    // little about the cutting.
    ASSERT_GT(perLine, 1);
    auto f = fieldWith(repeat(c.count));
    f->setWidth(200);
    f->setWordWrap(true);
    // Division rounded up: if 26 letters fit, 65536 of them take 2520 full lines and one shorter
    // line, 2521 in all.
    EXPECT_EQ(f->numLines(), (c.count + perLine - 1) / perLine);
    EXPECT_LE(f->textWidth(), avail);
    // Counted in characters, and the line breaks made by wrapping are not part of the text.
    EXPECT_EQ(f->length(), c.count);
  }
}

// A line far wider than its box shows the part inside the box, wherever the alignment puts it.
TEST(TextField, ALineFarWiderThanItsBoxShowsThePartInsideIt) {
  for (const char* align : {"left", "center", "right"}) {
    SCOPED_TRACE(align);
    offscreen::OffscreenBackend backend(200, 30);
    auto f = rt::make<TextField>();
    TextFormat fmt;
    fmt.setSize(16);
    fmt.setAlign(std::string(align));
    f->setDefaultTextFormat(fmt);
    f->setTextColor(0xFFFFFF);
    f->setWidth(200);
    f->setHeight(30);
    f->setText(std::string(1 << 18, 'W'));  // about three million pixels wide
    backend.stage().addChild(f);
    backend.render();
    auto shot = backend.capture();
    // Every stretch of 20 columns across the box holds some of the text.
    for (int x0 = 0; x0 < 200; x0 += 20) {
      int lit = 0;
      for (int y = 0; y < 30; ++y) {
        // The text is white on black, so the blue channel alone tells whether a pixel is lit.
        for (int x = x0; x < x0 + 20; ++x) lit += (shot->getPixel32(x, y) & 0xFF) > 0x80;
      }
      EXPECT_GT(lit, 5) << "columns " << x0 << " to " << x0 + 19;
    }
  }
}

TEST(TextField, NewTextTakesTheDefaultFormatAgain) {
  auto f = fieldWith("x");
  TextFormat red;
  red.setColor(0xFF0000);
  red.setBold(true);
  // Formats the text already there and leaves the default alone, so the next setText drops it.
  // setTextColor further down changes both.
  f->setTextFormat(red);
  EXPECT_EQ(f->getTextFormat()->color(), 0xFF0000u);
  EXPECT_EQ(f->defaultTextFormat()->color(), 0u);
  f->setText("y");
  EXPECT_EQ(f->getTextFormat()->color(), 0u);
  EXPECT_FALSE(*f->getTextFormat()->bold());
  f->setTextColor(0x00FF00);
  EXPECT_EQ(f->getTextFormat()->color(), 0x00FF00u);
  EXPECT_EQ(f->defaultTextFormat()->color(), 0x00FF00u);
}

TEST(TextField, SelectionIsClampedAndOrdered) {
  auto f = fieldWith("abc");
  f->setSelection(0, 2);
  EXPECT_EQ(f->selectionBeginIndex(), 0);
  EXPECT_EQ(f->selectionEndIndex(), 2);
  // Each end is limited to the text, 5 to 3 and -1 to 0, and the two are then put in order.
  f->setSelection(5, -1);
  EXPECT_EQ(f->selectionBeginIndex(), 0);
  EXPECT_EQ(f->selectionEndIndex(), 3);
  f->setSelection(2, 2);
  EXPECT_EQ(f->caretIndex(), 2);
  // The caret stood at 2, past the end of the new text, and is pulled back to 1. The letter counts
  // as one character although it takes two bytes.
  f->setText("é");
  EXPECT_EQ(f->length(), 1);
  EXPECT_EQ(f->caretIndex(), 1);
}

TEST(TextField, FamiliesMapToDejaVuFaces) {
  const std::pair<const char*, const char*> cases[] = {
      {"arial", "DejaVuSans.ttf"},        {"_sans", "DejaVuSans.ttf"},
      {"Courier New", "DejaVuSansMono.ttf"}, {"Times New Roman", "DejaVuSerif.ttf"},
      {"_serif", "DejaVuSerif.ttf"},      {"DejaVu Sans Mono", "DejaVuSansMono.ttf"},
  };
  for (auto [family, file] : cases) {
    std::string path = FontLibrary::fileFor(family, false, false);
    // Only the name after the last slash is compared, so the font directory may differ between
    // machines.
    EXPECT_EQ(path.substr(path.rfind('/') + 1), file) << family;
  }
  // The two flags are bold and italic; the slanted sans face is named Oblique, the serif one
  // Italic.
  EXPECT_NE(FontLibrary::fileFor("arial", true, true).find("DejaVuSans-BoldOblique.ttf"), std::string::npos);
  EXPECT_NE(FontLibrary::fileFor("times", false, true).find("DejaVuSerif-Italic.ttf"), std::string::npos);
}

TEST(TextField, DrawsBackgroundBorderAndTextInsideItsBox) {
  offscreen::OffscreenBackend backend(120, 40);
  auto f = fieldWith("Hi", 16);
  f->setWidth(60);
  f->setHeight(30);
  f->setBackground(true);
  f->setBackgroundColor(0x0000FF);
  f->setBorder(true);
  f->setBorderColor(0xFF0000);
  f->setTextColor(0xFFFFFF);
  backend.stage().addChild(f);
  backend.render();
  auto shot = backend.capture();
  EXPECT_EQ(shot->getPixel32(0, 10) & 0xFFFFFF, 0xFF0000u);
  // The right border is on the box's own last column, 59, so the border lies inside the 60 pixels.
  EXPECT_EQ(shot->getPixel32(59, 10) & 0xFFFFFF, 0xFF0000u);
  // Right of the two letters but still inside the box, so only the background shows; x = 70 is
  // past the box.
  EXPECT_EQ(shot->getPixel32(50, 20) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(shot->getPixel32(70, 20) & 0xFFFFFF, 0u);
  int white = 0;
  for (int y = 0; y < 30; ++y) {
    // Counts only pure white, so softened glyph edges mixed with the blue do not help to reach the
    // limit.
    for (int x = 0; x < 30; ++x) white += (shot->getPixel32(x, y) & 0xFFFFFF) == 0xFFFFFF;
  }
  EXPECT_GT(white, 10);
}

}  // namespace
}  // namespace orv::platform
