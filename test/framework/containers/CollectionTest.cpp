/*
 * Checks that a collection keeps its ordered list, each item's reference to its owner and its
 * table of ids in step. Updates mostly go through the owner's "children" field and take three
 * shapes: a CUpdate that appends or removes, a plain array that gives the whole new order, and a
 * record keyed by id. Listeners on the same field then receive a notice of what was added and
 * removed. Two cases bypass that route, one applying updates to a collection owned by a plain
 * record and one reading the list through lookup.
 */
#include "framework/containers/Collection.h"

#include <gtest/gtest.h>

#include "framework/Dynamo.h"
#include "framework/Entity.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Function.h"
#include "support/FrameworkTest.h"

namespace orv::containers {
namespace {

using rt::array;
using rt::fn;
using rt::record;

/// An element-like entity with a children collection, a name and a weak parent.
class Box : public Entity {
  ORV_CLASS(Box, Entity)

 public:
  // The collection is made before the base gets the parameters, so a write to "children" during
  // that step would already find one.
  void construct(const Value& params) override {
    children = Collection::make(record(
        {{"owner", Value(this)}, {"category", "children"}, {"itemOwnerKey", "parent"}, {"itemIdKey", "name"}}));
    Entity::construct(params);
  }
  Ref<Collection> children;
  // The collection holds its items, so the way back to the owner is weak; a strong reference would
  // form a cycle that keeps both alive.
  Weak<Entity> parent;
  Value name;
};

// The collection reaches "parent" and "name" by the strings given as its item keys, so these
// registered names must match them.
ORV_DEFINE_CLASS(Box, "test.Box") {
  c.field("children", &Box::children).field("parent", &Box::parent).field("name", &Box::name);
}

Ref<Box> box(const char* name) { return Entity::create<Box>(record({{"name", name}})); }

// Each name is followed by a space, so "c " means exactly one item and an empty string means none.
std::string names(const Collection& c) {
  std::string out;
  c.forEachItem([&](const Value& v) { out += toString(Dynamo::get(v, "name")) + " "; });
  return out;
}

class CollectionTest : public test::FrameworkTest {};

TEST_F(CollectionTest, MovingAChildEmitsTheRemovalThenTheAppend) {
  auto a = box("A"), b = box("B"), child = box("c");
  a->call("children", CUpdate::Append(array({Value(child)})));
  std::vector<std::string> notices;
  // Listening starts after the first append, so the notices cover the move alone.
  a->on("children", Value(fn([&](Value n) { notices.push_back("A " + toString(n)); })));
  b->on("children", Value(fn([&](Value n) { notices.push_back("B " + toString(n)); })));
  b->call("children", CUpdate::Append(array({Value(child)})));
  ASSERT_EQ(notices.size(), 2u);
  // The first part of a notice lists what was added and the second what was removed, with null for
  // an empty part. The old owner hears of its loss before the new owner hears of its gain.
  EXPECT_EQ(notices[0], "A AppendRemove(null,{" + toString(Value(child)) + "})");
  EXPECT_EQ(notices[1], "B AppendRemove({" + toString(Value(child)) + "},null)");
  EXPECT_EQ(child->parent.get(), b.get());
  EXPECT_EQ(names(*a->children), "");
  EXPECT_EQ(names(*b->children), "c ");
}

TEST_F(CollectionTest, ReAppendingAnItemItAlreadyHoldsKeepsItListedOnce) {
  auto a = box("A"), child = box("c");
  a->call("children", CUpdate::Append(array({Value(child)})));
  std::vector<std::string> notices;
  a->on("children", Value(fn([&](Value n) { notices.push_back(toString(n)); })));
  // The child's parent is already this owner, so the append must not take the path of a move,
  // which would first remove the child. Listeners still get one notice.
  a->call("children", CUpdate::Append(array({Value(child)})));
  EXPECT_EQ(names(*a->children), "c ");
  EXPECT_EQ(child->parent.get(), a.get());
  ASSERT_EQ(notices.size(), 1u);  // no removal notice
}

TEST_F(CollectionTest, RemovalByIdRemembersTheAlias) {
  auto a = box("A"), child = box("c");
  a->call("children", CUpdate::Append(array({Value(child)})));
  // A string stands for the item whose "name" equals it, as set by itemIdKey.
  a->call("children", CUpdate::Remove(array({"c"})));
  EXPECT_EQ(names(*a->children), "");
  EXPECT_EQ(child->parent.get(), nullptr);
  // Removal clears the list entry and the parent but keeps the id, which is what lets the append
  // below bring the same object back from "c" alone.
  EXPECT_EQ(a->children->lookup("c").object(), child.get());
  a->call("children", CUpdate::Append(array({"c"})));
  EXPECT_EQ(names(*a->children), "c ");
}

TEST_F(CollectionTest, RearrangementInstallsTheNewOrder) {
  auto owner = box("O");
  auto a = box("a"), b = box("b"), c = box("c"), d = box("d");
  owner->call("children", CUpdate::Append(array({Value(a), Value(b), Value(d)})));
  Value notice;
  owner->on("children", Value(fn([&](Value n) { notice = n; })));
  // The array is the complete new content: c is new and gets added, d is missing and gets removed.
  // The notice leaves out a and b, though they shift from places 0 and 1 to 1 and 2.
  owner->call("children", array({Value(c), Value(a), Value(b)}));
  EXPECT_EQ(names(*owner->children), "c a b ");
  EXPECT_EQ(c->parent.get(), owner.get());
  EXPECT_EQ(d->parent.get(), nullptr);
  EXPECT_EQ(toString(notice), "AppendRemove({" + toString(Value(c)) + "},{" + toString(Value(d)) + "})");
}

TEST_F(CollectionTest, RecordUpdates) {
  auto owner = box("O"), item1 = box("x"), item2 = box("y");
  owner->call("children", CUpdate::Append(array({Value(item1)})));
  // A plain record is data for the item.
  owner->call("children", record({{"x", record({{"name", "x"}, {"strict", false}})}}));
  // The same object is still registered: the record was handed to it, not put in its place.
  EXPECT_EQ(owner->children->lookup("x").object(), item1.get());
  // An entity replaces the item registered under the id.
  owner->call("children", record({{"x", Value(item2)}}));
  // The list now shows y while the table still files it under "x"; the id of an entry need not
  // equal the item's name.
  EXPECT_EQ(names(*owner->children), "y ");
  EXPECT_EQ(owner->children->lookup("x").object(), item2.get());
  // Null forgets it.
  owner->call("children", record({{"x", Value()}}));
  // Unlike a Remove update, which keeps the id for later, null clears the table entry and the list
  // entry together.
  EXPECT_TRUE(owner->children->lookup("x").isNull());
  EXPECT_EQ(names(*owner->children), "");
}

TEST_F(CollectionTest, ARecordOwnerIsToldThroughItsFunctionMember) {
  std::vector<std::string> told;
  // This owner is no entity, so the notice arrives as a call to the function stored under the
  // category's name.
  Value owner = record({{"layers", Value(fn([&](Value notice) { told.push_back(toString(notice)); }))}});
  auto c = Collection::make(record({{"owner", owner}, {"category", "layers"}, {"itemOwnerKey", "parent"}}));
  Value plain = record({{"parent", "data"}});
  std::vector<std::string> parents;
  Value active = record({{"parent", Value(fn([&](Value p) { parents.push_back(p.isNull() ? "null" : "owner"); }))}});
  c->apply(CUpdate::Append(array({plain, active})));
  c->apply(CUpdate::Remove(array({plain, active})));
  // One notice per update, not per item: two items appended and then removed give 2, not 4.
  EXPECT_EQ(told.size(), 2u);
  EXPECT_EQ(toString(Dynamo::get(plain, "parent")), "data");  // a plain field is never written
  // Removal writes null only when the item's owner key still names the owner; a function does not.
  EXPECT_EQ(parents, std::vector<std::string>{"owner"});
}

TEST_F(CollectionTest, LookupWithoutAKeyCopiesTheList) {
  auto owner = box("O"), a = box("a");
  owner->call("children", CUpdate::Append(array({Value(a)})));
  Value copy = owner->children->lookup(Sym());
  copy.list()->add(1);
  // The value added above went into the copy, so a caller may change the returned list without
  // touching the collection.
  EXPECT_EQ(owner->children->size(), 1u);
}

}  // namespace
}  // namespace orv::containers
