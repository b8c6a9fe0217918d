/*
 * Builds frame sequences from bitmaps and hands them out by name, now or later. `lookup` answers
 * from `sets_` when the name is there and otherwise queues a request in `waiting_`, which `define`
 * answers once it has stored the sequence. A request's callback doubles as its state: null means
 * answered or cancelled.
 */
#include "framework/display/FramesStandIn.h"

#include <algorithm>

namespace orv::display {

ORV_DEFINE_CLASS(Frame, "display.FramesStandIn.Frame") {
  c.field("bitmapData", &Frame::bitmapData)
      .field("atlasLeft", &Frame::atlasLeft)
      .field("atlasTop", &Frame::atlasTop)
      .field("trimWidth", &Frame::trimWidth)
      .field("trimHeight", &Frame::trimHeight)
      .field("trimLeft", &Frame::trimLeft)
      .field("trimTop", &Frame::trimTop)
      .field("width", &Frame::width)
      .field("height", &Frame::height);
}

ORV_DEFINE_CLASS(FrameSequence, "display.FramesStandIn.FrameSequence") {
  c.method("get_length", &FrameSequence::get_length)
      .method("frame", [](FrameSequence& s, int i) { return Value(s.frame(i)); });
  c.staticMethod("single", [](Ref<platform::BitmapData> b) { return Value(FrameSequence::single(b)); });
}

Ref<FrameSequence> FrameSequence::single(const Ref<platform::BitmapData>& bitmap) {
  // Without a list the length is 0 and `frame` gives null for every index.
  if (!bitmap) return rt::make<FrameSequence>(std::vector<Ref<Frame>>{}, false);
  return of({bitmap});
}

Ref<FrameSequence> FrameSequence::of(const std::vector<Ref<platform::BitmapData>>& bitmaps) {
  std::vector<Ref<Frame>> frames;
  for (const auto& b : bitmaps) {
    auto f = rt::make<Frame>();
    f->bitmapData = b;
    // Nothing is trimmed, so both sizes are the bitmap's. A null bitmap still gets a frame, of
    // size 0, which keeps later indices in step with the input.
    f->trimWidth = f->width = b ? b->width() : 0;
    f->trimHeight = f->height = b ? b->height() : 0;
    frames.push_back(f);
  }
  return rt::make<FrameSequence>(std::move(frames));
}

ORV_DEFINE_CLASS(FramesStandIn, "display.FramesStandIn") {
  c.method("define", [](FramesStandIn& f, std::string name, Ref<FrameSequence> s) { f.define(name, s); })
      .method("lookup", [](FramesStandIn& f, std::string name, Value cb) { return Value(f.lookup(name, cb)); });
}

void FramesStandIn::define(const std::string& name, const Ref<FrameSequence>& sequence) {
  sets_[name] = sequence;
  std::vector<Ref<Request>> ready;
  // Matching requests leave the queue before any callback runs, since a callback may call `lookup`
  // or `define` and change `waiting_`. The stable split keeps both groups in order.
  auto it = std::stable_partition(waiting_.begin(), waiting_.end(),
                                  [&](const Ref<Request>& r) { return r->name != name; });
  ready.assign(it, waiting_.end());
  waiting_.erase(it, waiting_.end());
  for (auto& r : ready) {
    // A callback run earlier in this loop may have dropped this request.
    if (r->dropped()) continue;
    // Emptied before the call, so the request already counts as dropped while its callback runs.
    Value cb = std::exchange(r->callback, Value());
    cb(Value(sequence));
  }
}

closures::HookRef FramesStandIn::lookup(const std::string& name, const Value& callback) {
  auto request = rt::make<Request>(name, callback);
  auto found = sets_.find(name);
  if (found != sets_.end()) {
    request->callback = Value();
    callback(Value(found->second));
    return request;
  }
  // Cancelled requests stay queued until a lookup misses or their name is defined, which is why
  // `waiting` skips them.
  waiting_.erase(std::remove_if(waiting_.begin(), waiting_.end(), [](const Ref<Request>& r) { return r->dropped(); }),
                 waiting_.end());
  waiting_.push_back(request);
  return request;
}

size_t FramesStandIn::waiting() const {
  return static_cast<size_t>(
      std::count_if(waiting_.begin(), waiting_.end(), [](const Ref<Request>& r) { return !r->dropped(); }));
}

}  // namespace orv::display
