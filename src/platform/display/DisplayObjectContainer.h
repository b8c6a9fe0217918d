#pragma once

#include <climits>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/display/RankedList.h"

namespace orv::platform {

/// A display object with children, drawn in index order (the last child on top).
///
/// The children are kept in a `RankedList`: adding, removing, moving and finding a child's index
/// cost O(log n) however many children there are.
///
/// Adding a child that has another parent moves it. Joining or leaving the stage sends "added" and
/// "removed" (bubbling) to the child and then "addedToStage" or "removedFromStage" to every object of
/// its subtree, parent first; the removal events arrive while the child is still attached. Bad
/// indices and foreign children throw `rt::Error`.
class DisplayObjectContainer : public DisplayObject {
 public:
  using ChildList = RankedList<rt::Ref<DisplayObject>>;

  ~DisplayObjectContainer() override;

  /// Adds `child` on top and answers it.
  DisplayObject* addChild(DisplayObject* child);
  /// Inserts `child` at `index` (0 is the bottom); an index past the end throws.
  DisplayObject* addChildAt(DisplayObject* child, int index);
  template <class T>
  T* addChild(const rt::Ref<T>& child) {
    addChild(static_cast<DisplayObject*>(child.get()));
    return child.get();
  }
  template <class T>
  T* addChildAt(const rt::Ref<T>& child, int index) {
    addChildAt(static_cast<DisplayObject*>(child.get()), index);
    return child.get();
  }
  /// Removes a child and hands back the last reference the container held.
  rt::Ref<DisplayObject> removeChild(DisplayObject* child);
  rt::Ref<DisplayObject> removeChildAt(int index);
  /// Removes the children from `begin` to `end` inclusive (clamped to the last child).
  void removeChildren(int begin = 0, int end = INT_MAX);

  [[nodiscard]] int numChildren() const { return static_cast<int>(children_.size()); }
  [[nodiscard]] DisplayObject* getChildAt(int index) const;
  /// The first child of that name, or null.
  [[nodiscard]] DisplayObject* getChildByName(std::string_view name) const;
  [[nodiscard]] int getChildIndex(const DisplayObject* child) const;
  void setChildIndex(DisplayObject* child, int index);
  /// Moves the child at `from` to `index`, as `setChildIndex` does, for a caller that knows where
  /// the child is: no walk over the children.
  void setChildIndexAt(int from, int index);
  void swapChildren(DisplayObject* a, DisplayObject* b);
  void swapChildrenAt(int a, int b);
  /// True for the container itself and any of its descendants.
  [[nodiscard]] bool contains(const DisplayObject* obj) const;
  /// The children from the bottom to the top, for iteration (both ways) and `size()`.
  [[nodiscard]] const ChildList& children() const { return children_; }
  /// How many times the child list has changed: equal counts mean the same children in the same
  /// order, so a caller that last saw the list as it wants it need not walk it again.
  [[nodiscard]] uint64_t childChanges() const { return children_.changes(); }

  /// Whether the children can be pointer targets; when false, a hit on any of them targets this container.
  [[nodiscard]] bool mouseChildren() const { return mouseChildren_; }
  void setMouseChildren(bool v) { mouseChildren_ = v; }

  [[nodiscard]] bool interactive() const override { return true; }
  [[nodiscard]] const DisplayObjectContainer* asContainer() const override { return this; }

 protected:
  DisplayObjectContainer() = default;

 private:
  friend class Stage;
  [[nodiscard]] int indexOf(const DisplayObject* child) const;
  /// Takes the child out of the list without events; the caller has sent them.
  void detach(DisplayObject* child);

  ChildList children_;
  bool mouseChildren_ = true;
};

}  // namespace orv::platform
