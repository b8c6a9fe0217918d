#pragma once

#include <string>

#include "platform/display/BitmapData.h"
#include "platform/events/EventDispatcher.h"

namespace orv::platform {

/// What a display `Loader` reports about its load: the events "httpStatus", "complete" and "ioError"
/// go out on it, and after "complete" it holds the decoded picture.
class LoaderInfo : public EventDispatcher {
 public:
  LoaderInfo() = default;

  /// The decoded picture once "complete" came; null before.
  rt::Ref<BitmapData> content;
  /// The path that was loaded.
  std::string url;
};

}  // namespace orv::platform
