#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The arrow over an item that produces a resource the player lacks
/// ("tests.orvathil.interfaces.ResourceMark"). Made by the resource marks' pool only; it joins
/// "context.jobMarks" once, when made.
///
/// Events: as a `BlockerMark`, with 0.3 s bob legs and fade-out and three bobs: the mark frees
/// itself 2.6 s after `show`({pos}); `free` makes the arrow transparent at once.
class ResourceMark : public display::Element {
  ORV_CLASS(ResourceMark, display::Element)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
