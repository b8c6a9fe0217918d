/*
 * Drives a model store as a game and a bound service would, and checks what comes out. Requests go
 * in through create, which hands out an id and sends an Update on the "data" event; CRUD messages
 * go in through apply, which changes models without sending that change back. New models appear on
 * "created". Messages collectors record these events and describe turns them into text, so a
 * collector must exist before the step it watches and is made after any set-up whose messages
 * should not count.
 */
#include "framework/mvscore/Models.h"

#include <gtest/gtest.h>

#include "TestModels.h"
#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/ModelRef.h"
#include "framework/mvscore/ModelRequest.h"
#include "runtime/Array.h"
#include "runtime/List.h"
#include "support/Errors.h"
#include "support/FrameworkTest.h"

namespace orv::mvscore::test {
namespace {

using orv::test::errorOf;
using rt::array;
using rt::fn;
using rt::record;

class ModelsTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    store = makeStore();
  }
  Value request(const char* model, const Value& data, const Value& extra = Value()) {
    return ModelRequest::make(Value(model), data, extra);
  }
  Ref<Models> store;
};

// Ids count per key, so the first settings model gets 0 again after players 0 and 1, while the
// creation token counts over all keys: three creations leave it at 3.
TEST_F(ModelsTest, CreationsHandOutIdsPerKeyAndAnnounceEachModel) {
  Messages data(*store, "data"), created(*store, "created");
  std::vector<int> handled;
  auto handler = Value(fn([&](Value m) { handled.push_back(Dynamo::get(m, ORV_SYM("id")).intValue()); }));
  store->create(request("player", record({{"name", "ann"}})), handler);
  store->create(request("player", record({{"name", "bob"}})), handler);
  store->create(request("settings", Value()), handler);

  EXPECT_EQ(handled, (std::vector<int>{0, 1, 0}));
  // An Update carries what the request gave and no defaults: volume is 1 on both players but
  // appears in neither message.
  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Update(player,0,{name:ann})", "Update(player,1,{name:bob})",
                                                    "Update(settings,0,{})"}));
  ASSERT_EQ(created.items.size(), 3u);
  EXPECT_EQ(Dynamo::get(Value(store->instance("player", 1)), ORV_SYM("name")).str(), "bob");
  EXPECT_EQ(store->creationTokenId(), 3);
  EXPECT_EQ(describe(store->filter("player")), "l[Model(player,0),Model(player,1)]");
  EXPECT_EQ(describe(store->filter("player", record({{"name", "bob"}}))), "l[Model(player,1)]");
  EXPECT_EQ(describe(store->filter("nobody")), "l[]");
}

TEST_F(ModelsTest, IdsHandedOutLaterStayAboveReplayedOnes) {
  // A replayed id moves the counter to one past itself: 7 makes 8 the next id, the creation takes
  // 8, and 9 is left as the next.
  store->apply(CRUD::Update("player", 7, record({{"name", "old"}})));
  int id = -1;
  store->create(request("player", Value()), Value(fn([&](Value m) { id = Dynamo::get(m, ORV_SYM("id")).intValue(); })));
  EXPECT_EQ(id, 8);
  // A lower replayed id leaves the counter where it is.
  store->apply(CRUD::Update("player", 2, Value()));
  EXPECT_EQ(store->ids()->get(ORV_SYM("player")).intValue(), 9);
}

// The inner request is created before the settings record that holds it, so its Update goes out
// first and a receiver knows player 0 by the time the reference to it arrives.
TEST_F(ModelsTest, NestedRequestsAreCreatedFirstAndTravelAsReferences) {
  Messages data(*store, "data");
  store->create(request("settings", record({{"current", request("player", record({{"name", "ann"}}))}})));

  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Update(player,0,{name:ann})", "Update(settings,0,{current:Ref(player,0)})"}));
  Ref<Model> player = store->instance("player", 0);
  Ref<Model> settings = store->instance("settings", 0);
  ASSERT_TRUE(player && settings);
  EXPECT_EQ(Dynamo::get(Value(settings), ORV_SYM("current")).object(), player.get());
  // The player took token 0 and the settings token 1.
  EXPECT_EQ(store->creationTokenId(), 2);
}

TEST_F(ModelsTest, AModelInRequestDataTravelsAsAReferenceToIt) {
  store->create(request("player", Value()));
  Messages data(*store, "data");
  store->create(request("settings", record({{"current", Value(store->instance("player", 0))}})));
  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Update(settings,0,{current:Ref(player,0)})"}));
}

TEST_F(ModelsTest, AReferenceBeforeItsModelCreatesItEmptyAndTheLaterUpdateFillsIt) {
  Messages created(*store, "created");
  // Player 3 is unknown here, so resolving the reference has to create it, which is why it is
  // announced before the settings model.
  store->apply(CRUD::Update("settings", 0, record({{"current", ModelRef::make("player", 3)}})));
  ASSERT_EQ(created.texts(), (std::vector<std::string>{"Model(player,3)", "Model(settings,0)"}));
  Ref<Model> early = store->instance("player", 3);
  EXPECT_EQ(Dynamo::get(Value(store->instance("settings", 0)), ORV_SYM("current")).object(), early.get());

  store->apply(CRUD::Update("player", 3, record({{"name", "cy"}})));
  // The Update must fill the object made early, not replace it, or the settings model would go on
  // pointing at a player that no longer gets updates. Filling it counts as no new creation.
  EXPECT_EQ(store->instance("player", 3).get(), early.get());
  EXPECT_EQ(Dynamo::get(Value(early), ORV_SYM("name")).str(), "cy");
  EXPECT_EQ(created.items.size(), 2u);
}

TEST_F(ModelsTest, AGameChangeSendsOneUpdateOfDeclaredFieldsAndAServiceChangeNone) {
  store->create(request("player", Value()));
  Ref<Model> player = store->instance("player", 0);
  Messages data(*store, "data"), updated(*player, "updated");

  // One apply gives one message whatever the number of fields. session is written to the object
  // but left out of the message, and the array turns into a list on export: a[ becomes l[ in the
  // text.
  player->apply(record({{"name", "ann"}, {"volume", 0.5}, {"session", 42}, {"progress", array({1, 2, 0})}}));
  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Update(player,0,{name:ann,volume:0.5,progress:l[1,2,0]})"}));
  EXPECT_EQ(Dynamo::get(Value(player), ORV_SYM("session")).intValue(), 42);

  // A change that arrives as a message updates the model and fires "updated", but sends nothing:
  // an echo would go back to the service it came from.
  store->apply(CRUD::Update("player", 0, record({{"volume", 0.25}})));
  EXPECT_EQ(data.items.size(), 1u);
  EXPECT_DOUBLE_EQ(Dynamo::get(Value(player), ORV_SYM("volume")).floatValue(), 0.25);
  EXPECT_EQ(updated.texts(), (std::vector<std::string>{"{name:ann,volume:0.5,progress:a[1,2,0]}", "{volume:0.25}"}));

  // A change of an undeclared member only is announced nowhere.
  player->call(ORV_SYM("session"), 1);
  EXPECT_EQ(data.items.size(), 1u);
  EXPECT_EQ(updated.items.size(), 2u);
}

TEST_F(ModelsTest, KeyAndIdCannotBeChangedByData) {
  // model and id in the request data are ignored: the player still gets the first free id, 0, and
  // not 5.
  store->create(request("player", record({{"model", "x"}, {"id", 5}, {"name", "ann"}})));
  Ref<Model> player = store->instance("player", 0);
  ASSERT_TRUE(player);
  player->apply(record({{"id", 9}, {"model", "y"}}));
  EXPECT_EQ(player->model, "player");
  EXPECT_EQ(player->id, 0);
}

TEST_F(ModelsTest, FieldsAndReadAnswers) {
  store->create(request("player", record({{"name", "ann"}, {"progress", array({3})}})));
  store->apply(CRUD::Update("loose", 4, record({{"any", 1}, {"thing", "x"}})));
  // Creation maps the request data like an export, so the array arrived as a list.
  EXPECT_EQ(describe(store->instance("player", 0)->fields()), "{name:ann,volume:1,progress:l[3]}");
  // A key without a class gets the default class, which keeps every key.
  EXPECT_EQ(describe(store->instance("loose", 4)->fields()), "{any:1,thing:x}");
  EXPECT_EQ(describe(store->instance("loose", 4)->modelRef()), "rec{model:loose,id:4}");

  Messages data(*store, "data");
  // sync asks for the model's state by sending a Read. A Read that comes in is answered with an
  // Update of the declared fields, and one for a model the store does not have, like player 5,
  // gets no answer.
  store->instance("player", 0)->sync();
  store->apply(CRUD::Read("player", 0));
  store->apply(CRUD::Read("player", 5));
  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Read(player,0)", "Update(player,0,{name:ann,volume:1,progress:l[3]})"}));
}

TEST_F(ModelsTest, DroppingAModelDeletesItAndADeleteMessageDropsOneWithoutAnEcho) {
  store->create(request("player", Value()));
  store->create(request("player", Value()));
  Messages data(*store, "data");
  Ref<Model> first = store->instance("player", 0), second = store->instance("player", 1);

  first->drop();
  EXPECT_TRUE(first->isDropped());
  EXPECT_FALSE(store->instance("player", 0));
  // Dropping a model in the game sends a Delete; dropping it because of a Delete message does not.
  // Repeating the deletion, by message or by call, finds no model and does nothing.
  store->apply(CRUD::Delete("player", 1));
  EXPECT_TRUE(second->isDropped());
  store->apply(CRUD::Delete("player", 1));
  store->delete_("player", 1);
  EXPECT_EQ(data.texts(), (std::vector<std::string>{"Delete(player,0)"}));
}

TEST_F(ModelsTest, DroppingTheStoreDropsEveryModelAndForgetsTheIds) {
  store->create(request("player", Value()));
  store->create(request("settings", Value()));
  Ref<Model> player = store->instance("player", 0);
  store->drop();
  EXPECT_TRUE(player->isDropped());
  EXPECT_EQ(describe(store->filter("player")), "l[]");
  EXPECT_EQ(store->ids()->size(), 0u);
}

TEST_F(ModelsTest, Errors) {
  auto bare = Service::create<Models>(record({{"defaultModel", Value()}}));
  EXPECT_EQ(errorOf([&] { bare->apply(CRUD::Update("thing", 0, Value())); }),
            "Can't find model class for thing and there is no default");
  EXPECT_EQ(errorOf([&] { store->apply(CRUD::Create("player", record({}))); }),
            "Can't create model by another service request");
  // The counter has to go to the id plus one, and 2147483647 is the largest 32-bit int, so this id
  // leaves no room for the next.
  EXPECT_EQ(errorOf([&] { store->apply(CRUD::Update("player", 2147483647, Value())); }),
            "Model id out of range: player 2147483647");
  // Values that are no messages are not for the store.
  EXPECT_EQ(errorOf([&] { store->apply(Value("junk")); }), "");
}

// With ids off, a bound service hands out the ids: it answers a creation with an update that
// carries the creation token.
TEST_F(ModelsTest, WithoutIdsABoundServiceAnswersTheCreationToken) {
  auto remote = makeStore(record({{"ids", false}}));
  Messages data(*remote, "data");
  std::vector<std::string> handled;
  auto handler = Value(fn([&](Value m) { handled.push_back(describe(m)); }));
  remote->create(request("player", record({{"name", "ann"}})), handler);
  remote->create(request("player", Value()), handler);
  // Without ids the creations are sent out but no model is made yet; the handlers wait under
  // tokens built from the key and the creation count, player_0 and player_1.
  ASSERT_EQ(data.items.size(), 2u);
  EXPECT_EQ(rt::toString(CRUD::arg(data.items[0], 0)), "player");
  EXPECT_FALSE(remote->instance("player", 0));

  // The answers arrive in reverse order. Each is matched to its waiting handler by the token, and
  // the id in the answer, 5 or 4, becomes the model's id.
  remote->apply(CRUD::Update("player", 5, record({{"creationToken", "player_1"}})));
  remote->apply(CRUD::Update("player", 4, record({{"creationToken", "player_0"}, {"name", "ann"}})));
  EXPECT_EQ(handled, (std::vector<std::string>{"Model(player,5)", "Model(player,4)"}));
  // The token is a marker, not data.
  EXPECT_EQ(describe(remote->instance("player", 4)->fields()), "{name:ann,volume:1,progress:null}");
}

TEST_F(ModelsTest, AnErrorWithAPendingTokenDropsEveryWaitingHandler) {
  auto remote = makeStore(record({{"ids", false}}));
  int calls = 0;
  auto handler = Value(fn([&](Value) { ++calls; }));
  remote->create(request("player", Value()), handler);
  remote->create(request("player", Value()), handler);
  // The error names one token that is still waiting, yet both handlers are dropped. The answers
  // that follow still create their models; they just call nobody.
  remote->events->call(ORV_SYM("error"), record({{"creationToken", "player_0"}}));
  remote->apply(CRUD::Update("player", 0, record({{"creationToken", "player_0"}})));
  remote->apply(CRUD::Update("player", 1, record({{"creationToken", "player_1"}})));
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(remote->instance("player", 1));
}

// Bindings hold services weakly and models hold no store, so nothing keeps a pair of bound
// services and their models alive once the last holder lets go.
TEST_F(ModelsTest, BoundServicesAndTheirModelsAreFreedWithTheirLastHolder) {
  auto scenario = [&] {
    // Both stores are made directly here, because makeStore would also register one in the
    // Context, and that holder would outlast the scenario.
    auto local = Service::create<Models>(record({{"classes", record({{"player", Player::staticClass().value()}})}}));
    auto peer = Service::create<Models>(record({{"bind", Value(local)}}));
    local->create(request("player", record({{"name", "ann"}})));
    local->create(request("player", Value()));
    EXPECT_TRUE(peer->instance("player", 1));
  };
  scenario();  // the first run interns its keys for good
  // Taken after a first run so that interned keys are already counted. If the two stores held each
  // other, their objects from the second run would stay and raise the count.
  const int64_t before = rt::Object::liveCount();
  scenario();
  EXPECT_EQ(rt::Object::liveCount(), before);
}

}  // namespace
}  // namespace orv::mvscore::test
