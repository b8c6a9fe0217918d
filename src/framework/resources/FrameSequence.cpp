/*
 * Answers frames by index, either straight from a list or, for long animations, after running a
 * trigger that fills in the next stretch. The big variant releases the last part's image, runs the
 * trigger, then remembers the new image for the next release. Playback must therefore ask for each
 * part's first index before its other frames.
 */
#include "framework/resources/FrameSequence.h"

#include "runtime/IntHash.h"

namespace orv::resources {

ORV_DEFINE_CLASS(FrameSequence, "resources.FrameSequence") {
  c.field("frames", &FrameSequence::frames)
      .property("length", &FrameSequence::get_length)
      .method("get_length", &FrameSequence::get_length)
      .method("frame", [](FrameSequence& s, int i) { return Value(s.frame(i)); });
  c.staticMethod("single", [](Ref<platform::BitmapData> b) { return Value(FrameSequence::single(b)); });
  c.constructor([](rt::Args a) {
    return Ref<Object>(FrameSequence::make(rt::Conv<Ref<rt::Array>>::from(rt::arg(a, 0))));
  });
}

ORV_DEFINE_CLASS(FrameSequenceBig, "resources.FrameSequenceBig") {
  c.field("triggers", &FrameSequenceBig::triggers).field("prevAtlas", &FrameSequenceBig::prevAtlas);
  c.constructor([](rt::Args a) {
    return Ref<Object>(rt::make<FrameSequenceBig>(rt::Conv<Ref<rt::Array>>::from(rt::arg(a, 0)),
                                                  rt::Conv<Ref<rt::IntHash>>::from(rt::arg(a, 1))));
  });
}

Ref<FrameSequence> FrameSequence::single(const Ref<platform::BitmapData>& image) {
  // `noCrop` throws on a null image, so null is turned into a missing list before that call.
  if (!image) return make(nullptr);
  return make(rt::Array::make({Value(Frame::noCrop(image))}));
}

Frame* FrameSequence::frame(int index) {
  if (!frames || index < 0 || index >= get_length()) return nullptr;
  return frames->items()[static_cast<size_t>(index)].as<Frame>();
}

Frame* FrameSequenceBig::frame(int index) {
  // With triggers at 0 and 8, asking for 9 without 8 decodes nothing and reads the entry as it
  // stands.
  const Value* trigger = triggers ? triggers->find(index) : nullptr;
  if (trigger) {
    Value run = *trigger;  // the trigger may replace the map entry
    if (Ref<platform::BitmapData> previous = std::move(prevAtlas)) {
      // Forgotten as soon as it is released, so a part that brings no frames cannot make the
      // next part release the same image a second time.
      previous->destroyHardwareSurface();
      previous->dumpBits();
      previous->dispose();
    }
    if (run.isFunction()) run();
    // Read after the trigger has run, so this is the newly written frame; a null entry leaves
    // `prevAtlas` null.
    if (Frame* f = FrameSequence::frame(index)) prevAtlas = f->bitmapData;
  }
  return FrameSequence::frame(index);
}

}  // namespace orv::resources
