/*
 * Places visible children one behind another and derives the row's size from where the last one
 * ends. `construct` prepares one shared layout listener, and `onChildren` attaches it to arriving
 * child entities, so that their later changes lead to `updateLayout`. A pass reads each child's
 * position, extent and pivot shift, writes the new position, and finally writes the row's own
 * `dimensions`.
 */
#include "framework/display/Row.h"

#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Spatial.h"
#include "framework/display/Vertical.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::display {

using containers::CUpdate;

ORV_DEFINE_CLASS(Row, "display.Row") {
  c.field("_updating", &Row::updating_)
      .field("gap", &Row::gap_)
      .field("secondary", &Row::secondary_)
      .field("_vertical", &Row::vertical_)
      .method("onChildren", &Row::onChildren)
      .method("updateLayout", &Row::updateLayout);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Row>(rt::arg(a, 0))); });
}

void Row::construct(const Value& params) {
  Ref<Row> self(this);
  Value vertical = Dynamo::get(params, ORV_SYM("vertical"));
  Value secondary = Dynamo::get(params, ORV_SYM("secondary"));
  vertical_ = !vertical.isNull() && toBool(vertical);
  secondary_ = !secondary.isNull() && toBool(secondary);
  // Must exist before `Element::construct` runs, because the defaults handed over there already
  // hold it as the listener for `gap` and `secondary`.
  relayout_ = bound([](Row& e, const Value&) { e.updateLayout(); });
  const Value& layout = relayout_;
  Value defaults = rt::record({
      {"pivot", Alignment::B(Horizontal::Left(), Vertical::Top())},
      {"traitName", "Layout"},
      {"on", rt::record({{"gap", layout}, {"secondary", layout}})},
  });
  static const Value ownKeys = rt::array({"vertical", "secondary"});
  Element::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys)));
}

void Row::onChildren(const Value& notice) {
  Ref<Row> self(this);
  Element::onChildren(notice);
  if (CUpdate::is(notice) && notice.enumValue()->index() == int(CUpdate::Case::AppendRemove)) {
    const Value& appended = notice.enumValue()->arg(0);
    if (!appended.isNull()) {
      // An item that is not an entity gets no listeners, so a plain display object that changes
      // its size is measured again when something else starts a pass.
      rt::forEachItem(appended, [&](const Value& c) {
        Entity* child = c.as<Entity>();
        // Only a child that is still this row's: one that left during its own arrival is not followed.
        if (!child || isDropped() || child->isDropped() ||
            child->lookup(ORV_SYM("parent")).object() != static_cast<rt::Object*>(nexus()))
          return;
        Ref<Entity> keep(child);
        const Value& layout = relayout_;
        // The third listener lets go of all three once the child belongs elsewhere.
        struct Held : rt::Object {
          Weak<closures::IHook> hooks[3];
        };
        // The parent listener owns `held`, while `held` refers to the hooks weakly. Strong
        // references here would form a cycle that keeps the hooks and the listener alive.
        auto held = rt::make<Held>();
        Weak<Row> weak(this);
        held->hooks[0] = remember(child->on(ORV_SYM("dimensions"), layout)).get();
        held->hooks[1] = remember(child->on(ORV_SYM("visible"), layout)).get();
        held->hooks[2] = remember(child->on(ORV_SYM("parent"), Value(rt::fn([weak, held](Value p) {
                                                Row* row = weak.get();
                                                // A notice that names this row's own nexus again
                                                // changes nothing. A row that is already gone falls
                                                // through to the drops, just like a new parent.
                                                if (row && p.object() == static_cast<rt::Object*>(row->nexus())) return;
                                                for (auto& h : held->hooks)
                                                  if (auto* hook = h.get()) hook->drop();
                                              }))))
                              .get();
      });
    }
  }
  updateLayout();
}

void Row::updateLayout(const Value&) {
  // A skipped pass is not queued: a change made by a listener while positions are being written is
  // laid out when something next asks for a pass.
  if (updating_) return;
  Ref<Row> self(this);
  // Clears the flag on the way out even when a call below throws; otherwise the row would never
  // lay out again.
  struct Pass {
    bool& flag;
    explicit Pass(bool& f) : flag(f) { flag = true; }
    ~Pass() { flag = false; }
  } pass(updating_);

  auto along = [this](Point p) { return vertical_ ? p.y : p.x; };
  auto across = [this](Point p) { return vertical_ ? p.x : p.y; };
  // Starts from the current size, so without `secondary` the extent across the row keeps its old
  // value.
  Point size = dimensions_;
  double cursor = 0, largest = 0;
  int counted = 0;
  // The pass cannot run twice at once, so the list is the row's own; emptied after, so it keeps
  // no child alive.
  struct Emptied {
    std::vector<Value>& list;
    ~Emptied() { list.clear(); }
  } emptied{layoutItems_};
  // Walks a copy, so the loop does not depend on the child list staying unchanged while positions
  // are written.
  if (children_) children_->forEachItem([&](const Value& v) { layoutItems_.push_back(v); });
  for (const Value& item : layoutItems_) {
    Point position, extent, shift;
    Element* element = item.as<Element>();
    DisplayObject* object = nullptr;
    if (element) {
      // A hidden child takes up neither room nor a gap and is not counted.
      if (!element->visible()) continue;
      // The old position is read because just the coordinate along the row is replaced; the one
      // across it is written back unchanged.
      position = element->pos();
      extent = element->dimensions();
      shift = element->pivotShift();
    } else if ((object = item.as<DisplayObject>())) {
      if (!object->visible()) continue;
      position = *Spatial::pos(object);
      extent = Spatial::dimensions(*object);
    } else {
      continue;
    }
    (vertical_ ? position.y : position.x) = along(shift) + cursor;
    // With gap 5 and extents 10 and 20, the children start at 0 and 15 plus their pivot shifts.
    // The cursor goes to 15 and then 40, and taking off the last gap leaves a size of 35.
    cursor += along(extent) + gap_;
    largest = std::max(largest, across(extent));
    ++counted;
    if (element) {
      Ref<Element> keep(element);
      element->call(ORV_SYM("pos"), Value(position));
    } else {
      Spatial::setPos(object, position);
    }
  }
  // An empty row has no size along its axis (not minus one gap).
  (vertical_ ? size.y : size.x) = counted ? cursor - gap_ : 0;
  if (secondary_) (vertical_ ? size.x : size.y) = largest;
  // Goes through `call` instead of assigning `dimensions_`. An enclosing row listens to its
  // children's `dimensions` to lay itself out again.
  call(ORV_SYM("dimensions"), Value(size));
}

}  // namespace orv::display
