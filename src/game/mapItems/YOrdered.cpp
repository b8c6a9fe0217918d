/*
 * Keeps a layer's children stacked by their y. When a notice reports arrivals, each one gets a
 * watch that copies the y of its position to `zIndex`, and a listener that ends both hooks once
 * the child leaves. The actual restacking is left to the base class, which reacts to `zIndex`.
 */
#include "game/mapItems/YOrdered.h"

#include "framework/containers/CUpdate.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::game::mapItems {

using containers::CUpdate;

ORV_DEFINE_CLASS(YOrdered, "tests.orvathil.mapItems.YOrdered") {
  c.method("onChildren", &YOrdered::onChildren);
  c.staticMethod("create", [](Value params) { return Value(YOrdered::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(YOrdered::create(rt::arg(a, 0))); });
}

Ref<YOrdered> YOrdered::create(const Value& params) { return Entity::create<YOrdered>(params); }

void YOrdered::onChildren(const Value& notice) {
  // The case is checked before argument 0 is read, since only AppendRemove carries the appended
  // children there. A dropped layer starts no new watches, yet the base class below still hears
  // the notice.
  if (!isDropped() && CUpdate::is(notice) && notice.enumValue()->index() == int(CUpdate::Case::AppendRemove)) {
    const Value& appended = notice.enumValue()->arg(0);
    if (!appended.isNull()) {
      Ref<YOrdered> self(this);
      rt::forEachItem(appended, [&](const Value& c) {
        if (Entity* child = c.as<Entity>()) follow(*child);
      });
    }
  }
  Element::onChildren(notice);
}

void YOrdered::follow(Entity& child) {
  Weak<Entity> weakChild(&child);
  // A child at y = 120 gets zIndex 120 and is drawn over one at 80. Values that are not points are
  // ignored, and the child is held only weakly because the callback hangs on the child itself.
  HookRef watch = remember(child.lookFor(ORV_SYM("pos"), Value(rt::fn([weakChild](Value p) {
                                           Entity* c = weakChild.get();
                                           if (!c || !p.isPoint()) return;
                                           Ref<Entity> keep(c);
                                           c->call(ORV_SYM("zIndex"), Value(p.pointValue().y));
                                         }))));
  // The listener ends itself too; the cell, filled once it exists, knows both hooks. Weakly: the
  // child keeps the listener, and the layer owns the hooks.
  struct Cell : rt::Object {
    Weak<closures::IHook> watch;
    Weak<closures::IHook> self;
  };
  auto cell = rt::make<Cell>();
  cell->watch = watch;
  Weak<YOrdered> weakLayer(this);
  HookRef listener = remember(child.on(ORV_SYM("parent"), Value(rt::fn([cell, weakLayer](Value p) {
                                         YOrdered* layer = weakLayer.get();
                                         // A write that names this same layer as parent changes
                                         // nothing. If the layer is already gone, the test fails
                                         // and the hooks are dropped.
                                         if (layer && p.object() == static_cast<rt::Object*>(layer->nexus())) return;
                                         // Locking yields null for a hook that no longer exists,
                                         // and otherwise keeps it alive while it is being dropped,
                                         // which matters for the listener ending itself.
                                         if (Ref<closures::IHook> w = cell->watch.lock()) w->drop();
                                         if (Ref<closures::IHook> h = cell->self.lock()) h->drop();
                                       }))));
  cell->self = listener;
}

}  // namespace orv::game::mapItems
