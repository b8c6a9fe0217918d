/*
 * Checks how views hang on models: a view repeats its model's "updated" events, and dropping the
 * model drops the entity that carries the view. The factory listens to a store and makes the
 * listed views for each new model. Row::made collects those views for the whole process.
 */
#include "framework/mvscore/Views.h"

#include <gtest/gtest.h>

#include "TestModels.h"
#include "framework/Dynamo.h"
#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/ModelRequest.h"
#include "runtime/Array.h"
#include "runtime/ClassInfo.h"
#include "support/FrameworkTest.h"

namespace orv::mvscore::test {
namespace {

using rt::array;
using rt::record;

class ViewsTest : public orv::test::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    store = makeStore();
    Row::made().clear();
  }
  void TearDown() override {
    // The list is static and would carry views, and the models they point at, into the next test.
    Row::made().clear();
    FrameworkTest::TearDown();
  }
  void createPlayer() { store->create(ModelRequest::make("player", Value())); }
  Ref<Models> store;
};

TEST_F(ViewsTest, AViewFollowsItsModelsUpdatesAndDropsItsNexusWithIt) {
  createPlayer();
  Ref<Model> player = store->instance("player", 0);
  auto view = Entity::create<View>(record({{"model", Value(player)}}));
  // Giving the view as a trait makes this entity its nexus, the object that goes when the model is
  // dropped.
  auto row = Entity::create(record({{"strict", false}, {"traits", array({Value(view)})}}));
  ASSERT_EQ(view->nexus(), row.get());
  Messages updated(*view, "updated");

  player->apply(record({{"name", "ann"}}));
  EXPECT_EQ(updated.texts(), (std::vector<std::string>{"{name:ann}"}));
  EXPECT_FALSE(row->isDropped());

  player->drop();
  EXPECT_TRUE(row->isDropped());
  EXPECT_FALSE(store->instance("player", 0));
}

TEST_F(ViewsTest, TheFactoryMakesOneViewPerListedClassForEachNewModel) {
  auto views = Views::create(record({{"classes", record({{"player", array({Row::staticClass().value(), Badge::staticClass().value()})},
                                                          {"settings", Row::staticClass().value()}})}}));
  createPlayer();
  store->apply(CRUD::Update("settings", 0, Value()));
  store->apply(CRUD::Update("other", 0, Value()));

  // Player lists two classes, settings one and other none, so three views; the next player adds
  // two and makes five.
  ASSERT_EQ(Row::made().size(), 3u);
  EXPECT_EQ(Row::made()[0]->classInfo(), &Row::staticClass());
  EXPECT_EQ(Row::made()[1]->classInfo(), &Badge::staticClass());
  EXPECT_EQ(Row::made()[1]->model.object(), store->instance("player", 0).get());
  EXPECT_EQ(Row::made()[2]->model.object(), store->instance("settings", 0).get());

  // The factory itself may go; its listener lives with the store.
  views = nullptr;
  createPlayer();
  EXPECT_EQ(Row::made().size(), 5u);
}

}  // namespace
}  // namespace orv::mvscore::test
