/*
 * Checks the display tree from the outside: what child lists, parent links, event dispatch, the
 * frame broadcast and placement look like after each call. Most tests build a small tree of named
 * sprites, act on it, then compare a string or a list of strings that child names or listeners
 * produced, so a wrong order shows up as readable text. Ownership runs from container to child
 * through references, while a child's link to its parent does not keep the parent alive. Several
 * tests carry state from one step or table row into the next, so their steps cannot be reordered
 * freely.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/events/MouseEvent.h"
#include "platform/display/Shape.h"
#include "platform/display/Sprite.h"
#include "platform/display/Stage.h"
#include "runtime/Error.h"
#include "support/Errors.h"

namespace orv::platform {
namespace {

rt::Ref<Sprite> named(const std::string& name) {
  auto s = rt::make<Sprite>();
  s->setName(name);
  return s;
}

// Joins the child names from the bottom of the stack to the top. Nothing separates them, so the
// result is only unambiguous while each name is a single character.
std::string order(const DisplayObjectContainer& c) {
  std::string out;
  for (const auto& k : c.children()) out += k->name();
  return out;
}

/// Records events as "type:target@currentTarget".
struct Log {
  std::vector<std::string> lines;
  // The listener holds a plain pointer to this Log, so the Log must stay in place and alive while
  // a watched object can still dispatch these types. A target that is null or not a display object
  // is logged as "?".
  void watch(DisplayObject& o, EventType type) {
    o.on(type, [this](Event& e) {
      auto* t = dynamic_cast<DisplayObject*>(e.target());
      auto* c = dynamic_cast<DisplayObject*>(e.currentTarget());
      lines.push_back(std::string(e.typeName()) + ":" + (t ? t->name() : "?") + "@" + (c ? c->name() : "?"));
    });
  }
};

// Each expected string follows from the one before it, so a step added in the middle changes all
// that come after.
TEST(DisplayList, ChildOrderFollowsAddRemoveAndIndexCalls) {
  auto p = named("p");
  auto a = named("a"), b = named("b"), c = named("c");
  p->addChild(a);
  p->addChild(b);
  p->addChildAt(c, 0);
  EXPECT_EQ(order(*p), "cab");
  p->addChild(c);  // an existing child goes to the top
  EXPECT_EQ(order(*p), "abc");
  // The index counts once the child has been taken out: "abc" without a is "bc", and place 2 is
  // its end, giving "bca". Counting before the removal would give "bac".
  p->setChildIndex(a.get(), 2);
  EXPECT_EQ(order(*p), "bca");
  p->swapChildren(b.get(), a.get());
  EXPECT_EQ(order(*p), "acb");
  EXPECT_EQ(p->getChildIndex(b.get()), 2);
  EXPECT_EQ(p->getChildByName("c"), c.get());
  EXPECT_EQ(p->getChildByName("zz"), nullptr);
  rt::Ref<DisplayObject> removed = p->removeChildAt(1);
  EXPECT_EQ(removed.get(), c.get());
  EXPECT_EQ(c->parent(), nullptr);
  EXPECT_EQ(order(*p), "ab");
  p->removeChildren();
  EXPECT_EQ(p->numChildren(), 0);
  EXPECT_EQ(a->parent(), nullptr);
}

TEST(DisplayList, EveryChildsIndexHoldsThroughInsertionsRemovalsAndMoves) {
  // A child is looked for where it last stood; whatever moved it since, its index is where it is.
  auto p = named("p");
  std::vector<rt::Ref<Sprite>> kids;
  for (int i = 0; i < 60; ++i) kids.push_back(named(std::to_string(i)));
  // The modulus is one more than the child count, so the index may equal the count and append. For
  // i = 1 it is 7 % 2 = 1, an append; for i = 3 it is 21 % 4 = 1, an insertion in the middle.
  for (int i = 0; i < 60; ++i) p->addChildAt(kids[static_cast<size_t>(i)], (i * 7) % (p->numChildren() + 1));
  for (int i = 0; i < 20; ++i) {
    p->setChildIndex(kids[static_cast<size_t>(i * 3)].get(), (i * 13) % p->numChildren());
    // With 60 children the pair is i and 59 - i, at most 19 and 40, so the two places never
    // coincide and each call really swaps.
    p->swapChildrenAt(i, p->numChildren() - 1 - i);
  }
  // Takes out children 1, 6, 11 and so on up to 46, which leaves 50 and shifts those above each
  // gap down.
  for (int i = 0; i < 10; ++i) p->removeChild(kids[static_cast<size_t>(i * 5 + 1)].get());
  for (int i = 0; i < p->numChildren(); ++i) EXPECT_EQ(p->getChildIndex(p->getChildAt(i)), i);
  auto other = named("o");
  other->addChild(kids[1]);  // removed from p above
  // The child has a valid index in its new parent, and that index is also in range here. The
  // lookup must therefore check that the child found at a place is the one asked for.
  EXPECT_THROW((void)p->getChildIndex(kids[1].get()), rt::Error) << "a child of another";
  EXPECT_EQ(other->getChildIndex(kids[1].get()), 0);
}

// The rows run in order on the same containers, and each relies on the children the previous ones
// left behind.
TEST(DisplayList, EveryChangeOfTheChildrenCountsOnceAndReadsDoNot) {
  // Callers skip a walk over the children while the count stands still, so each change must count,
  // and count once, whoever makes it.
  auto p = named("p"), other = named("other");
  std::vector<rt::Ref<Sprite>> kids;
  for (int i = 0; i < 5; ++i) {
    kids.push_back(named(std::to_string(i)));
    p->addChild(kids.back());
  }
  auto stranger = named("s");
  struct Case {
    const char* what;
    std::function<void()> call;
    uint64_t counted;
  };
  // The order of the children runs 01234s after the first row, s01234, s12034, 4s1203, 4s2103,
  // 0s2143, 02143, 2143, then 243 once the other parent takes 1. Removing 0 to 1, both ends
  // included, leaves 3, the child that the reading row looks up. A swap moves two children but
  // counts once, while removing a range counts once for each child.
  const Case cases[] = {
      {"addChild", [&] { p->addChild(stranger); }, 1},
      {"addChild of the top child", [&] { p->addChild(stranger); }, 0},
      {"addChildAt of a child", [&] { p->addChildAt(stranger, 0); }, 1},
      {"setChildIndex", [&] { p->setChildIndex(kids[0].get(), 3); }, 1},
      {"setChildIndex to where it is", [&] { p->setChildIndex(kids[0].get(), 3); }, 0},
      {"setChildIndexAt", [&] { p->setChildIndexAt(5, 0); }, 1},
      {"swapChildren", [&] { p->swapChildren(kids[1].get(), kids[2].get()); }, 1},
      {"swapChildrenAt", [&] { p->swapChildrenAt(0, 4); }, 1},
      {"removeChild", [&] { p->removeChild(stranger.get()); }, 1},
      {"removeChildAt", [&] { p->removeChildAt(0); }, 1},
      {"taken by another parent", [&] { other->addChild(kids[1]); }, 1},
      {"removeChildren", [&] { p->removeChildren(0, 1); }, 2},
      {"reads", [&] {
         (void)p->getChildAt(0);
         (void)p->getChildIndex(kids[3].get());
         (void)p->getChildByName("4");
         (void)p->contains(kids[4].get());
         for (auto it = p->children().rbegin(); it != p->children().rend(); ++it) (void)*it;
       }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The count is never reset, so each row is judged by the difference its own call makes.
    const uint64_t before = p->childChanges();
    c.call();
    EXPECT_EQ(p->childChanges() - before, c.counted);
    // Looking up each index here also shows that the call kept places and children in step, not
    // just the count.
    for (int i = 0; i < p->numChildren(); ++i) EXPECT_EQ(p->getChildIndex(p->getChildAt(i)), i);
  }
  EXPECT_EQ(p->numChildren(), 1);
  EXPECT_EQ(other->getChildAt(0), kids[1].get());
}

// All rows share one parent holding only a, so a call that threw after altering the list would
// show up in its own row.
TEST(DisplayList, BadChildCallsThrowAndChangeNothing) {
  auto p = named("p"), a = named("a"), stranger = named("s");
  p->addChild(a);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* message;
  };
  // With one child, addChildAt accepts 0 and 1, which makes 2 the first index out of range.
  const Case cases[] = {
      {"index past the end", [&] { p->addChildAt(named("x"), 2); }, "The supplied index is out of bounds."},
      {"negative index", [&] { (void)p->getChildAt(-1); }, "The supplied index is out of bounds."},
      {"remove a stranger", [&] { p->removeChild(stranger.get()); }, "The supplied DisplayObject must be a child of the caller."},
      {"index of a stranger", [&] { (void)p->getChildIndex(stranger.get()); }, "The supplied DisplayObject must be a child of the caller."},
      {"add itself", [&] { p->addChild(p); }, "An object cannot be added as a child of itself or one of its descendants."},
      {"add an ancestor", [&] { a->addChild(p); }, "An object cannot be added as a child of itself or one of its descendants."},
      {"add null", [&] { p->addChild(static_cast<DisplayObject*>(nullptr)); }, "Parameter child must be non-null."},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orv::test::errorOf(c.call), c.message) << c.what;
    EXPECT_EQ(order(*p), "a") << c.what;
  }
}

// Taking a child straight from one parent to another on the same stage still counts as leaving and
// arriving.
TEST(DisplayList, MovingBetweenParentsOnTheStageSendsRemovalThenArrival) {
  auto stagePtr = rt::make<Stage>();
  Stage& stage = *stagePtr;
  stage.setName("stage");
  auto from = named("from"), to = named("to"), kid = named("kid"), grandkid = named("grandkid");
  stage.addChild(from);
  stage.addChild(to);
  kid->addChild(grandkid);
  from->addChild(kid);
  // Listening starts only after the tree is built, so the events of the setup stay out of the
  // expected list.
  Log log;
  for (DisplayObject* o : {static_cast<DisplayObject*>(kid.get()), static_cast<DisplayObject*>(grandkid.get())}) {
    for (EventType t : {events::added, events::removed, events::addedToStage, events::removedFromStage}) log.watch(*o, t);
  }
  Stage* stageSeenOnRemoval = nullptr;
  // The stage must be read inside the listener: after the move the object is on the same stage
  // again, and a later look could not tell whether it was attached during removal.
  kid->on(events::removedFromStage, [&](Event&) { stageSeenOnRemoval = kid->stage(); });
  to->addChild(kid);
  // The grandchild keeps its parent throughout, so it gets only the stage events, each after its
  // parent's.
  EXPECT_EQ(log.lines, (std::vector<std::string>{
                           "removed:kid@kid", "removedFromStage:kid@kid", "removedFromStage:grandkid@grandkid",
                           "added:kid@kid", "addedToStage:kid@kid", "addedToStage:grandkid@grandkid"}));
  EXPECT_EQ(stageSeenOnRemoval, &stage) << "removal events arrive while the object is still attached";
  EXPECT_EQ(kid->parent(), to.get());
  EXPECT_EQ(grandkid->stage(), &stage);
  to->removeChild(kid.get());
  EXPECT_EQ(grandkid->stage(), nullptr);
}

// When the last reference to a container goes, its children must lose their parent link instead of
// keeping a dangling one.
TEST(DisplayList, ChildrenDoNotKeepTheirParentAlive) {
  auto kid = named("kid");
  {
    auto parent = named("parent");
    parent->addChild(kid);
    EXPECT_EQ(kid->parent(), parent.get());
  }
  EXPECT_EQ(kid->parent(), nullptr);
  // Only the local variable still holds the child, so the container has given back its own
  // reference.
  EXPECT_EQ(kid->refCount(), 1u);

  auto onStage = named("onStage");
  {
    auto stage = rt::make<Stage>();
    stage->addChild(onStage);
    EXPECT_EQ(onStage->stage(), stage.get());
  }
  EXPECT_EQ(onStage->stage(), nullptr);
  EXPECT_EQ(onStage->parent(), nullptr);
}

// A listener added during a dispatch first hears the next one, while one removed before its turn
// is no longer called even in the current one.
TEST(Events, ListenersAddedOrRemovedDuringADispatchWaitForTheNextOne) {
  auto s = named("s");
  std::vector<std::string> calls;
  // The listeners capture these ids by reference, because an id is known only after its listener
  // is registered, and the first listener needs the id of a later one.
  ListenerId second = 0, added = 0;
  s->on(events::change, [&](Event&) {
    calls.push_back("first");
    s->off(second);
    added = s->on(events::change, [&](Event&) { calls.push_back("added"); });
  });
  second = s->on(events::change, [&](Event&) { calls.push_back("second"); });
  ListenerId self = 0;
  self = s->on(events::change, [&](Event&) {
    calls.push_back("self-removing");
    // The listener removes itself while it is running, and the dispatch must still finish cleanly.
    s->off(self);
  });
  Event e1(events::change);
  s->dispatchEvent(e1);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "self-removing"}));
  calls.clear();
  s->off(added);  // the first call's registration; the second dispatch adds another
  Event e2(events::change);
  // The first listener runs again here: removing the second a second time does nothing, and the
  // copy it adds waits for a third dispatch.
  s->dispatchEvent(e2);
  EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
  s->off(12345678);  // unknown ids do nothing
  EXPECT_TRUE(s->hasListener(events::change));
  EXPECT_FALSE(s->hasListener("neverUsed"));
}

// Holding differs from removing in that the listener keeps its registration and its place in the
// order.
TEST(Events, AHeldListenerIsSkippedInItsPlaceUntilLetGo) {
  auto s = named("s");
  std::vector<std::string> calls;
  ListenerId b = 0, added = 0;
  bool holdB = true;
  s->on(events::change, [&](Event&) {
    calls.push_back("a");
    if (holdB) s->hold(b, true);  // before its turn: skipped at once
    // Holds b only on the first dispatch. Otherwise a would hold it again on the third, right
    // after the test lets it go.
    holdB = false;
  });
  b = s->on(events::change, [&](Event&) { calls.push_back("b"); });
  s->on(events::change, [&](Event&) {
    calls.push_back("c");
    // The id is zero until the first dispatch sets it, so the extra listener is registered just
    // once.
    if (added == 0) {
      added = s->on(events::change, [&](Event&) { calls.push_back("added"); });
      s->hold(added, true);  // still waiting for the next dispatch
    }
  });
  // Returns a copy of the calls of this dispatch alone, made with a new event each time.
  auto dispatch = [&] {
    calls.clear();
    Event e(events::change);
    s->dispatchEvent(e);
    return calls;
  };
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"a", "c"}));
  s->hold(b, false);
  s->hold(added, false);
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"a", "b", "c", "added"})) << "back in its place";
  s->hold(b, true);
  s->off(b);
  s->hold(b, false);  // removed: nothing to let go
  s->hold(12345678, true);  // unknown ids do nothing
  EXPECT_EQ(dispatch(), (std::vector<std::string>{"a", "c", "added"}));

  auto held = named("held");
  const ListenerId only = held->on(events::enterFrame, [&](Event&) { calls.push_back("held"); });
  held->hold(only, true);
  EXPECT_TRUE(held->hasListener(events::enterFrame)) << "a held listener still listens";
}

TEST(Events, BubblingVisitsTheTargetThenEachAncestorUntilStopped) {
  auto stagePtr = rt::make<Stage>();
  Stage& stage = *stagePtr;
  stage.setName("stage");
  auto outer = named("outer"), inner = named("inner");
  stage.addChild(outer);
  outer->addChild(inner);
  Log log;
  for (DisplayObject* o : {static_cast<DisplayObject*>(&stage), static_cast<DisplayObject*>(outer.get()),
                           static_cast<DisplayObject*>(inner.get())}) {
    log.watch(*o, events::click);
  }
  MouseEvent click(events::click);
  inner->dispatchEvent(click);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"click:inner@inner", "click:inner@outer", "click:inner@stage"}));
  log.lines.clear();
  // Registered after the logging listener on the same object, so outer is still logged; stopping
  // keeps the event from the stage above it.
  outer->on(events::click, [](Event& e) { e.stopPropagation(); });
  MouseEvent again(events::click);
  inner->dispatchEvent(again);
  EXPECT_EQ(log.lines, (std::vector<std::string>{"click:inner@inner", "click:inner@outer"}));
  log.lines.clear();
  MouseEvent roll(events::rollOver, false);
  inner->dispatchEvent(roll);
  EXPECT_TRUE(log.lines.empty()) << "non-bubbling events stay on the target";
}

// The listener that alters the tree stands on a1, midway through the broadcast. It shows that b,
// taken off before its turn, is skipped, and that a newcomer waits for the next frame.
TEST(EnterFrame, ReachesObjectsOnTheStageParentFirst) {
  auto stagePtr = rt::make<Stage>();
  Stage& stage = *stagePtr;
  stage.setName("stage");
  auto a = named("a"), a1 = named("a1"), b = named("b"), offStage = named("off"), late = named("late");
  stage.addChild(a);
  a->addChild(a1);
  stage.addChild(b);
  std::vector<std::string> heard;
  for (DisplayObject* o : {static_cast<DisplayObject*>(&stage), static_cast<DisplayObject*>(a.get()),
                           static_cast<DisplayObject*>(a1.get()), static_cast<DisplayObject*>(b.get()),
                           static_cast<DisplayObject*>(offStage.get()), static_cast<DisplayObject*>(late.get())}) {
    o->on(events::enterFrame, [&heard, o](Event&) { heard.push_back(o->name()); });
  }
  // During the broadcast a1 takes b off the stage and puts `late` on it.
  a1->on(events::enterFrame, [&](Event&) {
    // The listener runs again on the second broadcast, when b has no parent, and removing a sprite
    // that is not a child throws.
    if (b->parent()) stage.removeChild(b.get());
    if (!late->parent()) stage.addChild(late);
  });
  stage.dispatchEnterFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"stage", "a", "a1"}));
  heard.clear();
  stage.dispatchEnterFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"stage", "a", "a1", "late"}));
}

TEST(EnterFrame, FollowsTheDisplayListNotTheOrderOfListening) {
  auto stage = rt::make<Stage>();
  auto a = named("a"), a1 = named("a1"), a2 = named("a2"), b = named("b");
  stage->addChild(a);
  a->addChild(a1);
  a->addChild(a2);
  stage->addChild(b);
  std::vector<std::string> heard;
  std::vector<ListenerId> ids;
  // Listening starts in the reverse of the order expected below, so a broadcast that followed
  // registration would fail. The ids line up with this list: ids[2] belongs to a1.
  for (DisplayObject* o : {static_cast<DisplayObject*>(b.get()), static_cast<DisplayObject*>(a2.get()),
                           static_cast<DisplayObject*>(a1.get()), static_cast<DisplayObject*>(a.get())})
    ids.push_back(o->on(events::enterFrame, [&heard, o](Event&) { heard.push_back(o->name()); }));
  stage->dispatchEnterFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a1", "a2", "b"}));

  // A restacked child, a removed listener and a listener dropped with its object.
  heard.clear();
  a->setChildIndex(a2.get(), 0);
  stage->setChildIndex(b.get(), 0);
  a1->off(ids[2]);
  stage->dispatchEnterFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"b", "a", "a2"}));
  heard.clear();
  stage->removeChild(b.get());
  // Drops the last reference after the stage has let go of its own, so the sprite is destroyed
  // with its listener, and the next broadcast must not reach it.
  b = nullptr;
  stage->dispatchEnterFrame();
  EXPECT_EQ(heard, (std::vector<std::string>{"a", "a2"}));
}

struct MatrixCase {
  const char* name;
  Matrix m;
  double x, y, scaleX, scaleY, rotation;
};

TEST(Placement, MatrixAndComponentsAgree) {
  // The numbers are a, b, c, d, then the offset. Rotation comes from the direction of (a, b) and
  // scaleX from its length, so a mirrored x axis reads as a turn of 180° with scaleX 1, and the
  // flip goes to scaleY. Rebuilding agrees: d is -1 times cos 180°, which is 1.
  const MatrixCase cases[] = {
      {"identity moved", {1, 0, 0, 1, 5, 7}, 5, 7, 1, 1, 0},
      {"scaled", {2, 0, 0, 3, 0, 0}, 0, 0, 2, 3, 0},
      {"quarter turn", {0, 1, -1, 0, 0, 0}, 0, 0, 1, 1, 90},
      {"mirrored", {-1, 0, 0, 1, 0, 0}, 0, 0, 1, -1, 180},
  };
  for (const auto& c : cases) {
    auto s = rt::make<Shape>();
    s->setMatrix(c.m);
    EXPECT_NEAR(s->x(), c.x, 1e-9) << c.name;
    EXPECT_NEAR(s->y(), c.y, 1e-9) << c.name;
    EXPECT_NEAR(s->scaleX(), c.scaleX, 1e-9) << c.name;
    EXPECT_NEAR(s->scaleY(), c.scaleY, 1e-9) << c.name;
    EXPECT_NEAR(s->rotation(), c.rotation, 1e-9) << c.name;
    // Setting a component rebuilds the same matrix from the components.
    s->setX(s->x());
    s->setRotation(s->rotation());
    const Matrix& back = s->matrix();
    // Compared within a tolerance because the sine and cosine of quarter and half turns are not
    // exactly 0 in floating point.
    EXPECT_NEAR(back.a, c.m.a, 1e-9) << c.name;
    EXPECT_NEAR(back.b, c.m.b, 1e-9) << c.name;
    EXPECT_NEAR(back.c, c.m.c, 1e-9) << c.name;
    EXPECT_NEAR(back.d, c.m.d, 1e-9) << c.name;
  }
  auto s = rt::make<Shape>();
  // Rotation is brought into the range above -180 up to and including 180: 270 less a full turn is
  // -90, 370 becomes 10, and -180 is reported as 180.
  const std::pair<double, double> rotations[] = {{270, -90}, {180, 180}, {-180, 180}, {370, 10}, {-90, -90}};
  for (auto [in, out] : rotations) {
    s->setRotation(in);
    EXPECT_DOUBLE_EQ(s->rotation(), out) << in;
  }
}

TEST(Placement, PointsConvertThroughNestedTransforms) {
  auto stagePtr = rt::make<Stage>();
  Stage& stage = *stagePtr;
  auto root = named("root");
  root->setScaleX(2);
  root->setScaleY(2);
  root->setX(100);
  stage.addChild(root);
  auto item = named("item");
  item->setX(150);
  item->setY(75);
  item->setRotation(90);
  root->addChild(item);
  // Local (50, 25) turned by 90° is (-25, 50); then moved to (125, 125) and doubled into the stage.
  Point g = item->localToGlobal({50, 25});
  // The root scales before it moves, so its offset of 100 is not doubled: the point lands at (350,
  // 250).
  EXPECT_NEAR(g.x, 100 + 2 * 125, 1e-9);
  EXPECT_NEAR(g.y, 2 * 125, 1e-9);
  Point back = item->globalToLocal(g);
  EXPECT_NEAR(back.x, 50, 1e-9);
  EXPECT_NEAR(back.y, 25, 1e-9);
}

TEST(Placement, BoundsWithAndWithoutStrokes) {
  auto parent = named("parent");
  auto s = rt::make<Shape>();
  s->graphics().lineStyle(4, 0);
  s->graphics().beginFill(0xFF0000);
  s->graphics().drawRect(10, 10, 20, 30);
  s->setX(100);
  s->setScaleX(2);
  parent->addChild(s);
  EXPECT_EQ(s->getRect(s.get()), (Rectangle{10, 10, 20, 30}));
  EXPECT_EQ(s->getBounds(s.get()), (Rectangle{8, 8, 24, 34}));
  // In the parent's space x is 100 + 2 * 10 = 120 and the width doubles to 40, while y keeps its
  // scale.
  EXPECT_EQ(s->getRect(parent.get()), (Rectangle{120, 10, 40, 30}));
  EXPECT_EQ(parent->getRect(parent.get()), (Rectangle{120, 10, 40, 30}));
  // Width is measured in the parent's space with the stroke, 24 * 2 = 48. Setting it to 24
  // therefore halves scaleX from 2 to 1.
  EXPECT_DOUBLE_EQ(s->width(), 48);
  s->setWidth(24);
  EXPECT_DOUBLE_EQ(s->scaleX(), 1);
  auto empty = named("empty");
  EXPECT_EQ(empty->getBounds(nullptr), Rectangle{});
}

TEST(Placement, HitTestPointUsesBoundsOrTheDrawing) {
  auto stagePtr = rt::make<Stage>();
  Stage& stage = *stagePtr;
  auto s = rt::make<Shape>();
  s->graphics().beginFill(0);
  s->graphics().drawCircle(50, 50, 50);
  stage.addChild(s);
  // The point is about 64 from the centre, outside the radius of 50 but inside the square around
  // the circle, so only the test against the drawing misses it.
  EXPECT_TRUE(s->hitTestPoint(5, 5, false));
  EXPECT_FALSE(s->hitTestPoint(5, 5, true));
  EXPECT_TRUE(s->hitTestPoint(50, 50, true));
  s->setVisible(false);
  // The same point hit the circle just before, so only the visibility makes it miss.
  EXPECT_FALSE(s->hitTestPoint(50, 50, true));
}

TEST(Placement, PixelAtProbesTheDrawingInLocalCoordinates) {
  auto data = rt::make<BitmapData>(4, 4, true, 0x80FF0000);
  auto bmp = rt::make<Bitmap>(data);
  bmp->setX(1000);  // the object's own placement plays no part
  EXPECT_EQ(bmp->pixelAt({1, 1}) >> 24, 0x80u);
  // The colour comes back at full strength beside an alpha of 0x80, not multiplied by it, which
  // would halve the red.
  EXPECT_EQ(bmp->pixelAt({1, 1}) & 0xFFFFFF, 0xFF0000u);
  // The bitmap is 4 pixels wide, so x = 5 lies outside it and reads as fully transparent.
  EXPECT_EQ(bmp->pixelAt({5, 1}), 0u);
}

}  // namespace
}  // namespace orv::platform
