/*
 * Keeps an entity's place, look and children in step with one display object. Setters write the
 * display object and the element's own fields together, and a change of size, pivot or rotation
 * recomputes the shift between `pos` and the display object's origin. Notices from the children
 * collection lead through `onChildren` to `attach` and `detach`, then to a restack that orders the
 * display list by `zIndex`. The restacking methods share the sorted slots, the count of arrivals
 * not yet placed and the display list's change counter, which together let them skip or shorten
 * the work. `construct` must set the display object before it calls a setter.
 */
#include "framework/display/Element.h"

#include <algorithm>
#include <cmath>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/Maths.h"
#include "framework/Tween.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Root.h"
#include "framework/display/Spatial.h"
#include "framework/display/Vertical.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Sprite.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Reflect.h"

namespace orv::display {

using containers::Collection;
using containers::CUpdate;

namespace {

// One degree in radians, π/180. Rotation is kept in degrees, while `std::cos` and `std::sin` take
// radians.
constexpr double kElementRadians = 0.017453292519943295;

// An angle brought into [0, 360]; not-a-number and infinities give 0, so a bad write cannot
// poison the placement.
double elementAngle360(double a) { return std::isfinite(a) ? Maths::normalized360(a) : 0; }

// A difference of angles folded once into (−180, 180).
double foldAngle(double d) {
  // One fold is enough because callers pass differences of angles that lie within one turn. From
  // 10 to 350 the difference is 340, which becomes -20, the short way round.
  if (d >= 180) return d - 360;
  if (d <= -180) return d + 360;
  return d;
}

// The counter is shared by the whole process, not kept per element. Only the order of the numbers
// matters: it breaks ties between children with equal `zIndex`.
uint64_t nextChildArrival() {
  static uint64_t counter = 0;
  return ++counter;
}

// An element gives its display object directly, and another entity is asked for its `display` by
// name. The result is null for a child with nothing to show, so callers check it before touching a
// display list.
DisplayObject* displayOfChild(const Value& child) {
  if (auto* e = child.as<Element>()) return e->display();
  if (child.as<Entity>()) return Dynamo::get(child, ORV_SYM("display")).as<DisplayObject>();
  return child.as<DisplayObject>();
}

// A plain display object has no `zIndex` and gives null, which sorts after every other key and so
// puts it on top of the stack.
Value zIndexOfChild(const Value& child) {
  if (auto* e = child.as<Element>()) return e->zIndex();
  if (auto* e = child.as<Entity>()) return e->lookup(ORV_SYM("zIndex"));
  return {};
}

// A null result means the child has no name to announce under; `onChildren` then skips the
// announcement but still stacks the child.
Value nameOfChild(const Value& child) {
  if (auto* e = child.as<Element>()) return e->name();
  if (auto* e = child.as<Entity>()) return e->lookup(ORV_SYM("name"));
  return {};
}

// A point written to a point key: a point, or a record or map of some coordinates merged over the
// current point.
Point pointOverCurrent(const Value& v, Point current) {
  // With a current point of (3, 4), a record {x: 10} gives (10, 4). A value that is neither a
  // point nor a tree, and that cannot be read as a point, gives (0, 0), not the current point.
  if (v.isPoint()) return v.pointValue();
  if (v.isTree()) {
    Point p = current;
    if (const Value* x = v.dict()->find(ORV_SYM("x"))) p.x = x->floatValue();
    if (const Value* y = v.dict()->find(ORV_SYM("y"))) p.y = y->floatValue();
    return p;
  }
  return Spatial::toPoint(v).value_or(Point{});
}

// Whether an appended child is still the element's: a child entity whose `parent` names the
// element, neither of them dropped. Other display objects stay where they are put.
bool stillChildOf(Element& parent, const Value& child) {
  Entity* e = child.as<Entity>();
  if (!e) return child.as<DisplayObject>() != nullptr;
  return !parent.isDropped() && !e->isDropped() &&
         e->lookup(ORV_SYM("parent")).object() == static_cast<rt::Object*>(parent.nexus());
}

bool filterHolds(const Value& iterable, const Value& v) {
  // Null matches nothing, so a child without a name is not selected by a null among the filter's
  // items.
  if (v.isNull()) return false;
  bool found = false;
  rt::forEachItem(iterable, [&](const Value& item) { found = found || dynEquals(item, v); });
  return found;
}

// The display object properties a description may set by name.
void writeDisplayProperty(DisplayObject& d, Sym key, const Value& v) {
  const std::string& k = key.str();
  if (k == "x") d.setX(v.floatValue());
  else if (k == "y") d.setY(v.floatValue());
  else if (k == "rotation") d.setRotation(v.floatValue());
  else if (k == "scaleX") d.setScaleX(rt::Conv<double>::from(v));
  else if (k == "scaleY") d.setScaleY(rt::Conv<double>::from(v));
  else if (k == "alpha") d.setAlpha(rt::Conv<double>::from(v));
  else if (k == "visible") d.setVisible(toBool(v));
  else if (k == "name") d.setName(v.isNull() ? std::string() : toString(v));
  else if (k == "width") d.setWidth(rt::Conv<double>::from(v));
  else if (k == "height") d.setHeight(rt::Conv<double>::from(v));
  else if (k == "mouseEnabled") d.setMouseEnabled(toBool(v));
  // Like a merge into an object of a class, a name the display object does not have is skipped.
}

/// The guard made by `freshPointOnly`.
class FreshPointGuard final : public rt::Function {
 public:
  // Accepts a point only if it differs from the last one accepted. The writes (1, 1), (1, 1), (2,
  // 2), (1, 1) are answered valid, invalid, valid, valid. Null and values that cannot be read as a
  // point are refused and leave the memory as it was.
  Value invoke(rt::Args args) override {
    const Value& v = rt::arg(args, 0);
    std::optional<Point> p = v.isNull() ? std::nullopt : Spatial::toPoint(v);
    if (!p || (last_ && *last_ == *p)) return GResult::Invalid(Value("freshOnly"));
    last_ = p;
    return GResult::Valid();
  }

 private:
  // Empty until the first accepted point, so the first readable point passes, whatever the
  // entity's current position is.
  std::optional<Point> last_;
};

}  // namespace

ORV_DEFINE_CLASS(Element, "display.Element") {
  c.field("_alignmentHook", &Element::alignmentHook_)
      .field("_pivotShift", &Element::pivotShift_)
      .property("_zSortedChildren", [](Element& e) { return Value(rt::Array::make(e.stackingOrder())); })
      .field("stage", &Element::stage_)
      .field("autoBounds", &Element::autoBounds_)
      .property("alignment", [](Element& e) { return e.alignment_; }, &Element::set_alignment)
      .property("pivot", [](Element& e) { return e.pivot_; }, &Element::set_pivot)
      .property("dimensions", [](Element& e) { return Value(e.dimensions_); }, &Element::set_dimensions)
      .property("globalBounds", &Element::get_globalBounds)
      .property("bounds", &Element::get_bounds, &Element::set_bounds)
      .field("globalPos", &Element::globalPos_)
      .field("rounded", &Element::rounded_)
      .field("zIndex", &Element::zIndex_)
      .property("reallyVisible", &Element::get_reallyVisible)
      .property("visible", [](Element& e) { return e.visible_; }, &Element::set_visible)
      .property("alpha", [](Element& e) { return e.alpha_; }, &Element::set_alpha)
      .property("rotation", [](Element& e) { return e.rotation_; }, &Element::set_rotation)
      .property("pos", [](Element& e) { return Value(e.pos_); }, &Element::set_pos)
      .field("name", &Element::name_)
      .field("parent", &Element::parent_)
      .field("children", &Element::children_)
      .field("display", &Element::display_, rt::keepsObject)
      .method("killChildren", &Element::killChildren)
      .method("displayProps", &Element::displayProps)
      .method("rotationGuard", &Element::rotationGuard)
      .method("onChildren", &Element::onChildren)
      .method("onBoundsUpdated", &Element::onBoundsUpdated)
      .method("contentUpdated", &Element::contentUpdated)
      .method("parentChain", &Element::parentChain)
      .method("set_alignment", &Element::set_alignment)
      .method("get_reallyVisible", &Element::get_reallyVisible)
      .method("set_pivot", &Element::set_pivot)
      .method("set_rotation", &Element::set_rotation)
      .method("set_visible", &Element::set_visible)
      .method("set_alpha", &Element::set_alpha)
      .method("set_pos", &Element::set_pos)
      .method("forceGlobalPos", &Element::forceGlobalPos)
      .method("updateGlobalPos", &Element::updateGlobalPos)
      .method("set_dimensions", &Element::set_dimensions)
      .method("get_globalBounds", &Element::get_globalBounds)
      .method("set_bounds", &Element::set_bounds)
      .method("get_bounds", &Element::get_bounds);
  c.staticMethod("freshPointOnly", [] { return Element::freshPointOnly(); })
      .staticMethod("updateDisplayContents", [](Value container, Value list) {
        auto* target = Spatial::displayOf(container);
        if (!target || !target->asContainer()) throw rt::Error("Invalid cast");
        std::vector<DisplayObject*> items;
        // An item without a display object is passed on as null; the function called below refuses
        // the whole list for it before it changes the container.
        rt::forEachItem(list, [&](const Value& v) { items.push_back(Spatial::displayOf(v)); });
        Element::updateDisplayContents(*target->asContainer(), items);
      });
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Element>(rt::arg(a, 0))); });
}

Element::Element() = default;
Element::~Element() = default;

// ---- Construction

Value Element::defaults() {
  // `x` and `y` are turned into writes of `pos` that keep the other coordinate: at (3, 4), an `x`
  // of 10 writes (10, 4). Going through `call` instead of `set_pos` makes this an ordinary write
  // that listeners of `pos` can hear.
  Value onX = bound([](Element& e, const Value& v) { e.call(ORV_SYM("pos"), Value(Point{rt::Conv<double>::from(v), e.pos_.y})); });
  Value onY = bound([](Element& e, const Value& v) { e.call(ORV_SYM("pos"), Value(Point{e.pos_.x, rt::Conv<double>::from(v)})); });
  Value onChildrenFn = bound([](Element& e, const Value& u) { e.onChildren(u); });
  // Children are dropped first, then the parent's collection is told to remove this element. The
  // parent is held for the length of the call because its listeners may release it.
  Value onDropped = bound([](Element& e, const Value&) {
    e.killChildren(Value());
    if (Entity* p = e.parent_.get()) {
      Ref<Entity> keep(p);
      p->call(ORV_SYM("children"), CUpdate::Remove(rt::array({Value(&e)})));
    }
  });
  Weak<Element> weak(this);
  Value guard = rt::fn([weak](Value v) {
    Element* e = weak.get();
    return e ? e->rotationGuard(v) : GResult::Valid();
  });
  return rt::record({
      {"autoBounds", false},
      {"traitName", "Element"},
      {"wires", rt::record({{"parentChain", "parent"}})},
      {"guards", rt::record({{"rotation", guard}})},
      {"on", rt::record({{"x", onX},
                         {"y", onY},
                         {"children", rt::array({onChildrenFn})},
                         {"dropped", rt::array({onDropped})}})},
  });
}

void Element::construct(const Value& params) {
  // Listeners can run while the parameters are applied, and one of them may let go of the element;
  // this reference keeps it alive to the end.
  Ref<Element> self(this);
  rounded_ = true;
  zIndex_ = Value();
  alpha_ = 1;
  rotation_ = 0;
  visible_ = true;
  zSorted_.clear();
  slots_.clear();
  arrivals_ = 0;
  mirroredAt_ = kNeverMirrored;
  // The collection has to exist before `Entity::construct` applies the parameters. Its settings
  // name the keys used on the items: a child is found by `name` and its owner is kept in `parent`.
  children_ = Collection::make(rt::record(
      {{"owner", Value(this)}, {"category", "children"}, {"itemIdKey", "name"}, {"itemOwnerKey", "parent"}}));

  Value given = Dynamo::get(params, ORV_SYM("display"));
  // Without a given display object the element makes a sprite, which is a container and can
  // therefore take children.
  display_ = given.isNull() ? rt::Ref<DisplayObject>(rt::make<platform::Sprite>()) : rt::Ref<DisplayObject>(Spatial::displayOf(given));

  // These listeners live as long as the display object, which may outlive the element.
  Weak<Element> weak(this);
  // Entering and leaving the stage become writes of the element's `stage`, which in turn refresh
  // its global position through the listener registered further down.
  display_->on(platform::events::addedToStage, [weak](platform::Event&) {
    if (Element* e = weak.get()) {
      Ref<Element> keep(e);
      e->call(ORV_SYM("stage"), Value(e->display_->stage()));
    }
  });
  display_->on(platform::events::removedFromStage, [weak](platform::Event&) {
    if (Element* e = weak.get()) {
      Ref<Element> keep(e);
      e->call(ORV_SYM("stage"), Value());
    }
  });

  // The setters are called directly here, so no listener hears these starting values. `set_pos`
  // writes to the display object, which is why that one is set up first.
  pivotShift_ = Point{};
  set_dimensions(Value(Point{}));
  set_pos(Value(Point{}));

  Value style = Dynamo::get(params, ORV_SYM("style"));
  // A style given as a string is a name to look up in the context; any other value is merged as it
  // is.
  if (style.isString()) style = Context::lookup(style.sym());
  // Precedence rises from the defaults through the style to the parameters. If the style sets
  // `autoBounds` to true and the parameters leave it out, the default false is overridden.
  Value merged = Dynamo::m(Dynamo::m(defaults(), style), params);

  Value name = Dynamo::get(merged, ORV_SYM("name"));
  name_ = name.isNull() ? Value() : Value(toString(name));
  globalPos_ = Point{};

  // Both keys have been consumed above, so they are kept out of the general application of
  // parameters.
  static const Value constructorKeys = rt::array({"display", "name"});
  Entity::construct(Dynamo::exclude(merged, constructorKeys));

  // One function serves three sources: the element's own `pos`, its `stage` and the parent's
  // `globalPos`. The last makes a move travel down the tree, since a parent's new global position
  // refreshes those of its children.
  updateGlobalPosFn_ = bound([](Element& e, const Value&) { e.updateGlobalPos(); });
  on(ORV_SYM("pos"), updateGlobalPosFn_);
  on(ORV_SYM("stage"), updateGlobalPosFn_);
  lookFor(ORV_SYM("parent.globalPos"), updateGlobalPosFn_);

  // Measures the content now that the parameters are in place; this does nothing unless they
  // turned `autoBounds` on.
  contentUpdated();
}

// ---- Placement

Point Element::computeShift() const {
  // Gives the vector from the display object's origin to the pivot, in the parent's coordinates. A
  // pivot at (50, 25) in an element turned by 90 degrees gives (-25, 50). Without a pivot the
  // shift is zero and `pos` is the display object's origin.
  if (pivot_.isNull()) return {};
  Point a = Spatial::align(pivot_, Rectangle{0, 0, dimensions_.x * display_->scaleX(), dimensions_.y * display_->scaleY()});
  double r = rotation_ * kElementRadians;
  double c = std::cos(r), s = std::sin(r);
  return {c * a.x - s * a.y, s * a.x + c * a.y};
}

// Puts the pivot, not the display object's origin, at `p`. Only the display object's coordinates
// are rounded; `pos_` keeps the exact value, so small steps add up. With no shift, (10.4, 7.5) is
// shown at (10, 8) while `pos_` stays (10.4, 7.5).
void Element::place(Point p) {
  Point d = p - pivotShift_;
  if (rounded_) {
    d.x = std::floor(d.x + 0.5);
    d.y = std::floor(d.y + 0.5);
  }
  display_->setX(d.x);
  display_->setY(d.y);
  pos_ = p;
}

Value Element::set_pos(const Value& p) {
  place(pointOverCurrent(p, pos_));
  return p;
}

// Holds the pivot still when size, rotation or pivot changes: `pos_` stays and the display object
// moves by the change in shift. An equal shift ends the call early, without touching the display
// object.
void Element::onBoundsUpdated() {
  Point s = computeShift();
  if (s == pivotShift_) return;
  pivotShift_ = s;
  place(pos_);
}

Value Element::set_pivot(const Value& v) {
  // Checked before anything is stored, so a bad value leaves the old pivot in force. Null is
  // allowed and means no pivot.
  if (!v.isNull() && !Alignment::is(v)) throw rt::Error("Invalid alignment: " + toString(v));
  pivot_ = v;
  onBoundsUpdated();
  return v;
}

Value Element::set_rotation(const Value& v) {
  double r = rt::Conv<double>::from(v);
  display_->setRotation(r);
  // Must be stored before the next call, because `computeShift` reads the rotation from this
  // field.
  rotation_ = r;
  onBoundsUpdated();
  return v;
}

Value Element::set_dimensions(const Value& v) {
  // Null resets the size to zero, while a partial record changes one side: {x: 200} over (100, 50)
  // gives (200, 50).
  dimensions_ = v.isNull() ? Point{} : pointOverCurrent(v, dimensions_);
  onBoundsUpdated();
  return v;
}

// Answers writes to `rotation`, both plain values and tweens. A plain value is brought into one
// turn, so 370 becomes 10. A tween gets a target that makes it take the short way round, even if
// that target lies outside one turn.
Value Element::rotationGuard(const Value& v) {
  if (Tween::is(v)) {
    auto* e = v.enumValue();
    switch (Tween::caseOf(v)) {
      case Tween::Case::To: {
        const Value& t = e->arg(0);
        // A target computed when the tween starts cannot be folded here; the values it writes are.
        if (!t.isNumber()) return GResult::Valid();
        // From a rotation of 350 to a target of 10 the difference is -340, folded to 20, so the
        // tween runs to 370 instead of turning back through 340 degrees.
        double target = rotation_ + foldAngle(elementAngle360(t.floatValue()) - rotation_);
        return GResult::Constrained(Tween::To(Value(target), Tween::params(v)), Value("short"));
      }
      case Tween::Case::FromTo: {
        const Value &f = e->arg(0), &t = e->arg(1);
        if (!f.isNumber() || !t.isNumber()) return GResult::Valid();
        // Here the turn starts at the tween's own start value, not at the current rotation: from
        // -10 to 10 becomes 350 to 370.
        double from = elementAngle360(f.floatValue());
        double to = from + foldAngle(elementAngle360(t.floatValue()) - from);
        return GResult::Constrained(Tween::FromTo(Value(from), Value(to), Tween::params(v)), Value("short"));
      }
      default:
        return GResult::Valid();
    }
  }
  double m = elementAngle360(rt::numericValue(v));
  // A number already in range passes unchanged. Anything else is replaced, including a value that
  // is not a number but can be read as one.
  if (v.isNumber() && m == v.floatValue()) return GResult::Valid();
  return GResult::Constrained(Value(m), Value("normalized"));
}

// ---- Visibility and alpha

Value Element::set_visible(const Value& v) {
  bool b = toBool(v);
  // The display object is shown only if the element is meant to be visible and its alpha is above
  // zero. `visible_` records the wish alone, so raising alpha from 0 later brings a visible
  // element back.
  display_->setVisible(alpha_ > 0 && b);
  visible_ = b;
  return v;
}

Value Element::set_alpha(const Value& v) {
  double a = rt::Conv<double>::from(v);
  display_->setAlpha(a);
  // An alpha of 0 also hides the display object, which makes `get_reallyVisible` answer false.
  // Raising it again does not show an element whose `visible_` is false.
  display_->setVisible(a > 0 && visible_);
  alpha_ = a;
  return v;
}

// Asks the display objects, not the elements, so ancestors that belong to no element count too.
// The walk ends at the topmost display object, whether or not that is the stage.
bool Element::get_reallyVisible() const {
  if (!display_->visible()) return false;
  for (const DisplayObject* p = display_->parent(); p; p = p->parent())
    if (!p->visible()) return false;
  return true;
}

// ---- Bounds and contents

Rectangle Element::bounds() const {
  // The rectangle is relative to the pivot. At scale 1 and without rotation, a size of (100, 50)
  // with a shift of (50, 25) gives left -50 and top -25.
  return {-display_->scaleX() * pivotShift_.x, -display_->scaleY() * pivotShift_.y, dimensions_.x, dimensions_.y};
}

Rectangle Element::globalBounds() const {
  Rectangle r = bounds();
  // Moves the rectangle from the pivot back to the display object's origin before it is mapped to
  // global coordinates. At scale 1, left -50 with a shift of 50 becomes 0.
  r.offset(pivotShift_.x, pivotShift_.y);
  return Spatial::globalRect(display_.get(), r);
}

Value Element::get_bounds() const { return Spatial::rectValue(bounds()); }

Value Element::get_globalBounds() const { return Spatial::rectValue(globalBounds()); }

// Splits the rectangle into a size and a pivot: {-20, -10, 100, 50} gives dimensions (100, 50) and
// a pivot 20 from the left and 10 from the top. A value that is not a rectangle counts as an empty
// one.
Value Element::set_bounds(const Value& r) {
  Rectangle rect = Spatial::toRect(r).value_or(Rectangle{});
  Ref<Element> self(this);
  // Automatic measuring goes off first; otherwise the next `contentUpdated` would replace the size
  // given here.
  if (autoBounds_) call(ORV_SYM("autoBounds"), false);
  apply(rt::record({{"dimensions", Value(Point{rect.width, rect.height})},
                    {"pivot", Alignment::B(Horizontal::A(-rect.left()), Vertical::A(-rect.top()))}}));
  return r;
}

void Element::contentUpdated(const Value&) {
  if (!autoBounds_ || !display_) return;
  Point size;
  // A bitmap's size comes from its pixel data, which rotation does not affect. Without data the
  // size stays (0, 0).
  if (auto* bitmap = dynamic_cast<platform::Bitmap*>(display_.get())) {
    if (auto* data = bitmap->bitmapData()) size = {double(data->width()), double(data->height())};
  } else {
    // Measured unrotated: `dimensions` is the size before rotation.
    display_->setRotation(0);
    const DisplayObject* target = display_->parent() ? static_cast<const DisplayObject*>(display_->parent()) : display_.get();
    Rectangle r = display_->getRect(target);
    display_->setRotation(rotation_);
    size = {r.width, r.height};
  }
  // Written through `call`, so listeners hear the new size; aligned children, for example, follow
  // their parent's `dimensions`.
  call(ORV_SYM("dimensions"), Value(size));
}

// Writes straight to the display object without passing through the element's setters, then asks
// for a new measurement, as these properties can change its size.
void Element::displayProps(const Value& props) {
  Ref<Element> self(this);
  Dynamo::iterate(props, [&](Sym k, const Value& v) { writeDisplayProperty(*display_, k, v); });
  call(ORV_SYM("contentUpdated"), Value());
}

// ---- Alignment and global position

Value Element::set_alignment(const Value& a) {
  if (!a.isNull() && !Alignment::is(a)) throw rt::Error("Invalid alignment: " + toString(a));
  alignment_ = a;
  // The old listener is taken out of the field before it is dropped, so the element holds no
  // dropped hook in the meantime. A null alignment stops here and leaves `pos` where it was.
  if (HookRef old = std::move(alignmentHook_)) old->drop();
  if (!a.isNull()) {
    // The listener reads `alignment_` when it runs and writes the result to `pos`. It is therefore
    // the pivot that lands on the aligned point of the parent's area.
    alignmentHook_ = lookFor(ORV_SYM("parent.dimensions"), bound([](Element& e, const Value& d) {
                               Point size = Spatial::toPoint(d).value_or(Point{});
                               Point p = Spatial::align(e.alignment_, Rectangle{0, 0, size.x, size.y}, e.pos_);
                               e.call(ORV_SYM("pos"), Value(p));
                             }));
  }
  return a;
}

void Element::updateGlobalPos(const Value&) {
  // Stays (0, 0) while the display object has no parent. Otherwise `pos_`, which is in the
  // parent's coordinates, is mapped from there, so the result is the pivot's place before any
  // rounding.
  Point g;
  if (display_) {
    if (const DisplayObject* p = display_->parent()) g = Root::toRoot(p->localToGlobal(pos_));
  }
  // A moving subtree updates every element below it each frame (a bobbing badge and its stars):
  // one that nobody hears or checks just stores its place.
  const Value written(g);
  if (writesQuietly(ORV_SYM("globalPos"), written)) {
    globalPos_ = g;
    return;
  }
  call(ORV_SYM("globalPos"), written);
}

// The inverse of `updateGlobalPos`: root to global coordinates, then into the display parent's
// own, then a normal write of `pos`. Without a display parent there is no frame to convert into
// and the call does nothing.
void Element::forceGlobalPos(const Value& g) {
  if (!display_ || !display_->parent()) return;
  Point local = display_->parent()->globalToLocal(Root::toGlobal(Spatial::toPoint(g).value_or(Point{})));
  call(ORV_SYM("pos"), Value(local));
}

// Each call makes a guard with a memory of its own, so entities given separate guards do not
// affect each other's answers.
Value Element::freshPointOnly() { return Value(rt::make<FreshPointGuard>()); }

// ---- Children

platform::DisplayObjectContainer& Element::container() {
  // For callers that cannot go on without a container. Code that can do without one asks
  // `asContainer` itself and checks for null.
  auto* c = display_->asContainer();
  if (!c) throw rt::Error("Invalid cast");
  return *c;
}

// Returns a copy, back to front, so a caller may change the children while walking it.
std::vector<Value> Element::stackingOrder() const {
  std::vector<Value> out;
  out.reserve(zSorted_.size());
  for (const ChildSlot& s : zSorted_) out.push_back(s.item);
  return out;
}

void Element::onChildren(const Value& notice) {
  if (isDropped()) return;
  Ref<Element> self(this);
  if (CUpdate::is(notice) && notice.enumValue()->index() == int(CUpdate::Case::AppendRemove)) {
    const Value& appended = notice.enumValue()->arg(0);
    const Value& removed = notice.enumValue()->arg(1);
    // Tested before the first child is attached, so a display object that cannot hold children
    // leaves the stack unchanged. An empty list of appended children is accepted even then.
    if (!appended.isNull() && !display_->asContainer()) {
      bool any = false;
      rt::forEachItem(appended, [&](const Value&) { any = true; });
      if (any) throw rt::Error("Invalid cast");
    }
    std::vector<std::pair<Sym, Value>> names;
    // Keeps one value per name, the last one entered, in the order in which names first appeared.
    // If "a" is replaced, the removal enters null and the arrival then overwrites it, so listeners
    // of "a" get a single call with the new child.
    auto enter = [&](const Value& child, const Value& value) {
      Value n = nameOfChild(child);
      if (n.isNull()) return;
      Sym key = n.isString() ? n.sym() : Sym(toString(n));
      for (auto& [k, v] : names) {
        if (k == key) {
          v = value;
          return;
        }
      }
      names.emplace_back(key, value);
    };
    std::vector<Value> arrived;
    if (!appended.isNull()) {
      rt::forEachItem(appended, [&](const Value& c) {
        if (c.isNull()) return;
        attach(c);
        // Listeners of its arrival may have taken it away again; it is not announced then.
        if (stillChildOf(*this, c)) arrived.push_back(c);
      });
    }
    // Removed names go first, so a child replaced by another of the same name ends up announced.
    if (!removed.isNull()) {
      rt::forEachItem(removed, [&](const Value& c) {
        if (c.isNull()) return;
        // Entities leave through their "parent" event; other display objects leave here.
        if (!c.as<Entity>()) detach(c);
        enter(c, Value());
      });
    }
    for (const Value& c : arrived) enter(c, c);
    // Names are announced only once the whole notice has been applied, so a listener finds the
    // arrivals attached and the removed children gone from the stack.
    for (const auto& [k, v] : names) call(k, v);
  }
  // A null notice is a child's report that its own children changed: this stack is as it was,
  // unless its display list no longer holds exactly the children.
  auto* c = display_->asContainer();
  if (!notice.isNull() || !c || c->numChildren() != static_cast<int>(zSorted_.size())) restack();
  // Passes a null notice up, and the parent does the same in turn, so a change deep in the tree
  // reaches each ancestor.
  if (Entity* p = parent_.get()) {
    Ref<Entity> keep(p);
    p->call(ORV_SYM("children"), Value());
  }
}

void Element::attach(const Value& child) {
  // Slots are keyed by object identity, so a child reported twice is neither stacked nor listened
  // to twice.
  if (slots_.contains(child.object())) return;  // already stacked here
  Entity* e = child.as<Entity>();
  if (!e) {
    // A plain display object has no `zIndex` or `parent` events to follow, so its slot has no
    // hooks. A child that is neither an entity nor a display object is ignored.
    if (child.as<DisplayObject>()) {
      slots_.emplace(child.object(), zSorted_.pushBack(ChildSlot{child, nextChildArrival(), nullptr, nullptr}));
      // Slots not yet placed form the tail of `zSorted_`, and this counts them. The restacking
      // methods find the first arrival from that count, so it must change together with the list.
      ++arrivals_;
    }
    return;
  }
  Ref<Entity> keep(e);
  // A child that left again while its "parent" was being written (moved on, removed or dropped by
  // a listener) belongs elsewhere by now; attaching it would put it back on this display list.
  if (!stillChildOf(*this, child)) return;
  // The child holds these listeners and the slot holds the child, so strong captures would tie
  // element and child together in a cycle.
  Weak<Element> weakSelf(this);
  Weak<Entity> weakChild(e);
  // A moving child changes its own place only: the rest of the stack is already in order.
  HookRef zHook = remember(e->on(ORV_SYM("zIndex"), Value(rt::fn([weakSelf, weakChild](Value) {
                                   Element* self = weakSelf.get();
                                   Entity* c = weakChild.get();
                                   if (!self || !c) return;
                                   Ref<Element> hold(self);
                                   self->restackOne(Value(c));
                                 }))));
  // Fires when the child gets another parent or none, and takes it off this stack. A write that
  // names this element again is ignored.
  HookRef parentHook = remember(e->on(ORV_SYM("parent"), Value(rt::fn([weakSelf, weakChild](Value p) {
                                        Element* self = weakSelf.get();
                                        if (!self || p.object() == static_cast<rt::Object*>(self->nexus())) return;
                                        Ref<Element> hold(self);
                                        if (Entity* c = weakChild.get()) self->detach(Value(c));
                                      }))));
  slots_.emplace(child.object(), zSorted_.pushBack(ChildSlot{child, nextChildArrival(), zHook, parentHook}));
  ++arrivals_;
  // A child without a `zIndex` gets its position in the list: the third child gets 2. The slot
  // must exist before this write, since the listener above looks it up to restack.
  if (e->lookup(ORV_SYM("zIndex")).isNull()) e->call(ORV_SYM("zIndex"), Value(int(zSorted_.size()) - 1));
}

void Element::detach(const Value& child) {
  auto found = slots_.find(child.object());
  if (found == slots_.end()) return;
  SlotList::Handle h = found->second;
  slots_.erase(found);
  // Only a slot not yet placed is part of the count; lowering it for a placed one would shift
  // where the tail is thought to begin.
  if (!h->value.placed) --arrivals_;
  ChildSlot slot = zSorted_.erase(h);
  if (slot.zIndexHook) slot.zIndexHook->drop();
  if (slot.parentHook) slot.parentHook->drop();
  DisplayObject* d = displayOfChild(child);
  auto* c = display_->asContainer();
  // A child that has moved to another element may already be on that one's display list, and it
  // must not be taken off there.
  if (!d || !c || d->parent() != c) return;
  // Has to be read before the removal, which itself advances the change counter.
  const bool wasMirrored = slot.placed && c->childChanges() == mirroredAt_;
  const uint64_t before = c->childChanges();
  c->removeChild(d);
  // Taking one display out of a mirroring list leaves it mirroring the slots that remain, unless
  // listeners of the removal changed the list too.
  if (wasMirrored && c->childChanges() == before + 1 && d->parent() != c) mirroredAt_ = c->childChanges();
}

namespace {

// The stacking order is total: numbers by value, then not-a-number, then other keys by their
// text, then null; equal keys by order of arrival. std::sort needs a consistent comparison.
struct StackKey {
  // 0 for a number, 1 for not-a-number, 2 for text and 3 for null. `number` counts only in rank 0
  // and `text` only in rank 2. Text compares by character, so "10" comes before "9".
  int rank;
  double number;
  std::string text;
  uint64_t arrival;

  static StackKey of(const Value& item, uint64_t arrival) {
    Value z = zIndexOfChild(item);
    StackKey k{3, 0, {}, arrival};
    if (z.isNumber()) {
      double n = z.floatValue();
      k.rank = std::isnan(n) ? 1 : 0;
      k.number = std::isnan(n) ? 0 : n;
    } else if (!z.isNull()) {
      k.rank = 2;
      k.text = toString(z);
    }
    return k;
  }
  template <class Slot>
  static StackKey of(const Slot& s) {
    return of(s.item, s.arrival);
  }

  bool operator<(const StackKey& b) const {
    if (rank != b.rank) return rank < b.rank;
    if (rank == 0 && number != b.number) return number < b.number;
    if (rank == 2) {
      int c = text.compare(b.text);
      if (c != 0) return c < 0;
    }
    // Arrival numbers differ from slot to slot, so no two slots tie and the order is the same
    // after every sort.
    return arrival < b.arrival;
  }
};

}  // namespace

// Tells whether the display list holds exactly the displays of the placed slots, in order. An
// unchanged counter answers at once; otherwise the two lists are compared, and a match is
// remembered for next time.
bool Element::mirrors(platform::DisplayObjectContainer& c) {
  if (c.childChanges() == mirroredAt_) return true;
  const auto& list = c.children();
  auto shown = list.begin();
  for (const ChildSlot& s : zSorted_) {
    // Arrivals are at the tail, so the first slot not yet placed ends the comparison.
    if (!s.placed) break;
    DisplayObject* d = displayOfChild(s.item);
    // A child with nothing to show takes no place in the display list.
    if (!d) continue;
    if (shown == list.end() || shown->get() != d) return false;
    ++shown;
  }
  if (shown != list.end()) return false;
  mirroredAt_ = c.childChanges();
  return true;
}

// Mends the stack after one child's `zIndex` has changed, by moving that child alone. It relies on
// the other slots still being in order.
void Element::restackOne(const Value& child) {
  auto found = slots_.find(child.object());
  if (found == slots_.end()) return;
  SlotList::Handle h = found->second;
  auto* c = display_->asContainer();
  // One move mends only a display list that holds exactly the placed children in their order;
  // anything else (arrivals, a display object added behind the element's back) takes the whole
  // restack.
  if (!c || arrivals_ > 0 || c->numChildren() != static_cast<int>(zSorted_.size()) || !mirrors(*c)) {
    restack();
    return;
  }
  const size_t i = SlotList::indexOf(h);
  const StackKey mine = StackKey::of(h->value);
  // Comparing with the two neighbours is enough, as the rest is sorted. A change that leaves the
  // child between them needs no move.
  const bool inOrder = (i == 0 || StackKey::of(zSorted_[i - 1]) < mine) &&
                       (i + 1 == zSorted_.size() || mine < StackKey::of(zSorted_[i + 1]));
  if (inOrder) return;
  // The others are in order, so a search down the tree finds the child's new place.
  zSorted_.take(h);
  // The index is counted without the child. For A0, B1, C2 with A changed to 5, the list is
  // searched as B, C and gives 2; A goes back in as B, C, A and its display moves from 0 to 2.
  const size_t to = zSorted_.partitionPoint([&](const ChildSlot& s) { return !(mine < StackKey::of(s)); });
  zSorted_.put(h, to);
  // Every slot's display sits at the slot's index, so the display moves the same way.
  c->setChildIndexAt(static_cast<int>(i), static_cast<int>(to));
  mirroredAt_ = c->childChanges();
}

// Inserts the arrivals one at a time into a stack and display list that are already in order.
// False means that the caller must do the full restack, which is also right after some arrivals
// have gone in, because it sorts all slots afresh.
bool Element::placeArrivals(platform::DisplayObjectContainer& c) {
  // If every slot is an arrival there is no ordered part to insert into, and one sort serves
  // better.
  if (arrivals_ == 0 || arrivals_ == zSorted_.size()) return false;
  if (c.numChildren() != static_cast<int>(zSorted_.size() - arrivals_) || !mirrors(c)) return false;
  while (arrivals_ > 0) {
    // The first arrival stands right after the placed slots: with five slots and two arrivals it
    // is at index 3.
    SlotList::Handle h = zSorted_.handleAt(zSorted_.size() - arrivals_);
    Ref<DisplayObject> d(displayOfChild(h->value.item));
    if (!d || d->parent() == &c) return false;
    const StackKey mine = StackKey::of(h->value);
    zSorted_.take(h);
    const size_t to =
        zSorted_.partitionPoint([&](const ChildSlot& s) { return s.placed && !(mine < StackKey::of(s)); });
    zSorted_.put(h, to);
    // The slot and the count are brought up to date before the display is added, so listeners of
    // that change find them consistent.
    h->value.placed = true;
    --arrivals_;
    const uint64_t before = c.childChanges();
    c.addChildAt(d.get(), static_cast<int>(to));
    // Listeners of the display list may have changed it: the whole restack sets it right.
    if (c.childChanges() != before + 1 || d->parent() != &c) return false;
    mirroredAt_ = c.childChanges();
  }
  return true;
}

void Element::restack() {
  if (zSorted_.empty()) return;
  auto* c = display_->asContainer();
  // Arrivals go in one by one among the others, which are in order (every restack and move
  // leaves them so); with nothing arrived and the display list still mirroring the stack there is
  // nothing to sort or move.
  if (c && (arrivals_ > 0 ? placeArrivals(*c) : mirrors(*c))) return;

  // The keys are taken once for each slot before sorting, so a comparison does not look up
  // `zIndex` again.
  std::vector<std::pair<StackKey, SlotList::Handle>> keys;
  keys.reserve(zSorted_.size());
  for (auto it = zSorted_.begin(); it != zSorted_.end(); ++it) keys.emplace_back(StackKey::of(*it), it.handle());
  std::sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<SlotList::Handle> order;
  order.reserve(keys.size());
  for (const auto& k : keys) {
    k.second->value.placed = true;
    order.push_back(k.second);
  }
  // The stack is in its final order before the display list is touched, so listeners called from
  // there see the new order.
  zSorted_.reorder(order);
  arrivals_ = 0;

  if (!c) return;
  // Strong references, collected beforehand: adding a display can run listeners that drop children
  // or change the stack during the loop.
  std::vector<rt::Ref<DisplayObject>> displays;
  displays.reserve(zSorted_.size());
  for (const ChildSlot& s : zSorted_)
    if (DisplayObject* d = displayOfChild(s.item)) displays.emplace_back(d);
  int index = 0;
  for (const auto& d : displays) {
    // A display already at its index is left alone, so no needless change is made. Objects that
    // are not children end up behind the sorted ones in the list: X, A, B with the order A, B
    // becomes A, X, B and then A, B, X.
    if (index < c->numChildren() && c->getChildAt(index) == d.get()) {
      ++index;
      continue;
    }
    // Listeners of the display list may have rearranged it meanwhile.
    c->addChildAt(d.get(), std::min(index, c->numChildren()));
    ++index;
  }
}

void Element::parentChain(const Value&) {
  if (!children_) return;
  Ref<Element> self(this);
  // The items are copied first, because a call on one child may change the collection.
  std::vector<Value> items;
  children_->forEachItem([&](const Value& v) { items.push_back(v); });
  for (const Value& item : items) containers::memberCall(item, ORV_SYM("parentChain"), Value());
}

// Drops the children that the filter holds, either as the child itself or by name; a null filter
// selects all of them. Plain display objects are not entities and stay.
void Element::killChildren(const Value& filter) {
  if (!children_) return;
  Ref<Element> self(this);
  std::vector<Value> items;
  children_->forEachItem([&](const Value& v) { items.push_back(v); });
  for (const Value& item : items) {
    Entity* e = item.as<Entity>();
    if (!e) continue;
    if (!filter.isNull() && !filterHolds(filter, item) && !filterHolds(filter, e->lookup(ORV_SYM("name")))) continue;
    // Dropping a child takes it out of the collections that hold it, so it is kept alive until its
    // `drop` has returned.
    Ref<Entity> keep(e);
    e->drop();
  }
}

void Element::drop() {
  if (isDropped()) return;
  Ref<Element> self(this);
  // Comes first, while the children are still there for listeners of the drop, such as the default
  // one that calls `killChildren`. The collection and the slots are cleared only afterwards.
  Entity::drop();
  if (Ref<Collection> c = children_) c->drop(true);
  zSorted_.clear();
  slots_.clear();
  arrivals_ = 0;
  mirroredAt_ = kNeverMirrored;
  alignmentHook_ = nullptr;
}

// Lets a path run through a child by its name, as in `badge.pos`. An unknown name, or a child that
// is not an entity, gives an empty reference.
HookRef Element::reachSegments(Segments segments, const ReachFn& fn, bool immediate) {
  return reachThroughChild(segments, fn, immediate, [this](Sym name) {
    return children_ ? Ref<Entity>(children_->lookup(name).as<Entity>()) : Ref<Entity>();
  });
}

void Element::updateDisplayContents(platform::DisplayObjectContainer& c, const std::vector<DisplayObject*>& list) {
  // Checked first, so a bad list leaves the container as it was.
  for (size_t i = 0; i < list.size(); ++i)
    if (!list[i]) throw rt::Error("updateDisplayContents: item " + std::to_string(i) + " is not a display object");
  // After each step the container's first positions match the list so far. For A, B, C and the
  // list C, A, the first step gives C, A, B, the second changes nothing, and the loop at the end
  // removes B.
  for (size_t i = 0; i < list.size(); ++i) {
    DisplayObject* d = list[i];
    int index = static_cast<int>(i);
    if (index < c.numChildren()) {
      if (d->parent() == &c) {
        c.setChildIndex(d, index);
      } else {
        c.addChildAt(d, index);
      }
    } else {
      c.addChild(d);
    }
  }
  while (static_cast<size_t>(c.numChildren()) > list.size()) c.removeChildAt(c.numChildren() - 1);
}

}  // namespace orv::display
