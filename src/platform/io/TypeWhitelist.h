#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/Value.h"

namespace orv::platform {

class Unserializer;

/// The classes and enumerations a tagged-text reader may create, by dotted path, and the fields a
/// class is written and read with. A file names the types it wants; nothing outside this list is
/// ever created, so a damaged or hostile file cannot reach arbitrary registered classes.
///
///     TypeWhitelist types;
///     types.allowClass("mvscore.ModelRef", {"id", "model"}).allowEnum("mvscore.CRUD");
class TypeWhitelist {
 public:
  /// Makes an empty instance for the reader to fill.
  using Factory = std::function<rt::Value()>;
  /// Reads the body of a custom-serialized instance ("C" tag) from the reader, up to its end mark.
  using CustomReader = std::function<void(rt::Value& instance, Unserializer& in)>;

  struct ClassRule {
    std::string path;
    /// The fields, in the order they are written; the reader refuses any other. Empty: the
    /// class's registered data fields, in registration order.
    std::vector<rt::Sym> fields;
    /// Empty: the registry's class of that path, created with no arguments.
    Factory create;
    /// Set for classes that read their own body ("C" tag); such classes cannot be read with "c".
    CustomReader readCustom;
  };

  /// Allows a class written field by field ("c" tag).
  TypeWhitelist& allowClass(std::string path, std::vector<std::string> fields = {}, Factory create = {});
  /// Allows a class with its own body format ("C" tag).
  TypeWhitelist& allowCustomClass(std::string path, CustomReader read, Factory create = {});
  /// Allows an enumeration; it is looked up in the registry when a file names it, so it may be
  /// defined after the whitelist is made.
  TypeWhitelist& allowEnum(std::string path);

  /// The rule of a class, or null when the class is not allowed.
  [[nodiscard]] const ClassRule* findClass(std::string_view path) const;
  [[nodiscard]] bool allowsEnum(std::string_view path) const;

 private:
  std::vector<ClassRule> classes_;
  std::vector<std::string> enums_;
};

}  // namespace orv::platform
