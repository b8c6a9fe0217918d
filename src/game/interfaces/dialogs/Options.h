#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The options window ("tests.orvathil.interfaces.Options"): the current profile's sound and music
/// volumes on two sliders and its full-screen choice on a check box, in the settings dialogs' frame.
///
/// `show` loads the profile's volumes into the sliders and the window's real full-screen state
/// ("currentFullScreenState", not the stored choice, which a window without a window manager may not
/// have carried out) into the box while the window is still hidden, then shows it; from then on
/// every move of a slider and every click on the box is written into the profile at once (so the
/// players follow a dragged slider), and nothing is written while the window is hidden, so loading
/// never echoes. A click that asks for the choice the profile holds already changes nothing, and
/// the box shows the window's state again. A change of the display's full-screen state recorded by
/// the profile ("userFullScreen") updates the box without a write. `hide` (also the apply button's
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
  /// The box's click: the full-screen choice, written while the window is shown.
  void chooseFullScreen(const Value& b);
  /// Whether the window is in full screen now.
  [[nodiscard]] static bool windowFullScreen();
};

}  // namespace orv::game::interfaces
