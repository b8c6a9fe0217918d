#include "game/interfaces/ResourceMark.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "game/interfaces/BlockerMark.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

ORV_DEFINE_CLASS(ResourceMark, "tests.orvathil.interfaces.ResourceMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ResourceMark>(rt::arg(a, 0))); });
}

namespace {

/// Puts the new mark on its map layer; without the layer (a mark made outside a level) it stays
/// off the map rather than wait in a pending write that would hold it for ever.
void joinLayer(display::Element& mark, rt::Sym layer) {
  if (auto* e = Context::lookup(layer).as<Entity>()) {
    Ref<Entity> keep(e);
    e->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({Value(&mark)})));
  }
}

}  // namespace

void ResourceMark::construct(const Value& params) {
  Element::construct(Dynamo::m(BlockerMark::arrowMark(*this, {"interface/resourceArrow", 0.3, 2}), params));
  joinLayer(*this, ORV_SYM("jobMarks"));
}

}  // namespace orv::game::interfaces
