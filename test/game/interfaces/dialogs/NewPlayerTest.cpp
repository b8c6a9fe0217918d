/*
 * Drives the dialog that asks for a new profile's name, partly through its context symbols and
 * partly through injected keys. SetUp listens to what the dialog announces: hides and OK clicks
 * are counted, and a name sent with "addPlayer" is logged and passed on to "newProfile", so a
 * confirmed name becomes a profile that the next check of the field finds taken. The tests then
 * compare three things: what the dialog shows, what it announced and which profiles exist.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "game/interfaces/FormFixture.h"
#include "game/interfaces/dialogs/NewPlayer.h"

namespace orv::game::interfaces {
namespace {

namespace key = platform::key;
using test::FormTest;

/// The dialog on the interface layer over the player data, answered as the controller answers it:
/// "addPlayer" creates the profile.
class NewPlayerTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    start();
    dialog = Entity::create<NewPlayer>();
    Context::define(ORV_SYM("newPlayer"), Value(dialog));
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(dialog)})));
    // The name is logged exactly as the dialog sends it, before a profile is made of it, so the
    // trimming seen in added is the dialog's own work.
    dialog->on(ORV_SYM("addPlayer"), Value(rt::fn([this](Value name) {
                 added.push_back(toString(name));
                 Context::call(ORV_SYM("newProfile"), name);
               })));
    dialog->on(ORV_SYM("hide"), Value(rt::fn([this](Value) { ++hides; })));
    dialog->on(ORV_SYM("btns.applyBtn.click"), Value(rt::fn([this](Value) { ++okClicks; })));
  }
  void TearDown() override {
    // The fixture's own reference goes first, so the dialog is not still held from here while the
    // base tears down.
    dialog = nullptr;
    FormTest::TearDown();
  }

  // Replaces the whole text of the field at once, with no key events, so a test of the name check
  // does not depend on key handling.
  void typeName(const std::string& name) { dialog->call(ORV_SYM("input.reset"), Value(name)); }
  bool shows(const char* path) { return toBool(dialog->lookup(rt::Sym(path))); }

  Ref<NewPlayer> dialog;
  std::vector<std::string> added;
  int hides = 0;
  int okClicks = 0;
};

TEST_F(NewPlayerTest, TheTrimmedNameIsCheckedAgainstTheProfiles) {
  addPlayer("Ann");
  dialog->call(ORV_SYM("show"), Value());
  ASSERT_TRUE(dialog->visible());
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("input.text"))), "Player") << "opens on the default name";
  EXPECT_TRUE(toBool(dialog->lookup(ORV_SYM("input.enabled"))));
  // The text is trimmed at its ends only: " Ann\t" becomes the taken "Ann", while "A nn" keeps its
  // inner space and is free. Case counts, so "ann" is free beside "Ann". "DEBUG" is taken by the
  // provisional profile. A blank name gets neither OK nor the warning, because it is unusable
  // without being a duplicate.
  struct Case {
    const char* text;
    bool ok, warning;
  } cases[] = {
      {"Player", true, false}, {"Ann", false, true},   {" Ann\t", false, true}, {"ann", true, false},
      {"A nn", true, false},   {"DEBUG", false, true}, {"   ", false, false},  {"", false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    typeName(c.text);
    EXPECT_EQ(shows("btns.applyBtn.visible"), c.ok);
    EXPECT_EQ(shows("alreadyExistsMark.visible"), c.warning);
  }
}

TEST_F(NewPlayerTest, EnterAddsAFreeNameTrimmedAndNothingElse) {
  addPlayer("Ann");
  dialog->call(ORV_SYM("show"), Value());
  typeName("Ann ");
  key(key::Enter);
  typeName("  ");
  key(key::Enter);
  EXPECT_TRUE(added.empty()) << "a taken or empty name is not confirmed";
  EXPECT_TRUE(dialog->visible());

  // Recording starts after the two refused Enters, so the list holds just the sound of the
  // accepted one.
  auto& sounds = record("singleMenuSound");
  typeName(" Bob ");
  key(key::Enter);
  EXPECT_EQ(added, (std::vector<std::string>{"Bob"}));
  EXPECT_EQ(sounds, (std::vector<std::string>{"buttonClick"})) << "Enter is a click on OK";
  EXPECT_FALSE(dialog->visible());
  EXPECT_FALSE(toBool(dialog->lookup(ORV_SYM("input.enabled"))));
  // The new profile is appended behind the existing ones and becomes the current one.
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"DEBUG", "Ann", "Bob"}));
  EXPECT_EQ(toString(current()->name), "Bob");
}

// A window sends typed text only while a field asks for it: the shown dialog asks, and a name typed
// key by key over the default one is the name added.
TEST_F(NewPlayerTest, TheShownDialogTakesANameTypedThroughTheWindow) {
  EXPECT_FALSE(program->backend->textInputActive());
  dialog->call(ORV_SYM("show"), Value());
  EXPECT_TRUE(program->backend->textInputActive()) << "the window is not asked for typed text";
  // One Backspace for each letter of "Player"; with five, the added name would be "PTess".
  for (int i = 0; i < 6; ++i) key(key::Backspace);
  type("Tess");
  key(key::Enter);
  EXPECT_EQ(added, (std::vector<std::string>{"Tess"}));
  EXPECT_FALSE(program->backend->textInputActive()) << "the hidden dialog still asks for typed text";
}

TEST_F(NewPlayerTest, ConfirmingWithEnterThenReopeningCreatesNothing) {
  dialog->call(ORV_SYM("show"), Value());
  key(key::Enter);
  ASSERT_EQ(added, (std::vector<std::string>{"Player"}));
  dialog->call(ORV_SYM("show"), Value());
  // Time passes with the dialog open, so a confirmation left over from the earlier Enter would
  // show up as a second name.
  program->advance(1);
  EXPECT_EQ(added.size(), 1u);
  EXPECT_TRUE(dialog->visible()) << "the dialog waits for the player";
  EXPECT_EQ(profileNames(), (std::vector<std::string>{"DEBUG", "Player"}));
  EXPECT_FALSE(shows("btns.applyBtn.visible")) << "the default name is taken now";
  EXPECT_TRUE(shows("alreadyExistsMark.visible"));
}

TEST_F(NewPlayerTest, EscapeCancelsOnlyWhileCancellingIsAllowed) {
  dialog->call(ORV_SYM("show"), Value());
  ASSERT_FALSE(toBool(Context::lookup(ORV_SYM("canCancelProfile")))) << "only the provisional profile";
  EXPECT_FALSE(shows("btns.cancelBtn.visible"));
  key(key::Escape);
  EXPECT_TRUE(dialog->visible());
  EXPECT_EQ(hides, 0);
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("input.text"))), "Player") << "Escape typed nothing";

  // The dialog is still open here: the cancel button has to follow the new profile without another
  // show.
  addPlayer("Ann");
  ASSERT_TRUE(toBool(Context::lookup(ORV_SYM("canCancelProfile"))));
  EXPECT_TRUE(shows("btns.cancelBtn.visible"));
  key(key::Escape);
  EXPECT_FALSE(dialog->visible());
  EXPECT_EQ(hides, 1);

  dialog->call(ORV_SYM("show"), Value());
  // The button must leave by the same way as Escape, with exactly one more hide.
  dialog->call(ORV_SYM("btns.cancelBtn.click"), Value());
  EXPECT_FALSE(dialog->visible());
  EXPECT_EQ(hides, 2);
  EXPECT_TRUE(added.empty());
}

TEST_F(NewPlayerTest, KeysDoNotReachTheHiddenDialog) {
  addPlayer("Ann");
  dialog->call(ORV_SYM("show"), Value());
  typeName("Bob");
  dialog->call(ORV_SYM("hide"), Value());
  ASSERT_EQ(hides, 1);
  // "Bob" is free, so OK keeps its visible flag inside the hidden dialog. That makes the Enter
  // below a real test: a handler that looked at the button alone would still confirm the name.
  ASSERT_TRUE(shows("btns.applyBtn.visible")) << "the last check left OK shown";
  auto& sounds = record("singleMenuSound");
  key(key::Enter);
  key(key::Escape);
  // The letter goes in both as a key press and as typed text, since the field could take it up by
  // either path.
  key(key::letter('x'));
  type("x");
  EXPECT_EQ(okClicks, 0);
  EXPECT_TRUE(sounds.empty());
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(hides, 1);
  EXPECT_EQ(toString(dialog->lookup(ORV_SYM("input.text"))), "Bob");
}

}  // namespace
}  // namespace orv::game::interfaces
