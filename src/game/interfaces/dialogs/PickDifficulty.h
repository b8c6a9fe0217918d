#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The dialog that sets the current profile's gameplay mode ("tests.orvathil.interfaces.PickDifficulty").
///
/// One row per name of the context's "modes" ("content." + mode), each a radio box with its label;
/// a click on either checks the row and unchecks the others. `show` marks the profile's own mode
/// without animation and without checking it, then shows the dialog; `hide` (also the OK button's
/// click) hides it, writes the first checked row's mode into the profile and asks for a save with
/// "syncProfiles". So closing without a click leaves the profile's mode as it was.
class PickDifficulty : public display::Element {
  ORV_CLASS(PickDifficulty, display::Element)

 public:
  void construct(const Value& params) override;

  /// The frame the settings dialogs share, as a description record: hidden, centred, sized by the
  /// back picture "interface/optionsBack", a header 20 pixels from the top with the title `title`
  /// in the font record `titleFont`, then `content`, then the row "closeBtns" 66 pixels above the
  /// bottom holding the menu button "applyBtn" labelled `applyLabel`, whose click is `hide`.
  static Value frame(const char* titleFont, const Value& title, const Value& content, const Value& applyLabel);
  /// A `display.Glyphs` in the font record `font` of the context with `keys` laid over it.
  static Value glyphs(const char* font, const Value& keys);

 private:
  void show();
  void hide();
  void picked(const Value& mode);

  Value modes_;
};

}  // namespace orv::game::interfaces
