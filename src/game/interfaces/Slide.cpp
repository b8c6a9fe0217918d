/*
 * Shows one still picture by name, cut to shape by a shared mask when the name ends in "jpg".
 * `construct` sends the requests, each answer lands in its own slot, and `arrived` waits until the
 * needed slots are filled. It then takes the first frames, combines them and hands the result to
 * the bitmap.
 */
#include "game/interfaces/Slide.h"

#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/resources/Frames.h"
#include "platform/display/Bitmap.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using platform::BitmapData;
using rt::record;

ORV_DEFINE_CLASS(Slide, "tests.orvathil.interfaces.Slide") {
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Slide>(rt::arg(a, 0))); });
}

// The comparison is case-sensitive and needs no dot: "a.jpg" is masked, "a.JPG" is not. The length
// test keeps the subtraction from wrapping on short names.
bool Slide::masked(const std::string& frames) { return frames.size() >= 3 && frames.compare(frames.size() - 3, 3, "jpg") == 0; }

// Answers null when there is no sequence, no bitmap or a side below 1. The result may be the
// library's own bitmap, so callers must not draw into it.
Ref<BitmapData> Slide::firstFrame(const Value& sequence) {
  auto* seq = sequence.as<resources::FrameSequence>();
  resources::Frame* f = seq ? seq->frame(0) : nullptr;
  if (!f || !f->bitmapData || f->width < 1 || f->height < 1) return nullptr;
  const BitmapData& image = *f->bitmapData;
  // A whole-image frame is shared as it is; a frame cut from a sheet is copied into its own box.
  if (f->atlasLeft == 0 && f->atlasTop == 0 && f->trimLeft == 0 && f->trimTop == 0 && f->width == image.width() &&
      f->height == image.height() && f->trimWidth == image.width() && f->trimHeight == image.height())
    return f->bitmapData;
  // The box starts transparent and the trimmed pixels land at their trim offset, so the margins
  // cut off in the sheet come back as empty space.
  auto out = rt::make<BitmapData>(static_cast<int>(f->width), static_cast<int>(f->height), true, 0);
  out->copyPixels(image, {f->atlasLeft, f->atlasTop, f->trimWidth, f->trimHeight}, {f->trimLeft, f->trimTop});
  return out;
}

Ref<BitmapData> Slide::cut(const BitmapData& picture, const BitmapData& mask) {
  const int w = picture.width(), h = picture.height();
  auto out = rt::make<BitmapData>(w, h, true, 0);
  out->copyPixels(picture, picture.rect(), {0, 0});
  if (mask.width() < 1 || mask.height() < 1) return out;
  BitmapData stretched(w, h, true, 0);
  // The mask is stretched to the picture's size: a 200×100 mask over a 400×300 picture is scaled
  // by 2 and 3.
  const platform::Matrix scale = platform::Matrix::scaling(double(w) / mask.width(), double(h) / mask.height());
  stretched.draw(mask, &scale, nullptr, nullptr, true);
  // The mask's red becomes the picture's alpha: 255 leaves a pixel opaque, 0 hides it.
  out->copyChannel(stretched, stretched.rect(), {0, 0}, BitmapData::RED, BitmapData::ALPHA);
  return out;
}

void Slide::construct(const Value& params) {
  Ref<Slide> self(this);
  Value defaults = record({{"display", Value(rt::make<platform::Bitmap>(nullptr, platform::PixelSnapping::Auto, true))},
                           {"autoBounds", true}});
  Element::construct(Dynamo::m(defaults, params));

  const Value frames = Dynamo::get(params, ORV_SYM("frames"));
  auto* library = Context::lookup(ORV_SYM("frames")).as<resources::Frames>();
  if (!frames.isString() || !library) return;
  const std::string name = frames.str();
  // Set before either request, so that `arrived` knows to wait for the mask whichever answer comes
  // first.
  maskWanted_ = masked(name);
  // Both requests run at once; whichever comes last puts the picture together.
  auto keep = [this](Value Slide::*slot) {
    return rt::whileAlive<Slide>(this, [slot](Slide& s, const Value& sequence) {
      // A failed request is stored as false, because null means "not answered yet"; a null here
      // would leave the slide waiting for ever.
      s.*slot = sequence.isNull() ? Value(false) : sequence;
      s.arrived();
    });
  };
  if (maskWanted_) remember(library->lookup(kMask, keep(&Slide::mask_)));
  remember(library->lookup(name, keep(&Slide::picture_)));
}

void Slide::arrived() {
  if (picture_.isNull() || (maskWanted_ && mask_.isNull())) return;
  Ref<BitmapData> picture = firstFrame(picture_);
  Ref<BitmapData> mask = maskWanted_ ? firstFrame(mask_) : nullptr;
  // Both sequences are let go once their frames are taken. If only the mask failed, the picture is
  // shown uncut; if the picture failed, the bitmap is set to null.
  picture_ = mask_ = Value();
  if (picture && mask) picture = cut(*picture, *mask);
  show(std::move(picture));
}

void Slide::show(Ref<BitmapData> picture) {
  if (auto* bitmap = dynamic_cast<platform::Bitmap*>(display())) bitmap->setBitmapData(std::move(picture));
  call(ORV_SYM("contentUpdated"), Value());
}

}  // namespace orv::game::interfaces
