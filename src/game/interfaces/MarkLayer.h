#pragma once

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

/// Appends a map mark to the context's layer `layer`. Without that layer the mark stays off the map:
/// a pending write on a missing layer would hold the mark for ever.
inline void joinMarkLayer(display::Element& mark, rt::Sym layer) {
  if (auto* e = Context::lookup(layer).as<Entity>()) {
    rt::Ref<Entity> keep(e);
    e->call(ORV_SYM("children"), containers::CUpdate::Append(rt::array({rt::Value(&mark)})));
  }
}

}  // namespace orv::game::interfaces
