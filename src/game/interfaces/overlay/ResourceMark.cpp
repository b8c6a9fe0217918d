/*
 * Builds an arrow mark from the description `BlockerMark::arrowMark` returns for its own picture
 * and timing numbers. It joins "jobMarks" after `Element::construct`, so the layer is handed a
 * mark already built from its description.
 */
#include "game/interfaces/overlay/ResourceMark.h"

#include "game/interfaces/overlay/MarkLayer.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "game/interfaces/overlay/BlockerMark.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

ORV_DEFINE_CLASS(ResourceMark, "tests.orvathil.interfaces.ResourceMark") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ResourceMark>(rt::arg(a, 0))); });
}

void ResourceMark::construct(const Value& params) {
  Element::construct(Dynamo::m(BlockerMark::arrowMark(*this, {"interface/resourceArrow", 0.3, 2}), params));
  joinMarkLayer(*this, ORV_SYM("jobMarks"));
}

}  // namespace orv::game::interfaces
