#pragma once

#include <string>
#include <vector>

#include "runtime/Registry.h"

namespace orv::containers {

using rt::Ref;
using rt::Value;

/// A nested container addressed by a path of keys, one level per `ContainerMode`: string-keyed
/// maps, integer-keyed maps and, at the bottom only, linked lists. Containers are created on
/// demand; removing values drops the hooks among them, and with `compact` a container that
/// becomes empty leaves its parent. Every walk goes level by level without recursing, so its cost
/// grows with the depth and any depth fits the stack.
class Hierarchy : public rt::Object {
  ORV_CLASS(Hierarchy, rt::Object)

 public:
  /// The texts of the errors for a key of the wrong kind and a path too long: statics of the run,
  /// writable by name, read when the error is thrown.
  [[nodiscard]] static std::string& MODE_ERROR();
  [[nodiscard]] static std::string& INVALID_KEY();

  /// `layers`: an array of `ContainerMode` values; throws "There is no hierarchy defined" for none
  /// and "List is for bottom of hierarchy only" for a list above the bottom.
  Hierarchy(const Value& layers, const Value& compact = Value());

  [[nodiscard]] const Value& layers() const { return layers_; }
  /// Replaces the levels, checked as the constructor checks them: every walk indexes the levels by
  /// depth, so an empty list is refused, and so is a list above the bottom. The containers already
  /// built stay as they are. The hierarchy keeps the kinds of the levels it was given: a change to
  /// the list afterwards is not one to the hierarchy.
  void setLayers(const Value& layers);

  Value putElement(const Value& container, const Value& key, const Value& value);
  Value getElement(const Value& container, const Value& key);
  /// Puts the value at the end of the path; true when a container below the root was created.
  bool apply(const Value& path, const Value& value);
  Value lookup(const Value& path);
  /// Removes what the path names; true when the hierarchy is left empty or the path named nothing.
  bool drop(const Value& path = Value());

  bool compact = true;

 private:
  [[nodiscard]] int mode(size_t level) const { return modes_[level]; }
  Value newContainer(size_t level) const;
  bool removeUnder(const Value& container, size_t level, const Value& key);
  /// Empties a container of the given level and every container below it, dropping the hooks at the
  /// bottom in order.
  void empty(const Value& container, size_t level);
  [[nodiscard]] bool isEmpty(const Value& container) const;

  Value container_;
  Value layers_;
  // The kind of each level (a `ContainerMode` index), read by depth on every walk.
  std::vector<int> modes_;
};

}  // namespace orv::containers
