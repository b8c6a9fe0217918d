#pragma once

#include <string>

#include "platform/events/EventDispatcher.h"
#include "platform/time/Timer.h"
#include "runtime/Value.h"

namespace orv::platform {

/// Our stand-in for the engine's URL loader: `load` reads a local file and delivers it on a later
/// frame (a timer of the program's loop), first as "httpStatus" (an `HTTPStatusEvent`, 0 for a local
/// file), then as "complete" with `data` set, or as "ioError" when the file cannot be read.
class URLLoader : public EventDispatcher {
 public:
  static rt::Ref<URLLoader> make() { return rt::make<URLLoader>(); }
  URLLoader() = default;
  ~URLLoader() override;

  static EventType completeEvent();
  static EventType ioErrorEvent();
  static EventType httpStatusEvent();

  /// Starts reading `path`; a load still running is given up.
  void load(const std::string& path);
  /// Gives up the running load, if any.
  void close();

  /// "text" reads the file as a String, anything else as a `ByteArray`.
  std::string dataFormat = "text";
  /// The content once "complete" came; null before.
  rt::Value data;

 protected:
  /// The status the request answers with: 0 for a local file.
  [[nodiscard]] virtual int status(const std::string& path) const;
  /// Reads the file in the data format; throws naming the file when it cannot.
  virtual rt::Value read(const std::string& path) const;

 private:
  void deliver(const std::string& path);

  rt::Ref<Timer> timer_;
};

}  // namespace orv::platform
