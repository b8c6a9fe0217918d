#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "runtime/ClassInfo.h"
#include "runtime/Enum.h"

namespace orv::rt {

/// Every registered class and enumeration, by dotted path.
///
/// A class registers itself the first time its `staticClass()` runs; code that creates classes by
/// path (class maps, pools, the serializer) first calls its package's registration function, which
/// touches the classes of that package.
class Registry {
 public:
  static Registry& instance();

  void add(const ClassInfo& info);
  void add(const EnumInfo& info);

  /// The class of that path, or null.
  [[nodiscard]] const ClassInfo* findClass(std::string_view path) const;
  [[nodiscard]] const EnumInfo* findEnum(std::string_view path) const;
  /// Creates an instance of the class of that path; throws "No such class: " + path.
  [[nodiscard]] Ref<Object> create(std::string_view path, Args args = {}) const;
  /// Creates an enum value by enum path and case name (see `EnumInfo::create`).
  [[nodiscard]] Value createEnum(std::string_view path, Sym caseName, Args args = {}) const;
  [[nodiscard]] std::vector<std::string> classPaths() const;

 private:
  std::unordered_map<std::string, const ClassInfo*> classes_;
  std::unordered_map<std::string, const EnumInfo*> enums_;
};

/// Defines and registers an enumeration once; answers the same info on later calls.
const EnumInfo& defineEnum(std::string path, std::vector<EnumInfo::Case> cases);

namespace detail {
template <class T>
const ClassInfo* baseClassOf() {
  if constexpr (requires { T::Base::staticClass(); }) {
    return &T::Base::staticClass();
  } else {
    return nullptr;
  }
}
}  // namespace detail

/// Builds the class info of `T` with its base's members first, then `T::describe`'s, and registers it.
template <class T>
const ClassInfo& defineClass(const char* path) {
  auto* info = new ClassInfo(path, detail::baseClassOf<T>());
  ClassBuilder<T> builder(*info);
  T::describe(builder);
  Registry::instance().add(*info);
  return *info;
}

}  // namespace orv::rt

/// Declares a registered class inside its body: `ORV_CLASS(Entity, rt::Object)`.
#define ORV_CLASS(Self, Parent)                                                         \
 public:                                                                                \
  using Base = Parent;                                                                  \
  static const ::orv::rt::ClassInfo& staticClass();                                     \
  [[nodiscard]] const ::orv::rt::ClassInfo* classInfo() const override { return &staticClass(); } \
  static void describe(::orv::rt::ClassBuilder<Self>& c);                               \
                                                                                        \
 private:

/// Defines the class info and opens the body of its `describe`, in the class's .cpp file.
#define ORV_DEFINE_CLASS(Self, path)                                                    \
  const ::orv::rt::ClassInfo& Self::staticClass() {                                     \
    static const ::orv::rt::ClassInfo& info = ::orv::rt::defineClass<Self>(path);       \
    return info;                                                                        \
  }                                                                                     \
  void Self::describe([[maybe_unused]] ::orv::rt::ClassBuilder<Self>& c)
