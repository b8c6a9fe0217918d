/*
 * Changes a container's child list and keeps each child's links to its parent, its list node and
 * the stage in step with it. Adding ends in addChildAt; removal with events goes through
 * removeChildAt, which ends in detach. Listeners run in the middle of both and may rearrange the
 * tree, so strong references are held across them and `parent_` and `stage_` are tested again
 * afterwards. Each change of the list calls touch(), so the container and its ancestors count as
 * changed for drawing.
 */
#include "platform/display/DisplayObjectContainer.h"

#include <algorithm>
#include <vector>

#include "platform/display/Stage.h"
#include "runtime/Error.h"

namespace orv::platform {

namespace {

/// A list for one subtree walk that keeps its capacity for the next walk: children come and go
/// every frame (a text relaid glyph by glyph) and a new list each time costs an allocation. A walk
/// nested in another (a listener adding children) takes a list of its own.
class SubtreeList {
 public:
  SubtreeList() {
    auto& spare = spares();
    if (!spare.empty()) {
      items = std::move(spare.back());
      spare.pop_back();
    }
  }
  ~SubtreeList() {
    items.clear();
    spares().push_back(std::move(items));
  }
  SubtreeList(const SubtreeList&) = delete;
  SubtreeList& operator=(const SubtreeList&) = delete;

  std::vector<rt::Ref<DisplayObject>> items;

 private:
  static std::vector<std::vector<rt::Ref<DisplayObject>>>& spares() {
    // Reachable for the whole run, so leak checkers do not count it.
    static auto* lists = new std::vector<std::vector<rt::Ref<DisplayObject>>>();
    return *lists;
  }
};

// Lists `o` and everything below it, parents before children. The references keep the objects
// alive, and the list steady, while listeners change the tree.
void collectSubtree(DisplayObject* o, std::vector<rt::Ref<DisplayObject>>& out) {
  out.emplace_back(o);
  if (const DisplayObjectContainer* c = o->asContainer()) {
    for (const auto& child : c->children()) collectSubtree(child.get(), out);
  }
}

[[noreturn]] void outOfBounds() { throw rt::Error("The supplied index is out of bounds."); }

}  // namespace

DisplayObjectContainer::~DisplayObjectContainer() {
  // Children held elsewhere outlive the container, and these two pointers would then lead to freed
  // memory.
  for (auto& child : children_) {
    child->parent_ = nullptr;
    child->place_ = nullptr;
  }
}

int DisplayObjectContainer::indexOf(const DisplayObject* child) const {
  // `place_` is a node in the list of whichever parent the child has, so the parent is tested
  // before the node is used.
  if (!child || child->parent_ != this) return -1;
  return static_cast<int>(ChildList::indexOf(ChildList::fromLinks(child->place_)));
}

DisplayObject* DisplayObjectContainer::addChild(DisplayObject* child) {
  int end = numChildren();
  // A child already here gives up its slot first: with 3 children the last index is 2 for it, but
  // 3 for a newcomer.
  if (child && child->parent_ == this) --end;
  return addChildAt(child, end);
}

DisplayObject* DisplayObjectContainer::addChildAt(DisplayObject* child, int index) {
  if (!child) throw rt::Error("Parameter child must be non-null.");
  if (index < 0 || index > numChildren()) outOfBounds();
  for (const DisplayObject* o = this; o; o = o->parent_) {
    if (o == child) throw rt::Error("An object cannot be added as a child of itself or one of its descendants.");
  }
  // The old parent may hold the only reference, and removing the child there would destroy it.
  rt::Ref<DisplayObject> keep(child);
  if (child->parent_ == this) {
    setChildIndex(child, std::min(index, numChildren() - 1));
    return child;
  }
  if (child->parent_) child->parent_->removeChild(child);
  // A removal listener may have put the child somewhere again.
  if (child->parent_) child->parent_->detach(child);
  // Listeners may have removed children since the range check, so an index that was valid then can
  // lie past the end by now.
  index = std::min(index, numChildren());
  child->place_ = children_.insert(static_cast<size_t>(index), keep);
  child->parent_ = this;
  touch();

  Event added(events::added, true);
  child->dispatchEvent(added);
  // An "added" listener may have moved the child away. Anything it hung below the child got no
  // stage event yet and is collected here.
  if (stage_ && child->parent_ == this) {
    // Copied, as a listener may take this container off the stage and clear `stage_` during the
    // loop.
    Stage* stage = stage_;
    SubtreeList list;
    std::vector<rt::Ref<DisplayObject>>& subtree = list.items;
    collectSubtree(child, subtree);
    // The whole subtree is on the stage before the first event, so a listener sees its descendants
    // there too. A child that a listener adds is announced by its own addChildAt call, not by this
    // loop.
    for (auto& o : subtree) o->stage_ = stage;
    for (auto& o : subtree) {
      if (o->stage_ != stage) continue;
      Event e(events::addedToStage);
      o->dispatchEvent(e);
    }
  }
  return child;
}

rt::Ref<DisplayObject> DisplayObjectContainer::removeChild(DisplayObject* child) {
  int i = child ? indexOf(child) : -1;
  if (i < 0) throw rt::Error("The supplied DisplayObject must be a child of the caller.");
  return removeChildAt(i);
}

rt::Ref<DisplayObject> DisplayObjectContainer::removeChildAt(int index) {
  if (index < 0 || index >= numChildren()) outOfBounds();
  rt::Ref<DisplayObject> child = children_[static_cast<size_t>(index)];
  Event removed(events::removed, true);
  child->dispatchEvent(removed);
  if (child->stage_ && child->parent_ == this) {
    SubtreeList list;
    std::vector<rt::Ref<DisplayObject>>& subtree = list.items;
    collectSubtree(child.get(), subtree);
    for (auto& o : subtree) {
      if (!o->stage_) continue;
      Event e(events::removedFromStage);
      o->dispatchEvent(e);
    }
  }
  // Listeners may already have moved or removed the child.
  if (child->parent_ == this) detach(child.get());
  return child;
}

void DisplayObjectContainer::detach(DisplayObject* child) {
  if (!child || child->parent_ != this) return;
  rt::Ref<DisplayObject> keep = children_.erase(ChildList::fromLinks(child->place_));
  child->place_ = nullptr;
  child->parent_ = nullptr;
  if (child->stage_) {
    Stage* stage = child->stage_;
    SubtreeList list;
    std::vector<rt::Ref<DisplayObject>>& subtree = list.items;
    collectSubtree(child, subtree);
    for (auto& o : subtree) {
      o->stage_ = nullptr;
      stage->forget(*o);
    }
  }
  touch();
}

void DisplayObjectContainer::removeChildren(int begin, int end) {
  if (children_.empty()) return;
  end = std::min(end, numChildren() - 1);
  if (begin < 0 || begin > end) outOfBounds();
  // Goes from the top down so that a removal does not shift the indices still to come: with 5
  // children, removeChildren(1, 3) takes 3, 2, then 1. The test inside skips slots that are gone
  // because listeners removed more.
  for (int i = end; i >= begin; --i) {
    if (i < numChildren()) removeChildAt(i);
  }
}

DisplayObject* DisplayObjectContainer::getChildAt(int index) const {
  if (index < 0 || index >= numChildren()) outOfBounds();
  return children_[static_cast<size_t>(index)].get();
}

DisplayObject* DisplayObjectContainer::getChildByName(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

int DisplayObjectContainer::getChildIndex(const DisplayObject* child) const {
  int i = indexOf(child);
  if (i < 0) throw rt::Error("The supplied DisplayObject must be a child of the caller.");
  return i;
}

void DisplayObjectContainer::setChildIndex(DisplayObject* child, int index) { setChildIndexAt(getChildIndex(child), index); }

void DisplayObjectContainer::setChildIndexAt(int from, int index) {
  if (from < 0 || from >= numChildren() || index < 0 || index >= numChildren()) outOfBounds();
  if (from == index) return;
  children_.move(children_.handleAt(static_cast<size_t>(from)), static_cast<size_t>(index));
  touch();
}

void DisplayObjectContainer::swapChildren(DisplayObject* a, DisplayObject* b) {
  swapChildrenAt(getChildIndex(a), getChildIndex(b));
}

void DisplayObjectContainer::swapChildrenAt(int a, int b) {
  if (a < 0 || b < 0 || a >= numChildren() || b >= numChildren()) outOfBounds();
  ChildList::Handle ha = children_.handleAt(static_cast<size_t>(a));
  ChildList::Handle hb = children_.handleAt(static_cast<size_t>(b));
  children_.swapValues(ha, hb);
  // The nodes stay put and the references trade places, so each child's `place_` must follow;
  // otherwise indexOf would answer the other child's index.
  ha->value->place_ = ha;
  hb->value->place_ = hb;
  touch();
}

bool DisplayObjectContainer::contains(const DisplayObject* obj) const {
  for (const DisplayObject* o = obj; o; o = o->parent()) {
    if (o == this) return true;
  }
  return false;
}

}  // namespace orv::platform
