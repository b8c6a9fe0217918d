/*
 * Feeds keys, typed text and bare character codes to an InputField and checks the text and caret
 * that result. `field` puts the widget on the fixture's layer and sets its text, caret and enabled
 * state; the input then goes through the fixture, not through the widget. The caret counts
 * characters, not bytes, and the field holds at most sixteen of them. Further cases cover a loaded
 * code page, the text drawn on either side of the caret, and when the window is asked for typed
 * text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "game/interfaces/FormFixture.h"
#include "game/interfaces/widgets/InputField.h"
#include "runtime/IntHash.h"

namespace orv::game::interfaces {
namespace {

namespace key = platform::key;
using test::FormTest;

class InputFieldTest : public FormTest {
 protected:
  Ref<InputField> field(const std::string& text, int caret, bool enabled = true) {
    auto f = Entity::create<InputField>(rt::record({{"name", "input"}}));
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(f)})));
    // `reset` moves the caret to the end of the text, so the wanted caret has to be set after it.
    f->call(ORV_SYM("reset"), Value(text));
    f->call(ORV_SYM("cursorPos"), Value(caret));
    f->call(ORV_SYM("enabled"), Value(enabled));
    return f;
  }
  static std::string lineOf(InputField& f, const char* path) {
    Value lines = f.lookup(rt::Sym(path));
    const auto& items = rt::itemsOf(lines);
    return items.empty() ? "<none>" : toString(items.front());
  }
};

/// One step of a script: a key of the keyboard table (with shift, and the text it typed, if any),
/// typed text with no key, or a bare character code.
struct Step {
  // 0 means that the step has no key.
  int keyCode = 0;
  bool shift = false;
  int charCode = 0;
  const char* text = nullptr;
};
Step k(int code, bool shift = false) { return {code, shift, 0, nullptr}; }
Step kt(int code, const char* typed, bool shift = false) { return {code, shift, 0, typed}; }
Step c(int code) { return {0, false, code, nullptr}; }
Step t(const char* text) { return {0, false, 0, text}; }

std::string cyrillic(int n) {
  std::string s;
  // One character of two bytes: sixteen of them make 32 bytes, so a limit counted in bytes would
  // refuse letters that must fit.
  for (int i = 0; i < n; ++i) s += "\xD0\x96";  // U+0416
  return s;
}

TEST_F(InputFieldTest, KeysEditTheTextAroundTheCaret) {
  struct Case {
    const char* what;
    std::string text;
    int caret;
    std::vector<Step> steps;
    std::string wantText;
    int wantCaret;
  } cases[] = {
      {"typing text", "", 0, {t("A"), t("nn")}, "Ann", 3},
      {"typing in the middle", "Ann", 1, {t("x")}, "Axnn", 2},
      {"space and hyphen are taken", "A", 1, {t(" "), t("-")}, "A -", 3},
      {"keys type the text they typed", "", 0,
       {kt(key::A, "A", true), kt(key::letter('n'), "n"), kt(key::Space, " "), kt(key::digit(7), "7")}, "An 7", 4},
      {"a key's refused character types nothing", "Ann", 3, {kt(key::Period, "."), kt(key::Slash, "?", true)}, "Ann", 3},
      {"keys type nothing without their text", "Ann", 3,
       {k(key::letter('x')), k(key::A, true), k(key::digit(1)), k(key::Space)}, "Ann", 3},
      {"Backspace takes the character before the caret", "Ann", 2, {k(key::Backspace)}, "An", 1},
      {"Backspace at the start does nothing", "Ann", 0, {k(key::Backspace)}, "Ann", 0},
      {"Backspace in an empty field does nothing", "", 0, {k(key::Backspace)}, "", 0},
      {"Delete takes the character after the caret", "Ann", 0, {k(key::Delete)}, "nn", 0},
      {"Delete at the end does nothing", "Ann", 3, {k(key::Delete)}, "Ann", 3},
      {"arrows move the caret and stop at both ends", "Ann", 1,
       {k(key::Left), k(key::Left), k(key::Right), k(key::Right), k(key::Right), k(key::Right)}, "Ann", 3},
      {"refused punctuation", "Ann", 3,
       {t("?"), t("."), t("_"), t("!"), t("'"), c(0x2116)}, "Ann", 3},
      {"Tab, Enter and Escape type nothing", "Ann", 3,
       {k(key::Tab), k(key::Enter), k(key::Escape), t("\t\r\x1B")}, "Ann", 3},
      {"control characters and non-characters are refused", "Ann", 3,
       {c(27), c(1), c(31), c(0x7F), c(0x85), c(0xD800), c(0xFFFE), c(0xFFFF), c(0x1FFFF), c(0x110000), c(-5)}, "Ann", 3},
      {"sixteen Cyrillic letters fit, the seventeenth does not", cyrillic(15), 15, {c(0x416), c(0x416)}, cyrillic(16), 16},
      {"a full field keeps text and caret", "abcdefghijklmnop", 5, {t("z")}, "abcdefghijklmnop", 5},
      {"a digit after Cyrillic text", cyrillic(2), 1, {t("7")}, "\xD0\x96" "7" "\xD0\x96", 2},
      {"typed Cyrillic", "", 0, {t("\xD0\x96\xD0\x96")}, cyrillic(2), 2},
  };
  // In the case of the sixteen letters the field starts with fifteen and the caret at 15; the
  // first code makes it sixteen with the caret at 16, and the second changes neither.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    auto f = field(tc.text, tc.caret);
    for (const Step& s : tc.steps) {
      // The order of the tests matters: a key step may carry text too, so the key is looked at
      // first, then the text, and a character code is sent when there is neither.
      if (s.keyCode) {
        key(s.keyCode, {.shift = s.shift}, s.text ? s.text : "");
      } else if (s.text) {
        type(s.text);
      } else {
        typeCode(s.charCode);
      }
    }
    EXPECT_EQ(f->currentText(), tc.wantText);
    EXPECT_EQ(f->cursorPos, tc.wantCaret);
    // Dropped so that the next case's keys do not also reach this field.
    f->drop();
  }
}

// With a code page loaded, a character it has no place for is refused: the fonts draw through it,
// so the name would show without it. Without one, every letter is taken.
TEST_F(InputFieldTest, ALetterTheCodePageCannotShowIsRefused) {
  auto page = rt::IntHash::make();
  // The page is keyed by character code; 32 to 126 stand for themselves, and a code without an
  // entry has no place in it.
  for (int code = 32; code < 127; ++code) page->set(code, Value(code));
  page->set(0x416, Value(0xC6));  // Cyrillic Zhe
  Context::call(ORV_SYM("cpMapping"), Value(page));
  auto f = field("", 0);
  // Refused are U+00E9, U+65E5 and U+1F600, which take two, three and four bytes in UTF-8. "A",
  // Zhe and the hyphen have entries, so three characters stay and the caret ends at 3, though the
  // text is four bytes long.
  for (const char* typed : {"A", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x98\x80", "\xD0\x96", "-"}) type(typed);
  EXPECT_EQ(f->currentText(), "A\xD0\x96-");
  EXPECT_EQ(f->cursorPos, 3);
  f->drop();
  // A null mapping takes the page away again, so the letter refused above is now accepted.
  Context::call(ORV_SYM("cpMapping"), Value());
  auto free = field("", 0);
  type("\xC3\xA9");
  EXPECT_EQ(free->currentText(), "\xC3\xA9") << "no code page, no limit";
  free->drop();
}

TEST_F(InputFieldTest, TheDrawnLinesSplitAtTheCaret) {
  auto f = field("Ann", 1);
  // Typed at caret 1, the letter makes "Axnn" and moves the caret to 2, which is where the two
  // drawn parts meet.
  type("x");
  EXPECT_EQ(lineOf(*f, "left.lines"), "Ax");
  EXPECT_EQ(lineOf(*f, "right.lines"), "nn");
  // Past the end the caret is held at the text's length, here 4. The whole text is then on the
  // left, and the right part keeps one empty line, not an empty list.
  f->call(ORV_SYM("cursorPos"), Value(99));
  EXPECT_EQ(f->cursorPos, 4);
  EXPECT_EQ(lineOf(*f, "left.lines"), "Axnn");
  EXPECT_EQ(lineOf(*f, "right.lines"), "");
}

TEST_F(InputFieldTest, ADisabledFieldIgnoresEveryKey) {
  auto f = field("Ann", 1, false);
  // The caret at 1 has text on both sides, so a Backspace or Delete that got through would change
  // the text. Typed text and a bare code are tried as well, since they arrive by other ways than a
  // key.
  for (int code : {key::letter('x'), key::Backspace, key::Delete, key::Left, key::Right}) key(code);
  type("x");
  typeCode(0x416);
  EXPECT_EQ(f->currentText(), "Ann");
  EXPECT_EQ(f->cursorPos, 1);
}

TEST_F(InputFieldTest, AsksTheWindowForTypedTextOnlyWhileEnabledOnTheStage) {
  auto f = field("Ann", 3);
  EXPECT_TRUE(program->backend->textInputActive());
  // Turned off before the second field is made: its own request would otherwise keep text input
  // active and hide what the second field does.
  f->call(ORV_SYM("enabled"), Value(false));
  EXPECT_FALSE(program->backend->textInputActive());
  // Enabled before it is shown: it asks once it reaches the stage.
  auto later = Entity::create<InputField>(rt::record({{"enabled", true}}));
  EXPECT_FALSE(program->backend->textInputActive());
  layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(later)})));
  EXPECT_TRUE(program->backend->textInputActive());
}

TEST_F(InputFieldTest, ResetPutsTheTextInWithTheCaretAtItsEnd) {
  auto f = field("Ann", 1);
  f->call(ORV_SYM("reset"), Value("Player"));
  EXPECT_EQ(f->currentText(), "Player");
  EXPECT_EQ(f->cursorPos, 6);
  f->call(ORV_SYM("reset"), Value(""));
  EXPECT_EQ(f->currentText(), "");
  EXPECT_EQ(f->cursorPos, 0);
  // A known text for the refusals below to leave in place. The next one has seventeen letters, one
  // more than fits.
  f->call(ORV_SYM("reset"), Value("Bob"));
  // Too long: the old text stays and the caret goes to its end.
  f->call(ORV_SYM("reset"), Value("abcdefghijklmnopq"));
  EXPECT_EQ(f->currentText(), "Bob");
  EXPECT_EQ(f->cursorPos, 3);
  // Bytes the font would draw as replacement characters are refused the same way, however few
  // characters they make: a letter with stray continuation bytes is no name.
  for (const std::string& bytes :
       {std::string("\xC3("), "A" + std::string(15, '\x80'), "A" + std::string(size_t{4} << 20, '\x80')}) {
    // The three are a lead byte without its continuation, a letter with fifteen stray bytes
    // (sixteen bytes in all), and one of 4,194,305 bytes. "Bob" is not put back between them, so a
    // text wrongly taken would also show in the rounds after it.
    f->call(ORV_SYM("reset"), Value(bytes));
    EXPECT_EQ(f->currentText(), "Bob") << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace orv::game::interfaces
