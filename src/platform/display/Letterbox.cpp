#include "platform/display/Letterbox.h"

namespace orv::platform {

Letterbox Letterbox::fit(double width, double height) {
  if (!(width > 0 && height > 0)) return {};
  double scale = width / height >= 4.0 / 3.0 ? height / kLogicalHeight : width / kLogicalWidth;
  return {scale, (width - kLogicalWidth * scale) * 0.5, (height - kLogicalHeight * scale) * 0.5};
}

}  // namespace orv::platform
