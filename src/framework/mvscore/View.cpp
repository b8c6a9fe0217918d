/*
 * Sets up a view once the base has taken in the construction record. The listener for the model's
 * drop lasts no longer than the view, and a view without a nexus ignores it.
 */
#include "framework/mvscore/View.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(View, "mvscore.View") {
  c.field("model", &View::model);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<View>(rt::arg(a, 0))); });
}

void View::construct(const Value& params) {
  Entity::construct(params);
  wire(ORV_SYM("updated"), Value("model.updated"));
  remember(on(ORV_SYM("model.dropped"), rt::whileAlive(this, [](View& view, const Value&) {
                if (Entity* nexus = view.nexus()) nexus->drop();
              })));
}

}  // namespace orv::mvscore
