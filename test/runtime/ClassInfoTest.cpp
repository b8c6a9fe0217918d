#include "runtime/ClassInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "runtime/Array.h"
#include "runtime/Reflect.h"
#include "runtime/Registry.h"

namespace orv::rt {
namespace {

struct Shape : Object {
  ORV_CLASS(Shape, Object)
 public:
  int x = 1;
  int y = 2;
  virtual int area() const { return 0; }
};
ORV_DEFINE_CLASS(Shape, "test.classinfo.Shape") {
  c.field("x", &Shape::x).field("y", &Shape::y).method("area", [](Shape& s) { return s.area(); });
}

struct Box : Shape {
  ORV_CLASS(Box, Shape)
 public:
  int width = 3;
  int area() const override { return width * width; }
};
// `y` and `area` are declared again: they keep the base's slots, with the box's meaning.
ORV_DEFINE_CLASS(Box, "test.classinfo.Box") {
  c.field("width", &Box::width)
      .property("y", [](Box& b) { return b.y * 10; })
      .method("area", [](Box& b) { return b.area() + 1000; });
}

/// Forty fields: more than the first slot table holds, so the lookup table grows on the way.
struct Wide : Object {
  ORV_CLASS(Wide, Object)
 public:
  int values[40] = {};
};
ORV_DEFINE_CLASS(Wide, "test.classinfo.Wide") {
  for (int i = 0; i < 40; ++i) {
    Member m{Sym("f" + std::to_string(i)), MemberKind::Field};
    m.get = [i](Object& o) { return Value(static_cast<Wide&>(o).values[i]); };
    c.info().addMember(std::move(m));
  }
}

/// A part that belongs to one whole, as a collection belongs to the entity whose list it is.
struct Part : Object {
  ORV_CLASS(Part, Object)
 public:
  [[nodiscard]] const Object* partOf() const override { return whole.get(); }
  Weak<Object> whole;
};
ORV_DEFINE_CLASS(Part, "test.classinfo.Part") {}

/// A holder of an object it cannot work without once it has one, of an object it may do without,
/// of a number and of a list.
struct Holder : Object {
  ORV_CLASS(Holder, Object)
 public:
  Ref<Part> needed;
  Ref<Part> spare;
  double size = 0;
  Value names;
};
ORV_DEFINE_CLASS(Holder, "test.classinfo.Holder") {
  c.field("needed", &Holder::needed, keepsObject)
      .field("spare", &Holder::spare)
      .field("size", &Holder::size)
      // A list of names: anything that cannot be iterated is refused.
      .property(
          "names", [](Holder& h) { return h.names; },
          [](Holder& h, const Value& v) {
            forEachItem(v, [](const Value&) {});
            h.names = v;
          });
}

std::string errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.text();
  }
  return "";
}

std::vector<std::string> names(const ClassInfo& info) {
  std::vector<std::string> out;
  for (Sym s : info.memberNames()) out.push_back(s.str());
  return out;
}

TEST(ClassInfo, InheritedMembersComeFirstAndAnOverrideKeepsItsSlot) {
  EXPECT_EQ(names(Shape::staticClass()), (std::vector<std::string>{"x", "y", "area"}));
  EXPECT_EQ(names(Box::staticClass()), (std::vector<std::string>{"x", "y", "area", "width"}));
  EXPECT_EQ(Box::staticClass().members().size(), 4u);
  EXPECT_EQ(Box::staticClass().base(), &Shape::staticClass());

  // The base class is untouched by its subclass's overrides.
  Value shape(Ref<Object>(new Shape()));
  Value box(Ref<Object>(new Box()));
  struct Case {
    const Value& holder;
    const char* member;
    int expected;
  };
  const Case cases[] = {
      {shape, "x", 1}, {shape, "y", 2}, {box, "x", 1}, {box, "y", 20}, {box, "width", 3},
  };
  for (const Case& c : cases) EXPECT_EQ(getField(c.holder, Sym(c.member)).intValue(), c.expected) << c.member;
  EXPECT_EQ(getField(shape, Sym("area"))().intValue(), 0);
  EXPECT_EQ(getField(box, Sym("area"))().intValue(), 1009);
  EXPECT_EQ(Shape::staticClass().member(Sym("width")), nullptr);
}

TEST(ClassInfo, EveryMemberOfAWideClassIsFoundAndNoOther) {
  const ClassInfo& info = Wide::staticClass();
  ASSERT_EQ(info.memberNames().size(), 40u);
  for (int i = 0; i < 40; ++i) {
    const Member* m = info.member(Sym("f" + std::to_string(i)));
    ASSERT_NE(m, nullptr) << i;
    EXPECT_EQ(m->name, Sym("f" + std::to_string(i)));
  }
  for (const char* absent : {"f40", "f", "x", ""}) EXPECT_EQ(info.member(Sym(absent)), nullptr) << absent;
}

// A member written by name either takes the value or refuses it with an error naming the class and
// the member: null where the object cannot do without what it holds, a part of another object,
// and a value of the wrong kind. A refused write leaves the member as it was.
TEST(ClassInfo, AWriteByNameThatTheMemberCannotTakeIsRefusedNamingClassAndMember) {
  auto holder = make<Holder>();
  const Value h(holder);
  auto own = make<Part>();
  own->whole = Weak<Object>(holder.get());
  auto foreign = make<Part>();
  auto other = make<Holder>();
  foreign->whole = Weak<Object>(other.get());

  // Before it holds anything, null is what it holds already.
  EXPECT_EQ(errorOf([&] { setField(h, Sym("needed"), Value()); }), "");
  const struct Case {
    const char* member;
    Value written;
    std::string error;  // "" when the write is taken
  } cases[] = {
      {"needed", Value(own), ""},
      {"needed", Value(),
       "test.classinfo.Holder.needed cannot be set to null: the object does not work without what it holds there"},
      {"needed", Value(foreign),
       "test.classinfo.Holder.needed cannot hold an instance of test.classinfo.Part of another object "
       "(test.classinfo.Holder)"},
      {"needed", Value(7), "Invalid cast: test.classinfo.Holder.needed cannot hold 7"},
      {"needed", Value(std::string(60, 'x')),
       "Invalid cast: test.classinfo.Holder.needed cannot hold \"" + std::string(37, 'x') + "...\""},
      // A long text is cut between characters, never inside one.
      {"needed", Value(std::string(36, 'x') + "\u00e9\u00e9\u00e9\u00e9\u00e9"),
       "Invalid cast: test.classinfo.Holder.needed cannot hold \"" + std::string(36, 'x') + "...\""},
      {"spare", Value(own), ""},
      {"spare", Value(), ""},
      {"spare", Value(make<Part>()), ""},
      {"size", Value("big"), "Invalid cast: test.classinfo.Holder.size cannot hold \"big\""},
      {"size", Value(2), ""},
      {"names", Value(7), "Missing iterator: test.classinfo.Holder.names cannot hold 7"},
      {"names", array({"a"}), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.member) + " = " + toString(c.written));
    const Value before = getField(h, Sym(c.member));
    EXPECT_EQ(errorOf([&] { setField(h, Sym(c.member), c.written); }), c.error);
    const Value after = getField(h, Sym(c.member));
    EXPECT_TRUE(c.error.empty() ? dynEquals(after, c.written) : dynEquals(after, before));
  }
}

}  // namespace
}  // namespace orv::rt
