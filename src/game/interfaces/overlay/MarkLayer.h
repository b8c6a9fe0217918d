#pragma once

#include "framework/Context.h"
#include "framework/containers/CUpdate.h"
#include "framework/display/Element.h"
#include "runtime/Array.h"

namespace orv::game::interfaces {

/// Appends a map mark to the context's layer `layer`, or as soon as that layer comes when it is not
/// there yet. The waiting append holds the mark weakly and belongs to the mark: a layer that never
/// comes keeps nothing alive, and a mark that goes stops waiting.
inline void joinMarkLayer(display::Element& mark, rt::Sym layer) {
  rt::Weak<display::Element> weak(&mark);
  Entity::ReachFn append = [weak](Entity& holder, rt::Sym key) -> HookRef {
    if (rt::Ref<display::Element> m = weak.lock()) {
      rt::Ref<Entity> keep(&holder);
      holder.call(key, containers::CUpdate::Append(rt::array({rt::Value(m)})));
    }
    return nullptr;
  };
  const rt::Sym path(layer.str() + ".children");
  if (HookRef waiting = Context::get_bindings()->reachSegments(path.segments(), append, false)) mark.remember(waiting);
}

}  // namespace orv::game::interfaces
