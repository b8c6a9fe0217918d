/*
 * Checks the yes/no dialog on the generated content. The fixture builds one dialog per test; a
 * test opens it by applying a record with `message` and `visible`, presses its buttons by calling
 * their click keys rather than moving a pointer, and reads the outcome through `lookup` or a hook
 * on `confirmation`. The drawn lines are measured glyph by glyph to check wrapping.
 */
#include "game/interfaces/dialogs/ConfirmationDialog.h"

#include <gtest/gtest.h>

#include <string>

#include "game/interfaces/dialogs/DialogFixture.h"
#include "framework/display/Text.h"
#include "platform/display/BitmapData.h"
#include "runtime/Reflect.h"

namespace orv::game::interfaces::test {
namespace {

class ConfirmationDialogTest : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    dialog = Entity::create<ConfirmationDialog>();
    // Pictures arrive on the loading queue in this tier, so frames are run here before a test
    // measures or clicks.
    settle();
  }
  void TearDown() override {
    dialog = nullptr;
    DialogTest::TearDown();
  }

  [[nodiscard]] bool visible() const { return toBool(dialog->lookup(ORV_SYM("visible"))); }
  [[nodiscard]] rt::Point measured() const { return dialog->lookup(ORV_SYM("text.textDimensions")).pointValue(); }
  /// The drawn lines of the question, each without the spaces a line may end on.
  [[nodiscard]] std::vector<std::string> lines() const {
    std::vector<std::string> out;
    auto* text = dynamic_cast<display::Text*>(child(*dialog, {"text"}));
    // The lines come from the strip after wrapping; the `text.text` key holds the message
    // unbroken.
    rt::forEachItem(text->strip()->lookup(ORV_SYM("lines")), [&out](const Value& l) {
      std::string s = toString(l);
      while (!s.empty() && s.back() == ' ') s.pop_back();
      out.push_back(s);
    });
    return out;
  }
  /// A line's width in the question's font: its glyphs and the spacing between them.
  [[nodiscard]] static double widthOf(const std::string& line) {
    const Value font = ctx("comicsFont");
    const double spacing = Dynamo::get(font, ORV_SYM("interval")).pointValue().x;
    double w = 0;
    for (char c : line) {
      // One glyph is looked up per char, so this measure holds for single-byte text. A character
      // without a glyph adds only the spacing.
      const auto* glyph = Dynamo::get(Dynamo::get(font, ORV_SYM("glyphs")), rt::Sym(std::string(1, c))).as<platform::BitmapData>();
      w += (glyph ? glyph->width() : 0) + spacing;
    }
    // The loop adds a spacing after each glyph, the last one included, so one is taken off: three
    // glyphs of width 10 with spacing 2 give 36 - 2 = 34. An empty line is 0, not minus one
    // spacing.
    return line.empty() ? 0 : w - spacing;
  }

  Ref<ConfirmationDialog> dialog;
};

TEST_F(ConfirmationDialogTest, EachButtonAnswersOnceAndTheDialogIsHiddenBeforeTheAskerHears) {
  const struct {
    const char* button;
    const char* answer;
  } cases[] = {{"btns.applyBtn.click", "true"}, {"btns.cancelBtn.click", "false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    dialog->apply(rt::record({{"message", "Really quit?"}, {"visible", true}}));
    std::vector<std::string> heard;
    // The hook checks visibility at the moment the answer arrives. An answer sent before hiding
    // would be logged as "true while visible", and a second answer would lengthen the list; either
    // fails the comparison below.
    HookRef asker = dialog->on(ORV_SYM("confirmation"), Value(rt::fn([&heard, this](Value v) {
                                 heard.push_back(toString(v) + (visible() ? " while visible" : ""));
                               })));
    dialog->call(rt::Sym(c.button), Value());
    EXPECT_EQ(heard, std::vector<std::string>{c.answer});
    EXPECT_FALSE(visible());
    // The hook writes to `heard`, which ends with this round, while the dialog lives on into the
    // next case; the hook has to go first.
    asker->drop();
  }
}

TEST_F(ConfirmationDialogTest, TheQuestionWrapsWithinItsBoxAndTheLastOneWrittenShows) {
  dialog->apply(rt::record({{"message", "Quit?"}, {"visible", true}}));
  const rt::Point oneLine = measured();
  ASSERT_GT(oneLine.y, 0);
  const std::string longer = "Do you really want to leave the level now? Everything you built here since the start will be lost.";
  dialog->call(ORV_SYM("message"), Value(longer));
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("text.text"))), longer) << "replaced at once while open";
  EXPECT_GE(measured().y, 2 * oneLine.y) << "several lines";
  const auto drawn = lines();
  ASSERT_GE(drawn.size(), 2u);
  // Widths are taken without trailing spaces, so a space left at a line break does not count
  // against the box.
  for (const auto& line : drawn) EXPECT_LE(widthOf(line), ConfirmationDialog::kTextWidth) << line;

  dialog->call(ORV_SYM("btns.cancelBtn.click"), Value());
  // Only `visible` is written here, so the question must have survived the close.
  dialog->call(ORV_SYM("visible"), Value(true));
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("text.text"))), longer) << "shown again without a new message";
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("message"))), longer);
}

TEST_F(ConfirmationDialogTest, CreateByNameLaysTheParametersOverItsOwnDescription) {
  // Goes through the class's reflected `create`, which returns a plain Value. The fixture does not
  // hold this dialog, so the test drops it itself.
  const Value created = rt::callField(ConfirmationDialog::staticClass().value(), "create",
                                      std::vector<Value>{rt::record({{"message", "Leave?"}, {"visible", true}})});
  auto* asked = created.as<ConfirmationDialog>();
  ASSERT_NE(asked, nullptr);
  EXPECT_TRUE(toBool(asked->lookup(ORV_SYM("visible"))));
  EXPECT_EQ(toString(asked->lookup(ORV_SYM("text.text"))), "Leave?");
  asked->call(ORV_SYM("btns.applyBtn.click"), Value());
  EXPECT_FALSE(toBool(asked->lookup(ORV_SYM("visible")))) << "its own listeners are in place";
  asked->drop();

  // With no parameters the dialog's own description applies, and that leaves it hidden.
  const Value plain = rt::callField(ConfirmationDialog::staticClass().value(), "create", {});
  ASSERT_NE(plain.as<ConfirmationDialog>(), nullptr);
  EXPECT_FALSE(toBool(plain.as<ConfirmationDialog>()->lookup(ORV_SYM("visible"))));
  plain.as<ConfirmationDialog>()->drop();
}

TEST_F(ConfirmationDialogTest, KeysDoNotAnswerIt) {
  dialog->apply(rt::record({{"message", "Restart the level?"}, {"visible", true}}));
  Log answers(*dialog, "confirmation");
  // The codes are written straight to the context's `keyDown`, with the dialog open and the log
  // already listening.
  for (int code : {13, 27, 37, 39}) Context::call(ORV_SYM("keyDown"), Value(code));
  EXPECT_EQ(answers.size(), 0u);
  EXPECT_TRUE(visible());
}

}  // namespace
}  // namespace orv::game::interfaces::test
