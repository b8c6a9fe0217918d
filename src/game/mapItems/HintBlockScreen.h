#pragma once

#include "framework/display/Element.h"
#include "platform/display/BitmapData.h"

namespace orv::game::mapItems {

/// The tutorial overlay: a stage-sized picture that darkens everything but one soft round hole
/// and, as one button, catches every click while shown (its "click" is what hints wait for).
/// `show` {pos, size, density} repaints it: black of alpha density × 255 everywhere, and inside
/// the hole's square the mask picture "interface/tutorMask" (red channel, scaled to the hole and
/// times the density) as the alpha. Sizes by name: "small" 50, "medium" 90 (the default), "big"
/// 140, any other name 40; a number is rounded up. Until the mask has arrived the overlay is drawn
/// without a hole, and a shown overlay is repainted with its hole when the mask arrives. While
/// shown, the interface layer is modal. `hide` only hides.
///
/// Registered as "tests.orvathil.mapItems.HintBlockScreen".
class HintBlockScreen : public display::Element {
  ORV_CLASS(HintBlockScreen, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<HintBlockScreen> create(const Value& params);

  static constexpr int WIDTH = 1024;
  static constexpr int HEIGHT = 768;

  /// The hole's radius in pixels for a size: a name of the table or a number.
  [[nodiscard]] static int radiusOf(const Value& size);

  /// The picture the overlay shows.
  [[nodiscard]] const Ref<platform::BitmapData>& overlay() const { return overlay_; }
  /// Whether the mask picture has arrived.
  [[nodiscard]] bool hasMask() const { return mask_ != nullptr; }

 private:
  void show(const Value& p);
  void hide();
  void paint();
  void maskArrived(const Value& sequence);

  Ref<platform::BitmapData> overlay_;
  Ref<platform::BitmapData> mask_;
  Value shown_;  // the last show's record while shown, else null
};

}  // namespace orv::game::mapItems
