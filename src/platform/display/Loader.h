#pragma once

#include <string>

#include "platform/display/LoaderInfo.h"
#include "platform/time/Timer.h"

namespace orv::platform {

/// Our stand-in for the engine's display loader: `load` reads and decodes a local picture (PNG, JPEG,
/// GIF or WebP) and reports it on a later frame through `contentLoaderInfo`, like `URLLoader`: first
/// "httpStatus" (0 for a local file), then "complete", or "ioError" when the file cannot be read or
/// decoded.
class Loader : public rt::Object {
 public:
  static rt::Ref<Loader> make() { return rt::make<Loader>(); }
  Loader();
  ~Loader() override;

  [[nodiscard]] const rt::Ref<LoaderInfo>& contentLoaderInfo() const { return info_; }
  /// Starts loading `path`; a load still running is given up (`unload`).
  void load(const std::string& path);
  /// Gives up the running load and starts a new `contentLoaderInfo`: the one handed out keeps what
  /// it holds.
  void unload();

 protected:
  /// The status the request answers with: 0 for a local file.
  [[nodiscard]] virtual int status(const std::string& path) const;

 private:
  void deliver(const std::string& path);

  rt::Ref<LoaderInfo> info_;
  rt::Ref<Timer> timer_;
};

}  // namespace orv::platform
