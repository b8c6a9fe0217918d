#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

/// The game's one yes/no dialog ("tests.orvathil.interfaces.ConfirmationDialog"): a question
/// under the title "areYouSure" with an OK and a cancel button.
///
/// The asker writes the question to `message` (shown at once, wrapped within 500 pixels and centred
/// line by line) and `visible` true. OK writes `confirmation` true, cancel false; the dialog's own
/// listener of `confirmation`, registered first, hides it before the asker hears the answer. It
/// reads no keys and nothing from the context after it is built.
class ConfirmationDialog : public display::Element {
  ORV_CLASS(ConfirmationDialog, display::Element)

 public:
  /// A dialog with `params` laid over its own description; the controller passes none.
  static Ref<ConfirmationDialog> create(const Value& params = Value());
  void construct(const Value& params) override;

  /// The width the question wraps within, in pixels.
  static constexpr double kTextWidth = 500;
};

}  // namespace orv::game::interfaces
