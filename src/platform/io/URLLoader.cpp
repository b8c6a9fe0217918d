/*
 * Delivers a file's content through events from a one-shot timer, so listeners can still be added
 * after load returns. The timer calls deliver, which announces the status, reads the file and ends
 * with either complete or ioError; timer_ holds the pending load until then.
 */
#include "platform/io/URLLoader.h"

#include "platform/events/HTTPStatusEvent.h"
#include "platform/io/ByteArray.h"
#include "platform/io/Files.h"
#include "runtime/Error.h"

namespace orv::platform {

URLLoader::~URLLoader() { close(); }

EventType URLLoader::completeEvent() {
  static const EventType t = EventType::named("complete");
  return t;
}

EventType URLLoader::ioErrorEvent() {
  static const EventType t = EventType::named("ioError");
  return t;
}

EventType URLLoader::httpStatusEvent() {
  static const EventType t = EventType::named("httpStatus");
  return t;
}

void URLLoader::load(const std::string& path) {
  close();
  timer_ = Timer::make(0, 1);
  // The path is copied because the call comes after load has returned.
  timer_->on(Timer::timerEvent(), [this, path](Event&) { deliver(path); });
  timer_->start();
}

void URLLoader::close() {
  if (rt::Ref<Timer> t = std::move(timer_)) t->stop();
}

int URLLoader::status(const std::string&) const { return 0; }

rt::Value URLLoader::read(const std::string& path) const {
  if (dataFormat == "text") return rt::Value(Files::readText(path));
  return rt::Value(ByteArray::make(Files::readBytes(path)));
}

void URLLoader::deliver(const std::string& path) {
  // A listener may let go of this loader; the timer running this call lives until it returns.
  rt::Ref<URLLoader> keep(this);
  // With timer_ given up here, a listener that calls load again stores its new timer without
  // stopping the one running this call.
  rt::Ref<Timer> running = std::move(timer_);
  HTTPStatusEvent answered(httpStatusEvent(), status(path));
  dispatchEvent(answered);
  rt::Value content;
  // Only the read is guarded, so an error thrown by a listener is not reported as ioError. After a
  // failed read, data keeps its earlier value.
  try {
    content = read(path);
  } catch (const rt::Error&) {
    Event failed(ioErrorEvent());
    dispatchEvent(failed);
    return;
  }
  data = content;
  Event complete(completeEvent());
  dispatchEvent(complete);
}

}  // namespace orv::platform
