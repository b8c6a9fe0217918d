#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// One star of the results dialog ("tests.orvathil.interfaces.Star"): a star picture that is a
/// button, with the star's emblem over it. Parameters: `contentName` (the emblem is the animated
/// picture "interface/levelDialog/" + contentName + "1") and `text` (the localisation key of its
/// hint). While the pointer rests on the star picture, the level's map interface shows the hint
/// 55 pixels below it; leaving the picture takes the hint away. Its `alpha` can be tweened.
class Star : public display::Element {
  ORV_CLASS(Star, display::Element)

 public:
  void construct(const Value& params) override;
  /// Drops the hint it shows, then the element.
  void drop() override;

 private:
  void showHint();
  void hideHint();

  HookRef hintHook_;
  Value text_;
};

}  // namespace orv::game::interfaces
