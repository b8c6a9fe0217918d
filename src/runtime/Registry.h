#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/ClassInfo.h"
#include "runtime/Enum.h"

namespace orv::rt {

/// Every registered class and enumeration, by dotted path.
///
/// A class registers itself the first time its `staticClass()` runs. Each package has one
/// registration function that touches every class and enumeration it holds; the program object
/// calls them all at start-up, so anything can be created by path from then on.
class Registry {
 public:
  static Registry& instance();

  /// Registers a class; throws "Class <path> is registered twice" when the path is taken.
  void add(const ClassInfo& info);
  /// Registers an enumeration; throws "Enum <path> is registered twice" when the path is taken.
  void add(const EnumInfo& info);

  /// The class of that path, or null.
  [[nodiscard]] const ClassInfo* findClass(std::string_view path) const;
  [[nodiscard]] const EnumInfo* findEnum(std::string_view path) const;
  /// Creates an instance of the class of that path; throws "No such class: " + path.
  [[nodiscard]] Ref<Object> create(std::string_view path, Args args = {}) const;
  /// Creates an enum value by enum path and case name (see `EnumInfo::create`).
  [[nodiscard]] Value createEnum(std::string_view path, Sym caseName, Args args = {}) const;
  /// Every registered class path, sorted.
  [[nodiscard]] std::vector<std::string> classPaths() const;
  /// Every registered enumeration path, sorted.
  [[nodiscard]] std::vector<std::string> enumPaths() const;

 private:
  std::unordered_map<std::string, const ClassInfo*> classes_;
  std::unordered_map<std::string, const EnumInfo*> enums_;
};

/// Defines and registers an enumeration. Call it once per path (keep the answer in a function-local
/// static); a second definition of the path throws.
const EnumInfo& defineEnum(std::string path, std::vector<EnumInfo::Case> cases);

/// Stands for the instances of a class that has statics only; it has none, so its builder takes
/// statics only (an instance member would not compile).
class StaticsOnly;
using StaticsBuilder = ClassBuilder<StaticsOnly>;

/// Builds and registers a class that has statics only (`Maths`, `Context`, `display.Spatial` …):
/// `describe` lists its statics on the builder. Call it once per path, from the class's
/// `staticClass()`:
///
///     const rt::ClassInfo& Maths::staticClass() {
///       static const rt::ClassInfo& info = rt::defineStaticClass("Maths", [](rt::StaticsBuilder& c) {
///         c.staticMethod("min", …);
///       });
///       return info;
///     }
const ClassInfo& defineStaticClass(const char* path, const std::function<void(StaticsBuilder&)>& describe);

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
  auto info = std::make_unique<ClassInfo>(path, detail::baseClassOf<T>());
  ClassBuilder<T> builder(*info);
  T::describe(builder);
  Registry::instance().add(*info);
  // Registered classes live as long as the process.
  return *info.release();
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
