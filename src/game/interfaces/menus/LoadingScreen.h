#pragma once

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The full-screen picture with a progress bar that covers everything while content loads.
///
/// The screen takes its parent's size; the picture ("back") stays centred and the bar ("progressBar",
/// a big `ProgressBar` on a medium `RubberPanel` as wide as the bar) sits centred across at 80 % of
/// the height. `progress` is handed to the bar unchanged, so a value outside 0 to 1 leaves the bar
/// as it was. The whole screen is one button: while visible it takes every click on its layer.
/// It needs no fonts or texts, so it can show before they load.
class LoadingScreen : public display::Element {
  ORV_CLASS(LoadingScreen, display::Element)

 public:
  void construct(const Value& params) override;

  [[nodiscard]] const Value& progress() const { return progress_; }

 private:
  Value progress_;
};

}  // namespace orv::game::interfaces
