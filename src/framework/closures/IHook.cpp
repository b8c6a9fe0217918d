/*
 * Exposes the two virtual hook calls by name, so subclass overrides answer them.
 */
#include "framework/closures/IHook.h"

namespace orv::closures {

ORV_DEFINE_CLASS(IHook, "closures.IHook") {
  c.method("dropped", [](IHook& h) { return h.dropped(); }).method("drop", [](IHook& h) { h.drop(); });
}

}  // namespace orv::closures
