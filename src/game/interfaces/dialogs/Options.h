#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The options window ("tests.orvathil.interfaces.Options"): the current profile's sound and music
/// volumes on two sliders and its full-screen choice on a check box, in the settings dialogs' frame.
///
/// `show` loads the profile's values into the controls while the window is still hidden, then shows
/// it; from then on every move of a slider and every click on the box is written into the profile
/// at once (so the players follow a dragged slider), and nothing is written while the window is
/// hidden, so loading never echoes. A change of the display's full-screen state recorded by the
/// profile ("userFullScreen") updates the box without a write. `hide` (also the apply button's
/// click) hides the window and asks for a save with "syncProfiles". There is no cancel.
class Options : public display::Element {
  ORV_CLASS(Options, display::Element)

 public:
  void construct(const Value& params) override;

 private:
  void show();
  void hide();
  /// Writes a profile key while the window is shown.
  void writeBack(const char* profileKey, const Value& v);
};

}  // namespace orv::game::interfaces
