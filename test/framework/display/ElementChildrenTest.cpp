/*
 * Tests how an element keeps its child collection, its stacking order and its container's display
 * list in step. A test writes children on a parent, as an array, a record by name or an Append or
 * Remove update, and compares the views afterwards. Z-index keys set the order and arrival breaks
 * ties. Other tests follow what travels through the tree: notices go up to the parents, while
 * drops, parentChain events and globalPos updates go down. Where a root container is set,
 * globalPos is expected in its coordinates.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/Context.h"
#include "DisplayFixture.h"
#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/Realtime.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Element.h"
#include "framework/display/Spatial.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"
#include "support/Errors.h"

namespace orv::display {
namespace {

using containers::CUpdate;
using rt::array;
using rt::record;

class ElementChildrenTest : public test::DisplayTest {
 protected:
  // The name is both the key a parent knows the child by and the text displayOrder prints, so the
  // stacking tests use single letters.
  static Ref<Element> named(const char* name, Value extra = Value()) {
    return element(Dynamo::m(record({{"name", name}}), extra));
  }
  /// The names of the children's display objects from the bottom of the display list up.
  static std::string displayOrder(const Element& parent, const std::vector<Ref<Element>>& kids) {
    // Displays that belong to none of the given kids are skipped. A stranger in the container
    // therefore does not show in the string, and tests that care about one check numChildren or an
    // index as well.
    std::string out;
    auto* c = parent.display()->asContainer();
    for (int i = 0; i < c->numChildren(); ++i) {
      for (const auto& k : kids)
        if (k->display() == c->getChildAt(i)) out += toString(k->name());
    }
    return out;
  }
};

TEST_F(ElementChildrenTest, StackingByZIndexWithTiesInOrderOfArrival) {
  auto parent = element();
  auto a = named("a"), b = named("b"), c = named("c");
  std::vector<Ref<Element>> kids{a, b, c};
  parent->call("children", CUpdate::Append(array({Value(a), Value(b), Value(c)})));
  // Children that bring no key are given the number of children already there, here 0, 1 and 2.
  EXPECT_EQ(a->zIndex().intValue(), 0);
  EXPECT_EQ(b->zIndex().intValue(), 1);
  EXPECT_EQ(c->zIndex().intValue(), 2);

  // The steps build on each other, so a row cannot be moved or dropped alone. After the second the
  // keys are a 5, b 1, c 1; after the fourth c is 1 while a and b are null, which gives "cab".
  struct Step {
    Ref<Element> child;
    Value z;
    const char* order;
  } steps[] = {
      {a, 5, "bca"},        // to the top
      {c, 1, "bca"},        // ties with b, which arrived first and stays below
      {a, Value(), "bca"},  // null stacks above every key
      {b, Value(), "cab"},  // two nulls: a arrived first
      {a, 1, "acb"},        // ties with c, and a arrived first
      {a, "x", "cab"},      // other keys sort after numbers, before null
  };
  for (const auto& s : steps) {
    s.child->call("zIndex", s.z);
    EXPECT_EQ(displayOrder(*parent, kids), s.order) << toString(s.child->name()) << " " << toString(s.z);
  }
  std::string stacked;
  for (const Value& v : parent->stackingOrder()) stacked += toString(v.as<Element>()->name());
  EXPECT_EQ(stacked, "cab");
  // Other display objects of the container stay above the children's.
  auto extra = rt::make<platform::Sprite>();
  // The stranger goes in at the very bottom. Key 9 leaves c in its place in the stack, yet the
  // write must still restack and push the stranger to index 3, above the three children.
  parent->display()->asContainer()->addChildAt(extra.get(), 0);
  c->call("zIndex", 9);
  EXPECT_EQ(parent->display()->asContainer()->getChildAt(3), extra.get());
}

TEST_F(ElementChildrenTest, ChildrenArrivingOneWriteAtATimeStackInOrder) {
  // Arrivals are placed one by one among the children already in order; whatever the mix of keys,
  // removals and moves between them, the display list ends as a whole sort would leave it.
  auto parent = element();
  std::vector<Ref<Element>> kids;
  // This is the reference model: sorting it by key and then by arrival gives the order the display
  // list must have reached step by step.
  std::vector<std::pair<int, int>> expected;  // (key, arrival) of the children still there
  for (int i = 0; i < 240; ++i) {
    // 37 and 101 share no factor, so the first 101 values are all different and then repeat:
    // arrivals 0 and 101 both get 0. The run thus has scattered keys as well as ties between
    // distant arrivals.
    const int z = (i * 37) % 101;
    auto kid = named(std::to_string(i).c_str(), i % 7 == 3 ? Value() : record({{"zIndex", z}}));
    kids.push_back(kid);
    parent->call("children", CUpdate::Append(array({Value(kid)})));
    if (i % 7 == 3) {
      EXPECT_EQ(kid->zIndex().intValue(), static_cast<int>(expected.size())) << "no key: the count below it";
    }
    // The key is read back from the child, so that the default given to a child without one enters
    // the model too.
    expected.emplace_back(kid->zIndex().intValue(), i);
    if (i % 11 == 10) {
      // One leaves and one moves between arrivals.
      const int gone = i - 5, moved = i - 9;
      // At i = 10 child 5 leaves and child 1 moves; at i = 21 it is 16 and 12. Leavers are 5
      // modulo 11 and movers 1 modulo 11, so no child leaves twice and a mover is always still
      // there.
      parent->call("children", CUpdate::Remove(array({Value(kids[static_cast<size_t>(gone)])})));
      std::erase_if(expected, [&](const auto& e) { return e.second == gone; });
      kids[static_cast<size_t>(moved)]->call("zIndex", 50);
      // Only the key changes. The arrival number stays, so several children moved to 50 remain in
      // order of arrival.
      for (auto& e : expected)
        if (e.second == moved) e.first = 50;
    }
  }
  // Pairs compare by key first and by arrival second, which is the stacking rule itself.
  std::stable_sort(expected.begin(), expected.end());
  auto* c = parent->display()->asContainer();
  // The counts must agree before the loop below may index the container by the model's places.
  ASSERT_EQ(c->numChildren(), static_cast<int>(expected.size()));
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& kid = kids[static_cast<size_t>(expected[i].second)];
    ASSERT_EQ(c->getChildAt(static_cast<int>(i)), kid->display()) << "place " << i;
    // Looks the child up the other way round, so that index and place agree in both directions.
    EXPECT_EQ(c->getChildIndex(kid->display()), static_cast<int>(i));
  }
}

TEST_F(ElementChildrenTest, TheDisplayListFollowsTheStackAfterOthersChangeIt) {
  // The element trusts the display list to mirror its stack while the list's change count says
  // nothing touched it. Each path that changes the list behind the element's back must show in
  // that count, or the next restack leaves the list as the meddler did.
  struct Scene {
    Ref<Element> parent = element();
    Ref<Element> other = element();
    std::vector<Ref<Element>> kids;
    // The model is changed only by arrive, leave and rekey, not by the meddlings. It says what the
    // element should show, whatever happened to the container in between.
    std::vector<std::pair<double, std::string>> model;  // (key, name) in order of arrival
    platform::DisplayObjectContainer& list() const { return *parent->display()->asContainer(); }
    // The argument is an index into kids, not a place in the list. Kids are never erased from that
    // vector, so the index stays valid after a child has left.
    DisplayObject* shown(size_t kid) const { return kids[kid]->display(); }
    void arrive(const char* name, double z) {
      kids.push_back(named(name, record({{"zIndex", z}})));
      model.emplace_back(z, name);
      parent->call("children", CUpdate::Append(array({Value(kids.back())})));
    }
    // Takes the child out of the model only; the step that calls this must carry out the real
    // removal itself.
    void leave(size_t kid) { std::erase_if(model, [&](const auto& m) { return m.second == toString(kids[kid]->name()); }); }
    void rekey(size_t kid, double z) {
      for (auto& m : model)
        if (m.second == toString(kids[kid]->name())) m.first = z;
      kids[kid]->call("zIndex", z);
    }
    std::string expected() const {
      auto sorted = model;
      // Compares keys alone. The stable sort then keeps equal keys in order of arrival, since
      // model is filled in that order.
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
      std::string out;
      for (const auto& m : sorted) out += m.second;
      return out;
    }
  };
  // Each entry changes the container directly, without telling the element. It starts from six
  // children in the order "abcdef", so shown(1) is b and index 4 is e.
  struct Meddling {
    const char* what;
    std::function<void(Scene&)> act;
  } meddlings[] = {
      {"nothing", [](Scene&) {}},
      {"the container removes a child", [](Scene& s) { s.list().removeChild(s.shown(1)); }},
      {"the container removes a child by index", [](Scene& s) { s.list().removeChildAt(4); }},
      {"the container removes a range", [](Scene& s) { s.list().removeChildren(1, 2); }},
      {"setChildIndex", [](Scene& s) { s.list().setChildIndex(s.shown(0), 3); }},
      {"swapChildren", [](Scene& s) { s.list().swapChildren(s.shown(0), s.shown(4)); }},
      {"addChildAt of a child", [](Scene& s) { s.list().addChildAt(s.shown(5), 0); }},
      {"addChildAt of a stranger", [](Scene& s) { s.list().addChildAt(rt::make<platform::Sprite>().get(), 2); }},
      {"a display taken by another container", [](Scene& s) { s.other->display()->asContainer()->addChild(s.shown(2)); }},
      {"a removal listener reorders the rest",
       [](Scene& s) {
         // Fires inside the element's own removal of the child that leaves in the "leave" step.
         s.shown(3)->on(platform::events::removed, [&s](platform::Event&) {
           // Sends the bottom object to the top while the element is in the middle of taking d
           // out, so the order known before the removal no longer holds when the element goes on.
           if (s.list().numChildren() > 2) s.list().setChildIndexAt(0, s.list().numChildren() - 1);
         });
       }},
  };
  // Each step makes the element restack once. Key 35 puts a between c and d, "bcadef"; 31 leaves c
  // third, so the order is the same but the list must still be repaired; g at 25 goes between b
  // and c, "abgcdef".
  struct Step {
    const char* what;
    std::function<void(Scene&)> act;
  } steps[] = {
      {"a key changes", [](Scene& s) { s.rekey(0, 35); }},
      {"a key changes to where it is", [](Scene& s) { s.rekey(2, 31); }},
      {"a child leaves", [](Scene& s) {
         s.leave(3);
         s.parent->call("children", CUpdate::Remove(array({Value(s.kids[3])})));
       }},
      {"a child moves to another element", [](Scene& s) {
         // The model follows the first parent only, so a move to another element counts as
         // leaving.
         s.leave(3);
         s.other->call("children", CUpdate::Append(array({Value(s.kids[3])})));
       }},
      {"a child is dropped", [](Scene& s) {
         s.leave(3);
         s.kids[3]->drop();
       }},
      {"a child arrives", [](Scene& s) { s.arrive("g", 25); }},
  };
  // Runs every meddling against every step, 10 by 6, each pair on a new scene so that damage from
  // one cannot hide or cause a failure in the next.
  for (const auto& m : meddlings) {
    for (const auto& step : steps) {
      SCOPED_TRACE(std::string(m.what) + ", then " + step.what);
      Scene s;
      const double keys[] = {10, 20, 30, 40, 50, 60};
      const char* names[] = {"a", "b", "c", "d", "e", "f"};
      for (size_t i = 0; i < 6; ++i) s.arrive(names[i], keys[i]);
      ASSERT_EQ(displayOrder(*s.parent, s.kids), "abcdef");
      m.act(s);
      step.act(s);
      // A child whose display the container lost is still a child of the element, so the expected
      // order includes it and the restack has to bring it back.
      const std::string want = s.expected();
      EXPECT_EQ(displayOrder(*s.parent, s.kids), want);
      std::string stacked;
      for (const Value& v : s.parent->stackingOrder()) stacked += toString(v.as<Element>()->name());
      EXPECT_EQ(stacked, want);
      // Every child shown once, at the bottom; a stranger stays above them.
      for (size_t i = 0; i < want.size(); ++i) {
        auto* shown = s.list().getChildAt(static_cast<int>(i));
        // Catches a display that was taken by the other container and is listed here without being
        // attached here again.
        EXPECT_EQ(shown->parent(), &s.list());
      }
      s.parent->drop();
      s.other->drop();
    }
  }
}

TEST_F(ElementChildrenTest, AChildAppendedAgainStaysOnceInItsPlace) {
  auto parent = element();
  auto a = named("a", record({{"zIndex", 1}})), b = named("b", record({{"zIndex", 2}})), c = named("c", record({{"zIndex", 3}}));
  std::vector<Ref<Element>> kids{a, b, c};
  auto raw = rt::make<platform::Sprite>();
  parent->call("children", CUpdate::Append(array({Value(a), Value(b), Value(c), Value(raw)})));
  auto* list = parent->display()->asContainer();
  // The raw sprite is not among kids and so is missing from the order string. The three counts of
  // 4 cover it: a second entry for it or for a child would make one of them 5.
  auto expectOnce = [&](const char* when) {
    SCOPED_TRACE(when);
    EXPECT_EQ(displayOrder(*parent, kids), "abc");
    EXPECT_EQ(list->numChildren(), 4);
    EXPECT_EQ(parent->stackingOrder().size(), 4u);
    EXPECT_EQ(parent->children()->size(), 4u);
  };
  expectOnce("appended");
  parent->call("children", CUpdate::Append(array({Value(b), Value(raw)})));
  expectOnce("appended again");
  // The children in another order, then one of them appended again.
  parent->call("children", array({Value(c), Value(raw), Value(a), Value(b)}));
  // The array put c first, but the keys 1, 2 and 3 decide the stacking, so "abc" must come back
  // whatever the order in the collection.
  parent->call("children", CUpdate::Append(array({Value(a)})));
  expectOnce("rearranged and appended again");
  // A grandchild arriving leaves the stack as it was.
  b->call("children", CUpdate::Append(array({Value(named("g"))})));
  expectOnce("a grandchild arrived");
  // Key 0 goes below a's 1, which shows that the repeated appends did not cut b off from
  // restacking its parent.
  b->call("zIndex", 0);
  EXPECT_EQ(displayOrder(*parent, kids), "bac");
  parent->drop();
}

TEST_F(ElementChildrenTest, NamesAreKeysAndRemovalDetaches) {
  auto parent = element();
  Log log;
  // A parent announces a child under the child's name: the append gives one event with the child,
  // the removal one with null.
  parent->on("icon", log.listener("icon"));
  auto icon = named("icon");
  parent->call("children", CUpdate::Append(array({Value(icon)})));
  ASSERT_EQ(log.items.size(), 1u);
  EXPECT_EQ(icon->parent(), parent.get());
  EXPECT_EQ(icon->display()->parent(), parent->display());

  parent->call("children", CUpdate::Remove(array({Value(icon)})));
  EXPECT_EQ(log.items.back(), "icon:null");
  EXPECT_EQ(icon->parent(), nullptr);
  EXPECT_EQ(icon->display()->parent(), nullptr);
  EXPECT_TRUE(parent->stackingOrder().empty());
  // The former parent no longer listens to it.
  int restacks = 0;
  // The counter is attached after the removal, so it could only count notices caused by the key
  // written to the detached icon.
  parent->on("children", Value(rt::fn([&](Value) { ++restacks; })));
  icon->call("zIndex", 3);
  EXPECT_EQ(restacks, 0);
  EXPECT_EQ(parent->display()->asContainer()->numChildren(), 0);
}

TEST_F(ElementChildrenTest, AChildReplacedUnderItsNameIsAnnouncedLast) {
  auto parent = element(record({{"strict", false}}));
  auto oldIcon = named("icon"), newIcon = named("icon");
  parent->call("children", CUpdate::Append(array({Value(oldIcon)})));
  Log log;
  // The two icons share a name, so the new one is recognised by identity rather than by its
  // printed text.
  parent->on("icon", Value(rt::fn([&](Value v) { log.items.push_back(v.same(Value(newIcon)) ? "new" : toString(v)); })));
  // A record by name removes the old child and appends the new one in one notice.
  parent->call("children", record({{"icon", Value(newIcon)}}));
  // One announcement, of the new child (not a null after it).
  EXPECT_EQ(log.items, std::vector<std::string>{"new"});
  EXPECT_TRUE(parent->lookup("icon").same(Value(newIcon)));
  EXPECT_TRUE(parent->children()->lookup("icon").same(Value(newIcon)));
  EXPECT_EQ(oldIcon->display()->parent(), nullptr);
  EXPECT_EQ(newIcon->display()->parent(), parent->display());
}

TEST_F(ElementChildrenTest, MovingAChildReportsRemovalThenAppend) {
  auto root = element();
  auto a = named("A"), b = named("B");
  // Both parents hang under one root, so the root can hear the removal from A as well as the
  // append to B.
  root->call("children", array({Value(a), Value(b)}));
  auto child = named("kid");
  a->call("children", CUpdate::Append(array({Value(child)})));

  std::vector<std::string> log;
  // A notice carries the appended child as argument 0 and the removed one as argument 1, with null
  // for the side that does not apply. Printed as "appended/removed", a removal reads
  // "null/{display.Element}".
  auto tag = [&](const char* who) {
    return Value(rt::fn([&log, who](Value notice) {
      auto* e = notice.enumValue();
      std::string text = who;
      text += toString(e->arg(0)) + "/" + toString(e->arg(1));
      log.push_back(text);
    }));
  };
  a->on("children", tag("A "));
  b->on("children", tag("B "));
  int reports = 0;
  root->on("children", Value(rt::fn([&](Value) { ++reports; })));
  b->call("children", CUpdate::Append(array({Value(child)})));

  EXPECT_EQ(log, (std::vector<std::string>{"A null/{display.Element}", "B {display.Element}/null"}));
  EXPECT_EQ(reports, 2);  // each parent reports up
  EXPECT_EQ(child->parent(), b.get());
  EXPECT_EQ(child->display()->parent(), b->display());
  EXPECT_EQ(a->display()->asContainer()->numChildren(), 0);
  EXPECT_EQ(a->children()->size(), 0u);
}

TEST_F(ElementChildrenTest, AChildThatLeavesDuringItsOwnParentEventStaysOutOfTheFirstParent) {
  struct Case {
    const char* name;
    std::function<void(Element& a, Element& p1, Element& p2)> leave;
    bool endsInP2;
  } cases[] = {
      {"moved to another parent",
       [](Element& a, Element&, Element& p2) { p2.call("children", CUpdate::Append(array({Value(&a)}))); }, true},
      {"removed by the first parent",
       [](Element& a, Element& p1, Element&) { p1.call("children", CUpdate::Remove(array({Value(&a)}))); }, false},
      {"dropped", [](Element& a, Element&, Element&) { a.drop(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p1 = element(record({{"strict", false}})), p2 = element();
    auto a = named("a");
    bool left = false;
    // Plain pointers, because the listener is kept by the child itself and a Ref to the child
    // inside it would be a cycle. The Refs above keep all three alive for the whole case.
    Element *child = a.get(), *first = p1.get(), *second = p2.get();
    a->on("parent", Value(rt::fn([&left, &c, child, first, second](Value p) {
      // Acts once, on arrival in the first parent. Leaving changes parent again, to the second
      // parent or to null, and an event for that must not start another leave.
      if (left || p.as<Element>() != first) return;
      left = true;
      c.leave(*child, *first, *second);
    })));
    // The listener runs inside this call, so the child is gone before the first parent has
    // finished taking it in. The checks below see whether the rest of the append noticed.
    p1->call("children", CUpdate::Append(array({Value(a)})));
    ASSERT_TRUE(left);
    EXPECT_EQ(a->parent(), c.endsInP2 ? p2.get() : nullptr);
    EXPECT_EQ(a->display()->parent(), c.endsInP2 ? p2->display() : nullptr);
    EXPECT_EQ(p1->display()->asContainer()->numChildren(), 0);
    EXPECT_TRUE(p1->stackingOrder().empty());
    EXPECT_TRUE(p1->lookup("a").isNull()) << "the first parent does not announce it as its child";
    if (c.endsInP2) {
      // Its stacking key now restacks the second parent only.
      auto b = named("b");
      p2->call("children", CUpdate::Append(array({Value(b)})));
      // Key 9 lifts a above b, to index 1 of the second parent.
      a->call("zIndex", 9);
      EXPECT_EQ(p2->display()->asContainer()->getChildAt(1), a->display());
      EXPECT_EQ(p1->display()->asContainer()->numChildren(), 0);
    }
  }
}

TEST_F(ElementChildrenTest, DroppingASubtreeDropsEveryLevelAndFreesIt) {
  // The tree is let go in two ways, by dropping mid and by merely releasing the references, and
  // neither may leave objects behind.
  auto scenario = [](bool dropIt) {
    auto top = element();
    auto mid = element(record({{"name", "mid"}}));
    auto leaf = element(record({{"name", "leaf"}, {"alignment", Alignment::Center()}}));
    mid->call("children", array({Value(leaf)}));
    top->call("children", array({Value(mid)}));
    int removed = 0;
    top->on("children", Value(rt::fn([&](Value n) {
      // Counts only notices with a removed child in argument 1, so appends do not matter. Dropping
      // mid also drops leaf, yet top must hear of one removal, that of mid.
      if (!n.enumValue()->arg(1).isNull()) ++removed;
    })));
    if (dropIt) {
      mid->drop();
      EXPECT_TRUE(mid->isDropped() && leaf->isDropped());
      EXPECT_EQ(removed, 1);
      EXPECT_EQ(top->children()->size(), 0u);
      EXPECT_EQ(top->display()->asContainer()->numChildren(), 0);
    }
  };
  scenario(true);  // interns the keys once
  // The baseline is taken after the warm-up run, since keys interned there stay alive and would
  // otherwise look like a leak.
  int64_t before = rt::Object::liveCount();
  // Alternates the two ways, 25 runs each, so even one object left per run shows clearly in the
  // count.
  for (int i = 0; i < 50; ++i) scenario(i % 2 == 0);
  EXPECT_EQ(rt::Object::liveCount(), before);
  EXPECT_EQ(Entity::liveCount("display.Element"), 0);
}

TEST_F(ElementChildrenTest, KillChildrenByFilter) {
  auto parent = element();
  auto a = named("a"), b = named("b"), c = named("c");
  parent->call("children", array({Value(a), Value(b), Value(c)}));
  // A filter may mix names and elements: b is matched by its name, c by identity. The null filter
  // further down matches every child.
  parent->call("killChildren", array({"b", Value(c)}));
  EXPECT_FALSE(a->isDropped());
  EXPECT_TRUE(b->isDropped());
  EXPECT_TRUE(c->isDropped());
  EXPECT_EQ(parent->children()->size(), 1u);
  parent->killChildren(Value());
  EXPECT_TRUE(a->isDropped());
  EXPECT_EQ(parent->children()->size(), 0u);
}

TEST_F(ElementChildrenTest, PathsPassThroughChildNames) {
  auto menu = named("menu", record({{"strict", false}}));
  auto btn = named("btn");
  menu->call("children", array({Value(btn)}));
  // Publishing the menu under a context key lets an entity with no tie to it reach the button by a
  // path from the context through the menu.
  Context::define("menu", Value(menu));
  auto listener = Entity::create();
  int clicks = 0;
  listener->on("context.menu.btn.click", Value(rt::fn([&](Value) { ++clicks; })));
  btn->call("click", Value());
  EXPECT_EQ(clicks, 1);
  // Writes and reads take the same way; a child's name wins over a data key of that name.
  menu->call("btn", 42);
  listener->call("context.menu.btn.zIndex", 7);
  EXPECT_EQ(btn->zIndex().intValue(), 7);
  EXPECT_EQ(listener->lookup("context.menu.btn.zIndex").intValue(), 7);
  // The name alone is a plain key of the element.
  EXPECT_EQ(menu->lookup("btn").intValue(), 42);
}

TEST_F(ElementChildrenTest, ParentChainReachesEveryDescendant) {
  auto top = element();
  auto mid = named("mid"), leaf = named("leaf");
  mid->call("children", array({Value(leaf)}));
  top->call("children", array({Value(mid)}));
  std::vector<std::string> log;
  // The listeners are added once the tree stands, so the log holds only what the move of top
  // causes.
  mid->on("parentChain", Value(rt::fn([&](Value) { log.push_back("mid"); })));
  leaf->on("parentChain", Value(rt::fn([&](Value) { log.push_back("leaf"); })));
  auto other = element();
  // The direct parents of mid and leaf do not change here, only an ancestor further up, and still
  // both must hear of it.
  other->call("children", CUpdate::Append(array({Value(top)})));
  // Each child runs its own chain before its event is emitted, so the deepest is heard first.
  EXPECT_EQ(log, (std::vector<std::string>{"leaf", "mid"}));
}

TEST_F(ElementChildrenTest, AShapeDisplayCannotTakeChildren) {
  auto shapeLike = element(record({{"display", Value(rt::make<platform::Shape>())}}));
  // The element itself can be made with a Shape; it is the arrival of a child that fails, because
  // that display has no child list to put it in.
  EXPECT_THROW(shapeLike->call("children", array({Value(element())})), rt::Error);
  shapeLike->call("children", Value());  // a notice without children is fine
}

TEST_F(ElementChildrenTest, RawDisplayObjectsAreStackedAboveKeyedChildren) {
  auto parent = element();
  auto keyed = named("keyed");
  auto raw = rt::make<platform::Sprite>();
  // The raw sprite comes first in the array but has no z-index key, so it ends above the keyed
  // child.
  parent->call("children", array({Value(raw), Value(keyed)}));
  auto* c = parent->display()->asContainer();
  ASSERT_EQ(c->numChildren(), 2);
  EXPECT_EQ(c->getChildAt(0), keyed->display());
  EXPECT_EQ(c->getChildAt(1), raw.get());
  parent->call("children", CUpdate::Remove(array({Value(raw)})));
  EXPECT_EQ(c->numChildren(), 1);
}

TEST_F(ElementChildrenTest, UpdateDisplayContentsMakesTheListTheWholeContent) {
  auto c = rt::make<platform::Sprite>();
  auto x = rt::make<platform::Sprite>(), y = rt::make<platform::Sprite>(), z = rt::make<platform::Sprite>();
  for (auto* o : {x.get(), y.get(), z.get()}) c->addChild(o);
  // The list gives both membership and order from the bottom up: y is missing and so is removed,
  // and z goes below x.
  Element::updateDisplayContents(*c, {z.get(), x.get()});
  ASSERT_EQ(c->numChildren(), 2);
  EXPECT_EQ(c->getChildAt(0), z.get());
  EXPECT_EQ(c->getChildAt(1), x.get());

  // By name, a list holding a null is refused before the container changes.
  Value byName = Element::staticClass().value();
  EXPECT_EQ(orv::test::errorOf([&] {
              rt::callField(byName, Sym("updateDisplayContents"), std::vector<Value>{Value(c), array({Value(y), Value()})});
            }),
            "updateDisplayContents: item 1 is not a display object");
  // The null stands after y in the list, so a check made while adding would already have put y in.
  // The count and the bottom object show that nothing changed.
  EXPECT_EQ(c->numChildren(), 2);
  EXPECT_EQ(c->getChildAt(0), z.get());
  rt::callField(byName, Sym("updateDisplayContents"), std::vector<Value>{Value(c), array({Value(y)})});
  ASSERT_EQ(c->numChildren(), 1);
  EXPECT_EQ(c->getChildAt(0), y.get());
}

TEST_F(ElementChildrenTest, MovingAParentUpdatesEveryDescendantsGlobalPosUnderAScaledOffsetRoot) {
  auto root = rt::make<platform::Sprite>();
  // With scale 2 and offset (100, 50), root and stage coordinates differ everywhere the test
  // looks, so mixing them up cannot go unnoticed.
  root->setScaleX(2);
  root->setScaleY(2);
  root->setX(100);
  root->setY(50);
  program->stage().addChild(root.get());
  ui::Layer::setRootContainer(root);

  auto top = element(record({{"pos", Value(Point{10, 20})}}));
  auto mid = element(record({{"name", "mid"}, {"pos", Value(Point{5, 5})}}));
  auto leaf = element(record({{"name", "leaf"}, {"pos", Value(Point{1, 2})}}));
  auto sibling = element(record({{"name", "sib"}, {"pos", Value(Point{-3, 0})}}));
  mid->call("children", array({Value(leaf), Value(sibling)}));
  top->call("children", array({Value(mid)}));
  root->addChild(top->displayRef());
  // The places add up along the chain: 10 + 5 + 1 = 16 and 20 + 5 + 2 = 27.
  EXPECT_EQ(leaf->globalPos(), (Point{16, 27}));

  int updates = 0;
  leaf->on("globalPos", Value(rt::fn([&](Value) { ++updates; })));
  top->call("pos", Value(Point{40, 60}));
  // Root coordinates, not stage ones: the root's scale and offset are taken out.
  EXPECT_EQ(top->globalPos(), (Point{40, 60}));
  EXPECT_EQ(mid->globalPos(), (Point{45, 65}));
  EXPECT_EQ(leaf->globalPos(), (Point{46, 67}));
  EXPECT_EQ(sibling->globalPos(), (Point{42, 65}));
  // One move of an ancestor two levels up gives the leaf one event, not one for each level.
  EXPECT_EQ(updates, 1);

  // An element whose member list leaves globalPos out takes a write of it as an event only, as any
  // write of a left-out member, also where nobody hears it.
  auto members = rt::Array::make();
  // Copies the class's member names without globalPos; the sibling then treats that key as one it
  // has no field for.
  for (rt::Sym m : sibling->classInfo()->memberNames())
    if (m != rt::Sym("globalPos")) members->push(Value(m));
  sibling->call("_instanceFields", Value(members));
  top->call("pos", Value(Point{30, 60}));
  // Following the parent would have given (32, 65). The mid element does move to (35, 65), so the
  // walk reached this level.
  EXPECT_EQ(sibling->globalPos(), (Point{42, 65})) << "the field stays";
  EXPECT_EQ(mid->globalPos(), (Point{35, 65}));

  // Without a root the stage coordinates are used; off the display list it is (0, 0).
  ui::Layer::setRootContainer(nullptr);
  top->call("pos", Value(Point{0, 0}));
  // The leaf is at (6, 7) within the root, which the root's scale and offset turn into (112, 64)
  // on the stage.
  EXPECT_EQ(leaf->globalPos(), (Point{100 + 2 * 6, 50 + 2 * 7}));
  root->removeChild(top->display());
  top->call("pos", Value(Point{1, 1}));
  EXPECT_EQ(top->globalPos(), (Point{0, 0}));
}

TEST_F(ElementChildrenTest, AMovedParentsChildWithTraitsGetsItsGlobalPosAsAFullWriteWouldGiveIt) {
  // A child nobody hears stores its place without the write's machinery; one whose trait (or the
  // trait's own trait) checks or hears globalPos must still see every write pass through it.
  int heard = 0;
  // Gives the parameters of an entity that counts each globalPos event it hears itself, which a
  // trait does only if the write is passed on to it.
  auto hears = [&heard] {
    return record({{"on", record({{"globalPos", Value(rt::fn([&heard](Value) { ++heard; }))}})}});
  };
  // As a guard this replaces whatever place is written with (7, 7), so a write that bypassed the
  // trait would show as (41, 62).
  const Value pinned = Value(rt::fn([](Value) { return GResult::Constrained(Value(Point{7, 7}), "pinned"); }));
  struct Case {
    const char* name;
    // A function rather than a ready entity, so each case creates its own trait and no state is
    // carried into the next one.
    std::function<Value()> trait;
    Point expected;  // after the parent moves to (40, 60)
    int heard;
  } cases[] = {
      {"a tween trait", [] { return Value(Entity::create<Realtime>()); }, {41, 62}, 0},
      {"a plain trait", [] { return Value(Entity::create<Entity>()); }, {41, 62}, 0},
      {"a trait that hears it", [&] { return Value(Entity::create<Entity>(hears())); }, {41, 62}, 1},
      {"a trait's trait that hears it",
       [&] { return Value(Entity::create<Entity>(record({{"traits", array({Value(Entity::create<Entity>(hears()))})}}))); },
       {41, 62},
       1},
      {"a trait that pins it",
       [&] { return Value(Entity::create<Entity>(record({{"guards", record({{"globalPos", pinned}})}}))); },
       {7, 7},
       0},
      {"a trait that keeps every key", [] { return Value(Entity::create<Entity>(record({{"strict", false}}))); }, {41, 62}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard = 0;
    auto root = rt::make<platform::Sprite>();
    program->stage().addChild(root.get());
    ui::Layer::setRootContainer(root);
    auto parent = element(record({{"pos", Value(Point{10, 20})}}));
    Value trait = c.trait();
    auto child = element(record({{"name", "child"}, {"pos", Value(Point{1, 2})}, {"traits", array({trait})}}));
    parent->call("children", array({Value(child)}));
    root->addChild(parent->displayRef());
    // Cleared again because adding the children and attaching the parent may already have written
    // globalPos. Only the move below is to be counted.
    heard = 0;
    parent->call("pos", Value(Point{40, 60}));
    EXPECT_EQ(child->globalPos(), c.expected);
    EXPECT_EQ(heard, c.heard);
    if (auto* keeper = trait.as<Entity>(); keeper && !keeper->strict()) {
      // A trait that is not strict stores keys it does not know, so it must now hold the place
      // itself: 40 + 1 and 60 + 2.
      EXPECT_EQ(Spatial::toPoint(keeper->lookupSingleKey(Sym("globalPos"))), std::optional<Point>(Point{41, 62}))
          << "a trait that keeps what it is given is given the place";
    }
    // Dropped, as the game drops every element it is done with (a trait of a trait is not freed before).
    parent->drop();
    // The cases share one stage and one root setting, so both are put back before the next case
    // starts.
    ui::Layer::setRootContainer(nullptr);
    program->stage().removeChild(root.get());
  }
}

TEST_F(ElementChildrenTest, AChildDroppingItselfWhenItsParentMovesLeavesTheOthersFollowing) {
  auto parent = element(record({{"pos", Value(Point{10, 20})}}));
  auto leaving = element(record({{"name", "leaving"}}));
  auto staying = element(record({{"name", "staying"}, {"pos", Value(Point{1, 2})}}));
  parent->call("children", array({Value(leaving), Value(staying)}));
  program->stage().addChild(parent->displayRef());
  Weak<Element> weak(leaving.get());
  // The listener holds the child weakly, so it does not keep alive the very element whose release
  // is being tested.
  leaving->on("globalPos", Value(rt::fn([weak](Value) {
                if (Element* e = weak.get()) e->drop();
              })));
  // Gives up the test's own reference. The drop can then free the child while the parent is still
  // going through its children, which is the situation under test.
  leaving = nullptr;
  parent->call("pos", Value(Point{40, 60}));
  // Both outcomes are allowed at this point: already freed, or dropped and still held somewhere
  // until later.
  ASSERT_TRUE(weak.get() == nullptr || weak.get()->isDropped());
  EXPECT_EQ(staying->globalPos(), (Point{41, 62}));
  // A second move shows that the parent still updates the remaining child after the walk that lost
  // one.
  parent->call("pos", Value(Point{50, 60}));
  EXPECT_EQ(staying->globalPos(), (Point{51, 62}));
  ASSERT_EQ(parent->children()->size(), 1u);
  parent->drop();
  program->stage().removeChild(parent->display());
  EXPECT_EQ(weak.get(), nullptr) << "freed with its parent";
}

TEST_F(ElementChildrenTest, ForceGlobalPosPlacesThePivotOnARootPoint) {
  auto root = rt::make<platform::Sprite>();
  root->setScaleX(2);
  root->setScaleY(2);
  root->setX(100);
  program->stage().addChild(root.get());
  ui::Layer::setRootContainer(root);
  auto holder = element(record({{"pos", Value(Point{30, 0})}}));
  auto e = element(record({{"name", "e"}}));
  holder->call("children", array({Value(e)}));
  root->addChild(holder->displayRef());
  e->call("forceGlobalPos", Value(Point{50, 40}));
  // The target is in root coordinates, so the holder's 30 is taken off x: 50 - 30 = 20. The root's
  // scale and offset do not enter into it.
  EXPECT_EQ(e->pos(), (Point{20, 40}));
  EXPECT_EQ(e->globalPos(), (Point{50, 40}));
}

TEST_F(ElementChildrenTest, TheStageKeyFollowsTheDisplayList) {
  auto e = element();
  EXPECT_TRUE(e->lookup("stage").isNull());
  program->stage().addChild(e->displayRef());
  EXPECT_EQ(e->lookup("stage").object(), static_cast<rt::Object*>(&program->stage()));
  program->stage().removeChild(e->display());
  EXPECT_TRUE(e->lookup("stage").isNull());
  // The stage listeners outlive the element without touching it.
  auto display = e->displayRef();
  e = nullptr;
  // Nothing is checked after this: the two calls have to run through with the element gone.
  program->stage().addChild(display.get());
  program->stage().removeChild(display.get());
}

}  // namespace
}  // namespace orv::display
