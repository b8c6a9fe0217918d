#pragma once

#include "runtime/Registry.h"

namespace orv::containers {

using rt::Ref;
using rt::Value;

/// A nested container addressed by a path of keys, one level per `ContainerMode`: string-keyed
/// maps, integer-keyed maps and, at the bottom only, linked lists. Containers are created on
/// demand; removing values drops the hooks among them, and with `compact` a container that
/// becomes empty leaves its parent.
class Hierarchy : public rt::Object {
  ORV_CLASS(Hierarchy, rt::Object)

 public:
  static constexpr const char* MODE_ERROR = "Container mode doesn't match key mode";
  static constexpr const char* INVALID_KEY = "Invalid key";

  /// `layers`: an array of `ContainerMode` values; throws "There is no hierarchy defined" for none
  /// and "List is for bottom of hierarchy only" for a list above the bottom.
  Hierarchy(const Value& layers, const Value& compact = Value());

  Value putElement(const Value& container, const Value& key, const Value& value);
  Value getElement(const Value& container, const Value& key);
  /// Puts the value at the end of the path; true when a container below the root was created.
  bool apply(const Value& path, const Value& value);
  Value lookup(const Value& path);
  /// Removes what the path names; true when the hierarchy is left empty or the path named nothing.
  bool drop(const Value& path = Value());

  bool compact = true;

 private:
  [[nodiscard]] int mode(size_t level) const;
  Value newContainer(size_t level) const;
  bool removeUnder(const Value& container, size_t level, const Value& key);
  [[nodiscard]] bool isEmpty(const Value& container) const;

  Value container_;
  Value layers_;
};

}  // namespace orv::containers
