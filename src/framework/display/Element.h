#pragma once

#include <cassert>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "framework/Entity.h"
#include "platform/display/DisplayObjectContainer.h"
#include "platform/display/RankedList.h"
#include "platform/display/Rectangle.h"
#include "platform/display/Stage.h"
#include "runtime/Point.h"

namespace orv::display {

using platform::DisplayObject;
using platform::Rectangle;
using rt::Point;

namespace detail {
/// The first parameter's type of a function pointer or of a callable's call operator.
template <class F>
struct FirstParameter : FirstParameter<decltype(&F::operator())> {};
template <class R, class P, class... A>
struct FirstParameter<R (*)(P, A...)> {
  using type = P;
};
template <class C, class R, class P, class... A>
struct FirstParameter<R (C::*)(P, A...) const> {
  using type = P;
};
template <class C, class R, class P, class... A>
struct FirstParameter<R (C::*)(P, A...)> {
  using type = P;
};
}  // namespace detail

/// The base of every visual object: an entity that wraps one display object and exposes its
/// placement as keys, plus a collection of child elements.
///
/// Geometry. `pos` is where the pivot point sits in the parent's coordinates; the display object's
/// origin is `pos` less the pivot shift (the `pivot` point of the unscaled `dimensions`, scaled by
/// the display object and turned by `rotation`), rounded to whole pixels while `rounded`. `rotation`
/// is in degrees, kept within [0, 360] by its guard, which also makes tweens turn the short way.
/// `alignment` makes `pos` follow the parent's `dimensions`. `alpha` 0 hides the display object
/// without changing `visible`. `globalPos` is the pivot point in the root container's coordinates
/// (`Root::toRoot`); every `pos` write recomputes it for the whole subtree, parents first.
///
/// Children. The key `children` holds a `containers::Collection` (id key "name", owner key
/// "parent"); a child's display object is stacked by `zIndex` (null on top; ties in order of
/// arrival), each child's name is also a key of the element (an event; stored only when the element
/// is not strict) and dotted paths pass through children by name. Every change of children is
/// reported to the parent as "children", up to the root; every change of `parent` runs
/// `parentChain` in every descendant. Dropping an element drops its subtree.
///
/// Built from a description: the class defaults are merged under the parameters by `Dynamo::m`
/// (a subclass merges its own defaults in first); `display` (a display object, a new sprite by
/// default), `name` and `style` (a record of defaults, or the name of one in the context) are read
/// by the constructor. `x` and `y` are write-only keys that replace one coordinate of `pos`.
///
/// Ownership: `parent` is weak; every listener the element registers captures it weakly,
/// including the display object's stage listeners, which outlive it.
class Element : public Entity {
  ORV_CLASS(Element, Entity)

 public:
  Element();
  ~Element() override;

  void construct(const Value& params) override;
  /// Drops the element and its whole subtree, and takes it out of its parent.
  void drop() override;
  /// Lets a path of two or more segments pass through a child by its name.
  HookRef reachSegments(Segments segments, const ReachFn& fn, bool immediate) override;

  // ---- Operations, reachable by name

  /// Drops every child, or with a filter (an iterable of children and names) only those it holds.
  virtual void killChildren(const Value& filter);
  /// Writes a record's fields into the display object (x, y, rotation, scaleX, scaleY, alpha,
  /// visible, name, width, height, mouseEnabled), then measures the contents.
  virtual void displayProps(const Value& props);
  /// The guard of `rotation`: plain values are normalised to [0, 360] ("normalized"), `To` and
  /// `FromTo` tweens are turned the short way ("short").
  virtual Value rotationGuard(const Value& v);
  /// Handles a change notice of the children: attaches, names, restacks, reports to the parent.
  virtual void onChildren(const Value& notice);
  /// Recomputes the pivot shift and re-places the display object when it changed.
  virtual void onBoundsUpdated();
  /// Measures the display contents into `dimensions` when `autoBounds` is set.
  virtual void contentUpdated(const Value& ignored = {});
  /// Passes a change of ancestry down to every child.
  virtual void parentChain(const Value& ignored = {});
  virtual Value set_alignment(const Value& a);
  [[nodiscard]] virtual bool get_reallyVisible() const;
  virtual Value set_pivot(const Value& v);
  virtual Value set_rotation(const Value& v);
  virtual Value set_visible(const Value& v);
  virtual Value set_alpha(const Value& v);
  /// Places the display object so that the pivot lands on the point; `pos` keeps it.
  virtual Value set_pos(const Value& p);
  /// Places the pivot on a point of the root container's coordinates.
  virtual void forceGlobalPos(const Value& g);
  virtual void updateGlobalPos(const Value& ignored = {});
  virtual Value set_dimensions(const Value& v);
  /// The global bounds as a record {x, y, width, height}; see `globalBounds`.
  [[nodiscard]] virtual Value get_globalBounds() const;
  virtual Value set_bounds(const Value& r);
  /// The bounds as a record {x, y, width, height}; see `bounds`.
  [[nodiscard]] virtual Value get_bounds() const;

  /// A new guard for point keys that refuses a point equal to the last one it accepted ("freshOnly").
  static Value freshPointOnly();
  /// Makes `list` the container's whole content, in order.
  static void updateDisplayContents(platform::DisplayObjectContainer& container, const std::vector<DisplayObject*>& list);

  // ---- State for C++ callers

  [[nodiscard]] DisplayObject* display() const { return display_.get(); }
  [[nodiscard]] const rt::Ref<DisplayObject>& displayRef() const { return display_; }
  [[nodiscard]] Point pos() const { return pos_; }
  [[nodiscard]] Point dimensions() const { return dimensions_; }
  [[nodiscard]] Point globalPos() const { return globalPos_; }
  [[nodiscard]] Point pivotShift() const { return pivotShift_; }
  [[nodiscard]] double rotation() const { return rotation_; }
  [[nodiscard]] double alpha() const { return alpha_; }
  [[nodiscard]] bool visible() const { return visible_; }
  [[nodiscard]] const Value& pivot() const { return pivot_; }
  [[nodiscard]] const Value& alignment() const { return alignment_; }
  [[nodiscard]] const Value& zIndex() const { return zIndex_; }
  [[nodiscard]] const Value& name() const { return name_; }
  [[nodiscard]] Entity* parent() const { return parent_.get(); }
  [[nodiscard]] const Ref<containers::Collection>& children() const { return children_; }
  /// The child elements (and other children) from the bottom of the stack to the top.
  [[nodiscard]] std::vector<Value> stackingOrder() const;
  /// The element's area relative to its pivot point, in its own unscaled size.
  [[nodiscard]] Rectangle bounds() const;
  /// `bounds` with its two corners converted to stage coordinates.
  [[nodiscard]] Rectangle globalBounds() const;
  /// Places the display object for `p` (without the "pos" event); what a write of `pos` does.
  void place(Point p);

 protected:
  /// The element's default description, built for each element.
  Value defaults();
  /// The display object as a container; throws "Invalid cast" for one that cannot take children.
  platform::DisplayObjectContainer& container();
  /// A function value calling `f(self, value)` while this element lives; a call after it died does
  /// nothing. `self` is of the class `f` names as its first parameter (the caller's own class,
  /// which this element must be), so the callback needs no cast.
  template <class F>
  Value bound(F f) {
    using Self = std::remove_cvref_t<typename detail::FirstParameter<F>::type>;
    static_assert(std::is_base_of_v<Element, Self>, "bound: the first parameter must be an element class");
    assert(dynamic_cast<Self*>(this) != nullptr);
    return rt::whileAlive<Self>(static_cast<Self*>(this), std::move(f));
  }

  HookRef alignmentHook_;
  Point pivotShift_;
  Weak<platform::Stage> stage_;
  bool autoBounds_ = false;
  Value alignment_;
  Value pivot_;
  Point dimensions_;
  Point globalPos_;
  bool rounded_ = true;
  Value zIndex_;
  bool visible_ = true;
  // The display object starts opaque; so does the key.
  double alpha_ = 1;
  double rotation_ = 0;
  Point pos_;
  Value name_;
  Weak<Entity> parent_;
  Ref<containers::Collection> children_;
  rt::Ref<DisplayObject> display_;

 private:
  struct ChildSlot {
    Value item;
    uint64_t arrival;
    HookRef zIndexHook;
    HookRef parentHook;
    /// False for an arrival not yet put in its place: the last slots of the stack.
    bool placed = false;
  };
  using SlotList = platform::RankedList<ChildSlot>;

  void attach(const Value& child);
  void detach(const Value& child);
  void restack();
  /// Puts the arrivals in their places one by one, their displays too, when the display list
  /// mirrors the placed slots; false leaves the rest to a whole restack.
  bool placeArrivals(platform::DisplayObjectContainer& c);
  /// Moves one child to its place by its `zIndex`, the others being in order already.
  void restackOne(const Value& child);
  /// Whether the display list holds exactly the displays of the placed slots, in their order. One
  /// comparison while the list has not changed since it last did; otherwise a walk over it.
  bool mirrors(platform::DisplayObjectContainer& c);
  [[nodiscard]] Point computeShift() const;

  // The stack in `zIndex` order, then the arrivals: placing a child among many costs O(log n).
  SlotList zSorted_;
  /// Each child's slot, so that a leaving or moving child is found without a walk.
  std::unordered_map<const rt::Object*, SlotList::Handle> slots_;
  /// How many slots at the end of `zSorted_` are arrivals.
  size_t arrivals_ = 0;
  /// The display list's change count when it last mirrored the placed slots (see `mirrors`); the
  /// element's own moves and removals keep it current.
  uint64_t mirroredAt_ = kNeverMirrored;
  static constexpr uint64_t kNeverMirrored = ~uint64_t{0};
  Value updateGlobalPosFn_;
};

}  // namespace orv::display
