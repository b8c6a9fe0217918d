/*
 * Puts a load off to a one-shot timer tick, which reads and decodes the file in one go and
 * dispatches the outcome, so listeners can still be added after `load` returns.
 */
#include "platform/display/Loader.h"

#include "platform/events/HTTPStatusEvent.h"
#include "platform/io/Files.h"
#include "platform/io/URLLoader.h"
#include "runtime/Error.h"

namespace orv::platform {

Loader::Loader() : info_(rt::make<LoaderInfo>()) {}

Loader::~Loader() {
  // The tick's callback holds a bare `this`, so a pending timer must not outlive the loader.
  if (rt::Ref<Timer> t = std::move(timer_)) t->stop();
}

void Loader::load(const std::string& path) {
  unload();
  info_->url = path;
  timer_ = Timer::make(0, 1);
  timer_->on(Timer::timerEvent(), [this, path](Event&) { deliver(path); });
  timer_->start();
}

void Loader::unload() {
  if (rt::Ref<Timer> t = std::move(timer_)) t->stop();
  // An unused info stays, so listeners added before the first `load` still hear it.
  if (info_->content || !info_->url.empty()) info_ = rt::make<LoaderInfo>();
}

int Loader::status(const std::string&) const { return 0; }

void Loader::deliver(const std::string& path) {
  // A listener may let go of this loader; the timer running this call lives until it returns.
  rt::Ref<Loader> keep(this);
  // A listener may call `load` or `unload`, which can replace `info_`; this load keeps reporting
  // on its own.
  rt::Ref<LoaderInfo> info = info_;
  rt::Ref<Timer> running = std::move(timer_);
  HTTPStatusEvent answered(URLLoader::httpStatusEvent(), status(path));
  info->dispatchEvent(answered);
  rt::Ref<BitmapData> picture;
  try {
    picture = BitmapData::decode(Files::readBytes(path), path);
  } catch (const rt::Error&) {
    Event failed(URLLoader::ioErrorEvent());
    info->dispatchEvent(failed);
    return;
  }
  info->content = picture;
  Event complete(URLLoader::completeEvent());
  info->dispatchEvent(complete);
}

}  // namespace orv::platform
