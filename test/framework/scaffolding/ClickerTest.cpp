/*
 * Checks the creation and deletion counts that Clicker keeps per class, and the text stats()
 * builds from them.
 */
#include "framework/scaffolding/Clicker.h"

#include <gtest/gtest.h>

#include "framework/Context.h"
#include "framework/Entity.h"
#include "support/FrameworkTest.h"

namespace orv::scaffolding {
namespace {

class ClickerTest : public test::FrameworkTest {};

TEST_F(ClickerTest, StatsListCreatedThenOnlyDeletedClasses) {
  Context::get_bindings();  // the global root is an entity too; count only this test's
  Clicker::reset();
  auto a = Entity::create();
  auto b = Entity::create();
  b->drop();
  Clicker::deleted(Value("Ghost"));
  EXPECT_EQ(Clicker::created(Value("Named")), 1);
  // Two entities made and one dropped give 2 - 1 = 1; the total covers just the class asked for,
  // leaving Named and Ghost out.
  EXPECT_EQ(Clicker::stats(rt::array({"Entity"})), " Entity > 2 - 1 = 1\n\n TOTAL >> 2 - 1 = 1\n");
  std::string all = Clicker::stats();
  EXPECT_LT(all.find(" Named > 1 - 0 = 1"), all.find(" Ghost > 0 - 1 = -1"));
}

}  // namespace
}  // namespace orv::scaffolding
