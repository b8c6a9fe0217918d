#include "platform/display/Letterbox.h"

#include <cmath>

namespace orv::platform {

Letterbox Letterbox::fit(double width, double height) {
  // No area, no number or no end (a back end's odd report) leaves nothing to fit.
  if (!(width > 0 && height > 0) || !std::isfinite(width) || !std::isfinite(height)) return {};
  double scale = width / height >= 4.0 / 3.0 ? height / kLogicalHeight : width / kLogicalWidth;
  return {scale, (width - kLogicalWidth * scale) * 0.5, (height - kLogicalHeight * scale) * 0.5};
}

}  // namespace orv::platform
