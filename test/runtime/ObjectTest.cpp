#include "runtime/Object.h"

#include <gtest/gtest.h>

#include <functional>

#include "runtime/Sym.h"
#include "runtime/Value.h"

namespace orv::rt {
namespace {

struct Counted : Object {
  static inline int live = 0;
  Counted() { ++live; }
  ~Counted() override {
    --live;
    // A reference taken and released while dying must not delete the object again.
    Ref<Counted> again(this);
  }
  Ref<Counted> other;
  Value held;
};

TEST(Object, RefCountingFreesAndWeakReferencesSeeIt) {
  Weak<Counted> w;
  {
    auto a = make<Counted>();
    w = a;
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(w.get(), a.get());
    Weak<Counted> copy = w;
    EXPECT_FALSE(copy.expired());
  }
  EXPECT_EQ(Counted::live, 0);
  EXPECT_TRUE(w.expired());
  EXPECT_EQ(w.lock(), nullptr);
}

// An object handed out again for a new use: what the old use kept of it weakly reads null, what
// the new use takes reads the object, and the old cell goes with its last weak reference.
TEST(Object, ForgottenWeakReferencesReadNullWhileNewOnesSeeTheObject) {
  auto a = make<Counted>();
  Weak<Counted> old(a);
  Weak<Counted> oldCopy = old;
  a->forgetWeakReferences();
  EXPECT_EQ(old.get(), nullptr);
  EXPECT_EQ(oldCopy.lock(), nullptr);
  Weak<Counted> fresh(a);
  EXPECT_EQ(fresh.get(), a.get());
  oldCopy = fresh;
  EXPECT_EQ(oldCopy.get(), a.get()) << "a copy of a new reference sees the object";
  old = nullptr;  // the old cell's last reference frees it (the leak checker would see it otherwise)
  EXPECT_EQ(fresh.get(), a.get());

  // Nobody refers to the cell: it stays and serves the next use.
  auto b = make<Counted>();
  WeakCell* cell = nullptr;
  {
    Weak<Counted> passing(b);
    cell = b->weakCell();
  }
  b->forgetWeakReferences();
  EXPECT_EQ(b->weakCell(), cell);
  Weak<Counted> later(b);
  EXPECT_EQ(later.get(), b.get());
  b = nullptr;
  EXPECT_TRUE(later.expired());
}

TEST(Object, WeakReferenceIsNullWhileItsObjectIsBeingDestroyed) {
  // A member released by the owner's destructor must not reach the half-destroyed owner.
  struct Probe : Object {
    bool* sawNull = nullptr;
    Weak<Object> owner;
    ~Probe() override { *sawNull = owner.get() == nullptr; }
  };
  struct Owner : Object {
    Ref<Probe> probe;
  };
  bool sawNull = false;
  {
    auto owner = make<Owner>();
    owner->probe = make<Probe>();
    owner->probe->sawNull = &sawNull;
    owner->probe->owner = Weak<Object>(owner.get());
  }
  EXPECT_TRUE(sawNull);
}

TEST(Object, ReleasingADeepChainNeedsNoDeepStack) {
  // Each link holds the next only; nested destructors, one frame per link, would overflow the stack.
  constexpr int kDepth = 100000;
  struct Case {
    const char* name;
    std::function<Value(Value inner)> wrap;
  } cases[] = {
      {"arrays", [](Value inner) { return array({inner}); }},
      {"linked lists", [](Value inner) { return list({inner}); }},
      {"records", [](Value inner) { return record({{"next", inner}}); }},
      {"maps", [](Value inner) { return hash({{"next", inner}}); }},
      {"instances",
       [](Value inner) {
         auto c = make<Counted>();
         c->held = inner;
         return Value(c);
       }},
  };
  for (const auto& c : cases) {
    (void)c.wrap(Value());  // keys and kinds made on first use stay
    int64_t before = Object::liveCount();
    {
      Value chain;
      for (int i = 0; i < kDepth; ++i) chain = c.wrap(chain);
      EXPECT_GE(Object::liveCount() - before, kDepth) << c.name;
    }
    EXPECT_EQ(Object::liveCount(), before) << c.name;
    EXPECT_EQ(Counted::live, 0) << c.name;
  }
}

TEST(Sym, InternsAndSplitsOnce) {
  Sym a("context.menu.btn");
  EXPECT_EQ(a, Sym(std::string("context.menu.btn")));
  EXPECT_TRUE(a.hasDot());
  ASSERT_EQ(a.segments().size(), 3u);
  EXPECT_EQ(a.segments()[1], Sym("menu"));
  EXPECT_EQ(&a.segments(), &Sym("context.menu.btn").segments());
  Sym plain("pos");
  EXPECT_FALSE(plain.hasDot());
  ASSERT_EQ(plain.segments().size(), 1u);
  EXPECT_EQ(Sym("a..b").segments().size(), 3u);
  EXPECT_TRUE(Sym().isNull());
  EXPECT_EQ(ORV_SYM("pos"), plain);
}

}  // namespace
}  // namespace orv::rt
