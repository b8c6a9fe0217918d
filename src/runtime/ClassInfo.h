#pragma once

#include <functional>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "runtime/Function.h"
#include "runtime/Value.h"

namespace orv::rt {

enum class MemberKind : uint8_t { Field, Property, Method };

/// One instance member of a registered class, reached by name.
struct Member {
  Member() = default;
  Member(Sym n, MemberKind k) : name(n), kind(k) {}
  Sym name;
  MemberKind kind = MemberKind::Field;
  /// A field of plain data (a number, a Bool, a point or a text): it never holds an object, so a
  /// write that is not a record can store without reading the current value first.
  bool plainData = false;
  /// An object the instance cannot work without once it holds one (its display object, its lock,
  /// its table of states): `writeMember` refuses null there.
  bool keepsObject = false;
  /// Reads a field or property.
  std::function<Value(Object&)> get;
  /// Writes a field or property; empty when the member is read-only.
  std::function<void(Object&, const Value&)> set;
  /// Calls a method.
  std::function<Value(Object&, Args)> invoke;
};

/// Writes a member of `self` by name, as every writer by name does (reflection and the entity's
/// write pipeline): through its setter. A write the member cannot take is refused with an error
/// that names the instance's class and the member: "Read-only member <name>" without a setter,
/// "<class path>.<name> cannot be set to null: ..." where the member keeps an object, a part of
/// another object (`Object::partOf`) as "<class path>.<name> cannot hold ... of another object",
/// and a value of the wrong kind as "Invalid cast: <class path>.<name> cannot hold <value>" (or
/// "Missing iterator: ..." where a list was needed). Other errors of a setter reach the writer as
/// the setter threw them.
void writeMember(Object& self, const Member& member, const Value& value);

/// Marks a field `keepsObject` in its registration: `c.field("display", &Element::display_, rt::keepsObject)`.
struct KeepsObject {};
inline constexpr KeepsObject keepsObject{};

/// One static member of a registered class.
struct StaticMember {
  StaticMember() = default;
  StaticMember(Sym n, MemberKind k) : name(n), kind(k) {}
  Sym name;
  MemberKind kind = MemberKind::Field;
  std::function<Value()> get;
  std::function<void(const Value&)> set;
  std::function<Value(Args)> invoke;
};

/// A registered class: its dotted path, its base, its instance members (inherited ones first, in
/// declaration order; an override keeps the inherited slot), its statics and how to create it.
///
/// The member set is behaviour: an entity treats a key as a member exactly when its class lists it,
/// so a class registers what it declares and nothing more.
class ClassInfo {
 public:
  ClassInfo(std::string path, const ClassInfo* base);
  ClassInfo(const ClassInfo&) = delete;

  [[nodiscard]] const std::string& path() const { return path_; }
  /// The last segment of the path.
  [[nodiscard]] const std::string& name() const { return name_; }
  [[nodiscard]] const ClassInfo* base() const { return base_; }
  /// True when this class is `other` or derives from it.
  [[nodiscard]] bool isA(const ClassInfo* other) const;

  /// The instance member of that name (own or inherited), or null.
  [[nodiscard]] const Member* member(Sym name) const {
    // Open addressing on the key's address: a member lookup on every write costs a few probes.
    if (slots_.empty() || !name.data()) return nullptr;
    size_t mask = slots_.size() - 1;
    for (size_t i = slotOf(name.data()) & mask;; i = (i + 1) & mask) {
      const Slot& s = slots_[i];
      if (s.key == name.data()) return &members_[s.index];
      if (!s.key) return nullptr;
    }
  }
  [[nodiscard]] const std::vector<Member>& members() const { return members_; }
  /// Names of the instance members, fields and methods alike, base class first.
  [[nodiscard]] const std::vector<Sym>& memberNames() const { return names_; }

  [[nodiscard]] const StaticMember* staticMember(Sym name) const;
  [[nodiscard]] std::vector<Sym> staticNames() const;

  [[nodiscard]] bool creatable() const { return static_cast<bool>(factory_); }
  /// Creates an instance with the class's constructor arguments; throws when the class has no constructor.
  [[nodiscard]] Ref<Object> create(Args args) const;
  /// The class itself as a value.
  [[nodiscard]] Value value() const;

  void addMember(Member m);
  /// Marks a member of this class `keepsObject`.
  void keepObject(Sym name);
  void addStatic(StaticMember m);
  void setFactory(std::function<Ref<Object>(Args)> f) { factory_ = std::move(f); }

 private:
  std::string path_;
  std::string name_;
  const ClassInfo* base_;
  std::vector<Member> members_;
  std::vector<Sym> names_;
  struct Slot {
    const SymData* key = nullptr;
    uint32_t index = 0;
  };
  static size_t slotOf(const SymData* key) {
    return static_cast<size_t>((reinterpret_cast<uintptr_t>(key) >> 4) * 0x9E3779B97F4A7C15ull >> 32);
  }
  void rebuildSlots();

  std::unordered_map<const SymData*, uint32_t> index_;
  std::vector<Slot> slots_;
  std::vector<StaticMember> statics_;
  std::function<Ref<Object>(Args)> factory_;
  mutable Ref<Object> classValue_;
};

/// A class as a value (what a class map or a pool generator holds). Counts as a record for the
/// dynamic helpers; its fields are the class's statics.
class ClassRef final : public Object {
 public:
  explicit ClassRef(const ClassInfo& info) : Object(ObjKind::Class), info_(info) {}
  [[nodiscard]] const ClassInfo& info() const { return info_; }
  [[nodiscard]] std::string textForm() const override { return info_.path(); }

 private:
  const ClassInfo& info_;
};

namespace detail {

template <class T, class F>
Value invokeWithSelf(F& f, T& self, Args args) {
  using Traits = CallableTraits<std::decay_t<F>>;
  using Params = typename Traits::Params;
  using R = typename Traits::Ret;
  constexpr size_t n = std::tuple_size_v<Params> - 1;
  auto call = [&]<size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
    if constexpr (takesArgsAt<Params, 1>()) {
      return f(self, args);
    } else {
      return f(self, Conv<Plain<std::tuple_element_t<I + 1, Params>>>::from(arg(args, I))...);
    }
  };
  if constexpr (std::is_void_v<R>) {
    call(std::make_index_sequence<n>());
    return Value();
  } else {
    return Conv<Plain<R>>::to(call(std::make_index_sequence<n>()));
  }
}

/// Turns a member function pointer into a callable taking the receiver first.
template <class T, class R, class C, class... P>
auto selfCallable(R (C::*pmf)(P...)) {
  return [pmf](T& self, P... p) -> R { return (self.*pmf)(std::forward<P>(p)...); };
}
template <class T, class R, class C, class... P>
auto selfCallable(R (C::*pmf)(P...) const) {
  return [pmf](T& self, P... p) -> R { return (self.*pmf)(std::forward<P>(p)...); };
}
template <class T, class F>
  requires(!std::is_member_function_pointer_v<F>)
F selfCallable(F f) {
  return f;
}

}  // namespace detail

/// Lists the members of class `T` for the registry; used inside the class's `describe`.
///
///     ORV_DEFINE_CLASS(Element, "display.Element") {
///       c.field("autoBounds", &Element::autoBounds_)
///        .property("pos", &Element::pos, &Element::set_pos)
///        .method("contentUpdated", &Element::contentUpdated);
///     }
template <class T>
class ClassBuilder {
 public:
  explicit ClassBuilder(ClassInfo& info) : info_(info) {}

  /// A data member read and written through `Conv`.
  template <class M, class C>
  ClassBuilder& field(Sym name, M C::*pm) {
    Member m{name, MemberKind::Field};
    m.plainData = std::is_arithmetic_v<M> || std::is_same_v<M, Point> || std::is_same_v<M, std::string>;
    m.get = [pm](Object& o) { return Conv<M>::to(static_cast<T&>(o).*pm); };
    m.set = [pm](Object& o, const Value& v) { static_cast<T&>(o).*pm = Conv<M>::from(v); };
    info_.addMember(std::move(m));
    return *this;
  }

  /// A data member holding an object that the instance cannot work without once it has one: a write
  /// of null by name is refused (see `Member::keepsObject`).
  template <class M, class C>
  ClassBuilder& field(Sym name, M C::*pm, KeepsObject) {
    static_assert(!std::is_arithmetic_v<M>, "a number or a Bool is never null");
    field(name, pm);
    info_.keepObject(name);
    return *this;
  }

  /// A data member that cannot be written by name.
  template <class M, class C>
  ClassBuilder& readOnlyField(Sym name, M C::*pm) {
    Member m{name, MemberKind::Field};
    m.get = [pm](Object& o) { return Conv<M>::to(static_cast<T&>(o).*pm); };
    info_.addMember(std::move(m));
    return *this;
  }

  /// A property with a getter and an optional setter (member function pointers or callables taking `T&` first).
  template <class G, class S = std::nullptr_t>
  ClassBuilder& property(Sym name, G getter, S setter = nullptr) {
    Member m{name, MemberKind::Property};
    auto g = detail::selfCallable<T>(getter);
    m.get = [g](Object& o) mutable { return detail::invokeWithSelf<T>(g, static_cast<T&>(o), {}); };
    if constexpr (!std::is_same_v<S, std::nullptr_t>) {
      auto s = detail::selfCallable<T>(setter);
      m.set = [s](Object& o, const Value& v) mutable {
        detail::invokeWithSelf<T>(s, static_cast<T&>(o), Args(&v, 1));
      };
    }
    info_.addMember(std::move(m));
    return *this;
  }

  /// A method (member function pointer or callable taking `T&` first).
  template <class F>
  ClassBuilder& method(Sym name, F f) {
    Member m{name, MemberKind::Method};
    auto c = detail::selfCallable<T>(f);
    m.invoke = [c](Object& o, Args a) mutable { return detail::invokeWithSelf<T>(c, static_cast<T&>(o), a); };
    info_.addMember(std::move(m));
    return *this;
  }

  /// A static variable, readable and writable by name.
  template <class V>
  ClassBuilder& staticField(Sym name, V* ptr) {
    StaticMember m{name, MemberKind::Field};
    m.get = [ptr]() { return Conv<V>::to(*ptr); };
    m.set = [ptr](const Value& v) { *ptr = Conv<V>::from(v); };
    info_.addStatic(std::move(m));
    return *this;
  }

  /// A static variable kept elsewhere (in the run's state, see `rt::Run`): `where()` answers it.
  template <class F>
  ClassBuilder& staticFieldAt(Sym name, F where) {
    using V = std::remove_reference_t<decltype(where())>;
    StaticMember m{name, MemberKind::Field};
    m.get = [where]() { return Conv<V>::to(where()); };
    m.set = [where](const Value& v) { where() = Conv<V>::from(v); };
    info_.addStatic(std::move(m));
    return *this;
  }

  /// A static with its own read and write operations: what a write does is more than storing.
  ClassBuilder& staticProperty(Sym name, std::function<Value()> getter, std::function<void(const Value&)> setter) {
    StaticMember m{name, MemberKind::Property};
    m.get = std::move(getter);
    m.set = std::move(setter);
    info_.addStatic(std::move(m));
    return *this;
  }

  /// A read-only static value.
  ClassBuilder& staticConstant(Sym name, Value value) {
    StaticMember m{name, MemberKind::Field};
    m.get = [value]() { return value; };
    info_.addStatic(std::move(m));
    return *this;
  }

  /// A static function.
  template <class F>
  ClassBuilder& staticMethod(Sym name, F f) {
    StaticMember m{name, MemberKind::Method};
    m.invoke = [f](Args a) mutable { return detail::invokeAdapted(f, a); };
    info_.addStatic(std::move(m));
    return *this;
  }

  /// How the registry creates the class by path.
  ClassBuilder& constructor(std::function<Ref<Object>(Args)> f) {
    info_.setFactory(std::move(f));
    return *this;
  }

  [[nodiscard]] ClassInfo& info() { return info_; }

 private:
  ClassInfo& info_;
};

}  // namespace orv::rt
