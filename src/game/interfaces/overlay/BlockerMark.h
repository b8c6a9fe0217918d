#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The arrow over the obstacle that cuts the way to a clicked item
/// ("tests.orvathil.interfaces.BlockerMark"). Made by the blocker marks' pool only; it joins
/// "context.jobMarks" once, when made, and stays there as an empty element whose "arrow" child is
/// transparent while the mark is free.
///
/// Events: `show`({pos}) stands 40 px above `pos`, fades the arrow in (0.3 s), bobs it down and up
/// 10 px twice (0.2 s legs), fades it out (0.2 s) and frees the mark 0.5 s later, 1.5 s in all;
/// `free` makes the arrow transparent at once.
class BlockerMark : public display::Element {
  ORV_CLASS(BlockerMark, display::Element)

 public:
  void construct(const Value& params) override;

  /// How an arrow mark moves: the arrow's picture, the length of each bob leg and of the fade-out
  /// in seconds, and how many more times the bob runs after the first.
  struct Arrow {
    const char* frames;
    double step;
    int repeats;
  };
  /// The description of an arrow mark `self` (this mark, and the resource marks with their own
  /// arrow), its handlers holding `self` weakly.
  static Value arrowMark(Element& self, const Arrow& arrow);
};

}  // namespace orv::game::interfaces
