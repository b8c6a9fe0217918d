/*
 * Checks the list of players: its order and marks, choosing and deleting a profile, and the
 * dialog's own buttons. Rows are found through the name of the profile each one shows, and most
 * clicks are sent as symbols, with one test going through the real pointer. Deleting takes two
 * steps: the delete mark puts a question to the confirmation dialog, and the profile goes only
 * when "confirmation" comes back true. Tests give that answer themselves with answer(). Store
 * checks need time to pass first, as the file is read after the writes have had their turn.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/containers/CUpdate.h"
#include "game/interfaces/FormFixture.h"
#include "game/interfaces/dialogs/PickPlayer.h"
#include "game/interfaces/dialogs/PlayerProfile.h"

namespace orv::game::interfaces {
namespace {

using test::FormTest;

/// The player list over a store of the provisional profile and three players (Cid current), with
/// a stand-in for the confirmation dialog.
class PickPlayerTest : public FormTest {
 protected:
  void SetUp() override {
    FormTest::SetUp();
    // A plain entity takes the question's text and passes the answer on, so a test can read
    // "message" and reply without a real dialog on screen.
    confirmation = Entity::create(rt::record({{"strict", false}}));
    Context::define(ORV_SYM("confirmationDialog"), Value(confirmation));
    start();
    // Each added player becomes the current one, which is why Cid, the last, is current when a
    // test begins.
    for (const char* name : {"Ann", "Bob", "Cid"}) addPlayer(name);
    dialog = Entity::create<PickPlayer>();
    Context::define(ORV_SYM("pickPlayer"), Value(dialog));
    layer->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(dialog)})));
    dialog->on(ORV_SYM("deleteProfile"), Value(rt::fn([this](Value) { ++deleteRequests; })));
    program->frames(1);
  }
  void TearDown() override {
    dialog = nullptr;
    confirmation = nullptr;
    FormTest::TearDown();
  }

  // Walks from the dialog through "content" to "players" and returns the rows in stacking order,
  // hidden ones included. The pointers own nothing, so fetch them again after a profile is added
  // or removed.
  [[nodiscard]] std::vector<display::Element*> rows() const {
    std::vector<display::Element*> out;
    auto* content = dialog->children()->lookup(ORV_SYM("content")).as<display::Element>();
    auto* players = content->children()->lookup(ORV_SYM("players")).as<display::Element>();
    for (const Value& v : players->stackingOrder()) out.push_back(v.as<display::Element>());
    return out;
  }
  [[nodiscard]] std::vector<std::string> rowNames() const {
    std::vector<std::string> out;
    for (auto* r : rows()) out.push_back(toString(r->lookup(ORV_SYM("model.name"))));
    return out;
  }
  // Null if no row shows that name; names are unique among profiles, so the first match is the
  // row.
  [[nodiscard]] display::Element* row(const std::string& name) const {
    for (auto* r : rows())
      if (toString(r->lookup(ORV_SYM("model.name"))) == name) return r;
    return nullptr;
  }
  /// The names of the rows that show `part` ("killBtn" or "mark"), the rows themselves shown.
  [[nodiscard]] std::vector<std::string> showing(const char* part) const {
    std::vector<std::string> out;
    // A part's own flag says nothing about its row, so the row is asked first; otherwise the
    // hidden provisional row could be listed.
    for (auto* r : rows())
      if (r->visible() && toBool(r->lookup(rt::Sym(std::string(part) + ".visible"))))
        out.push_back(toString(r->lookup(ORV_SYM("model.name"))));
    return out;
  }
  // Sends the answer through the same context name on which the dialog put its question.
  static void answer(bool yes) { Context::call(ORV_SYM("confirmationDialog.confirmation"), Value(yes)); }

  Ref<Entity> confirmation;
  Ref<PickPlayer> dialog;
  int deleteRequests = 0;
};

using Names = std::vector<std::string>;

TEST_F(PickPlayerTest, RowsStandInCreationOrderAndTheProvisionalOneOnlyInTestMode) {
  ASSERT_EQ(rowNames(), (Names{"DEBUG", "Ann", "Bob", "Cid"}));
  EXPECT_FALSE(row("DEBUG")->visible());
  // The provisional row comes first in the list but is hidden, so Ann's place is the top one. Bob
  // then stands at first + 50 + 15 and Cid another 65 below.
  const double first = row("Ann")->pos().y;
  EXPECT_EQ(row("Bob")->pos().y, first + 65) << "rows 50 high, 15 apart";
  EXPECT_EQ(row("Cid")->pos().y, first + 130);

  Context::call(ORV_SYM("testMode"), Value(true));
  program->frames(1);
  EXPECT_TRUE(row("DEBUG")->visible());
  // Once shown, the provisional row takes the top place and moves the others down by one step of
  // 65.
  EXPECT_EQ(row("DEBUG")->pos().y, first) << "the hidden row took no room";
  EXPECT_EQ(row("Ann")->pos().y, first + 65);
}

TEST_F(PickPlayerTest, TheCurrentProfileHasTheMarkAndTheOthersTheDeleteMark) {
  EXPECT_EQ(showing("mark"), (Names{"Cid"}));
  EXPECT_EQ(showing("killBtn"), (Names{"Ann", "Bob"}));
  // Choosing a name must swap the marks at once; no frame passes before they are read.
  row("Ann")->call(ORV_SYM("playerName.click"), Value());
  EXPECT_EQ(toString(current()->name), "Ann");
  EXPECT_EQ(showing("mark"), (Names{"Ann"}));
  EXPECT_EQ(showing("killBtn"), (Names{"Bob", "Cid"}));
}

TEST_F(PickPlayerTest, AYesRemovesExactlyTheAskedProfileFromTheListAndTheStore) {
  // The store has to hold Bob before the deletion, or his absence at the end would prove nothing.
  program->advance(1);
  ASSERT_NE(readStore().find("Bob"), std::string::npos);
  row("Bob")->call(ORV_SYM("killBtn.click"), Value());
  EXPECT_EQ(toString(confirmation->lookup(ORV_SYM("message"))), "Delete Bob?");
  // The request is announced when the question is put, before any answer; the profile is still
  // there at this point.
  EXPECT_EQ(deleteRequests, 1);
  answer(true);
  EXPECT_EQ(rowNames(), (Names{"DEBUG", "Ann", "Cid"}));
  EXPECT_EQ(profileNames(), (Names{"DEBUG", "Ann", "Cid"}));
  program->advance(1);
  const std::string store = readStore();
  EXPECT_EQ(store.find("Bob"), std::string::npos);
  EXPECT_NE(store.find("Ann"), std::string::npos);
  EXPECT_NE(store.find("Cid"), std::string::npos);
}

TEST_F(PickPlayerTest, ThePointerOnADeleteMarkAsksForThatProfile) {
  // The dialog has to be visible for the pointer to hit anything in it.
  dialog->call(ORV_SYM("show"), Value());
  program->advance(0.1);
  auto* kill = row("Bob")->children()->lookup(ORV_SYM("killBtn")).as<display::Element>();
  ASSERT_NE(kill, nullptr);
  const platform::Rectangle r = kill->globalBounds();
  const double x = r.x + r.width / 2, y = r.y + r.height / 2;
  // The pointer moves over the mark and a frame passes before the press, so the mark is already
  // under it when the button goes down.
  program->backend->injectPointerMove(x, y);
  program->frames(1);
  program->backend->injectPointerDown(x, y);
  program->backend->injectPointerUp(x, y);
  program->frames(1);
  EXPECT_EQ(toString(confirmation->lookup(ORV_SYM("message"))), "Delete Bob?");
  EXPECT_EQ(deleteRequests, 1);
}

TEST_F(PickPlayerTest, ANoLeavesEveryProfileAndALaterYesDeletesNothing) {
  row("Bob")->call(ORV_SYM("killBtn.click"), Value());
  answer(false);
  EXPECT_EQ(profileNames(), (Names{"DEBUG", "Ann", "Bob", "Cid"}));
  // The no has to drop the remembered profile: if Bob were still pending, this yes, which belongs
  // to no question, would delete him.
  answer(true);
  EXPECT_EQ(rowNames(), (Names{"DEBUG", "Ann", "Bob", "Cid"}));
  EXPECT_EQ(profileNames(), (Names{"DEBUG", "Ann", "Bob", "Cid"}));
}

TEST_F(PickPlayerTest, NoDeleteMarkWhereNoProfileCanBeRemoved) {
  // The profile itself is passed, taken from its row, and not its name. Each row is looked up just
  // before its use, because the list changes in between.
  Context::call(ORV_SYM("removeProfile"), Value(row("DEBUG")->lookup(ORV_SYM("model"))));
  Context::call(ORV_SYM("removeProfile"), Value(row("Ann")->lookup(ORV_SYM("model"))));
  // Two profiles are left, and with two none may be removed, so even Bob, who is not current, has
  // no delete mark.
  ASSERT_EQ(rowNames(), (Names{"Bob", "Cid"}));
  ASSERT_FALSE(toBool(Context::lookup(ORV_SYM("canRemoveProfile"))));
  EXPECT_TRUE(showing("killBtn").empty());
  // A third profile allows removal again. Dan is current now, so the delete marks stand on the two
  // others.
  addPlayer("Dan");
  EXPECT_EQ(showing("killBtn"), (Names{"Bob", "Cid"}));
}

TEST_F(PickPlayerTest, TheDialogsButtonsAndItsAddButtonFlag) {
  int adds = 0, hides = 0;
  dialog->on(ORV_SYM("addProfile"), Value(rt::fn([&adds](Value) { ++adds; })));
  dialog->on(ORV_SYM("hide"), Value(rt::fn([&hides](Value) { ++hides; })));
  dialog->call(ORV_SYM("show"), Value());
  EXPECT_TRUE(dialog->visible());
  EXPECT_EQ(dialog->dimensions(), (rt::Point{560, 600})) << "the size of its panel";
  // The add button only announces the wish; the dialog creates no profile and stays open, as the
  // close below shows.
  dialog->call(ORV_SYM("content.addBtn.click"), Value());
  EXPECT_EQ(adds, 1);
  dialog->call(ORV_SYM("closeBtns.applyBtn.click"), Value());
  EXPECT_EQ(hides, 1);
  EXPECT_FALSE(dialog->visible());

  EXPECT_TRUE(toBool(dialog->lookup(ORV_SYM("content.addBtn.visible"))));
  addPlayer("Dan");
  addPlayer("Eve");
  // With four profiles in the store the button was offered; Dan and Eve make six, the provisional
  // one included, and it goes.
  EXPECT_FALSE(toBool(Context::lookup(ORV_SYM("canAddProfile"))));
  EXPECT_FALSE(toBool(dialog->lookup(ORV_SYM("content.addBtn.visible"))));
}

TEST_F(PickPlayerTest, ARowMadeBeforeTheFontsGetsItsChildrenWhenTheyArrive) {
  // Null takes the fonts away again, so Dan's row is made in the state before they are loaded.
  Context::call(ORV_SYM("fontsLoaded"), Value());
  addPlayer("Dan");
  auto* dan = row("Dan");
  ASSERT_NE(dan, nullptr);
  // The row already stands in the list with its profile, which is how row() finds it, but it has
  // nothing to draw yet.
  EXPECT_EQ(dan->children()->size(), 0u);
  Context::call(ORV_SYM("fontsLoaded"), Value(true));
  EXPECT_EQ(dan->children()->size(), 3u);
  // The label takes the name from the profile at this later moment, so nothing is lost by the row
  // being made early.
  EXPECT_EQ(toString(dan->lookup(ORV_SYM("playerName.label"))), "Dan");
}

}  // namespace
}  // namespace orv::game::interfaces
