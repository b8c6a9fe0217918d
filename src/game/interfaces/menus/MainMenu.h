#pragma once

#include <array>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The title screen: a painted, gently animated picture (sky with drifting clouds, water, a
/// waterfall, columns, a golden sheep and a foreground group whose eyes blink) under six red menu
/// buttons. It only shows itself and fires its buttons' clicks ("playBtn.click" and the rest); the
/// game controller opens whatever they lead to.
///
/// Hidden at first; its origin is the stage's top-left corner and every position is in stage
/// pixels. The player button greets the current profile: loc "hello" alone for the first-start
/// profile "DEBUG", loc "hello" + ", " + the name for any other, updated on every write of
/// "context.currentProfile.name". While the menu is hidden the water, the waterfall and the clouds
/// stand still and go on from there when it shows again; the eyes blink only while it is shown.
class MainMenu : public display::Element {
  ORV_CLASS(MainMenu, display::Element)

 public:
  /// The figures whose eyes blink, in drawing order; their sheets are "mainMenu/eyes/" + key.
  static const std::array<const char*, 11>& figureKeys();

  void construct(const Value& params) override;
};

}  // namespace orv::game::interfaces
