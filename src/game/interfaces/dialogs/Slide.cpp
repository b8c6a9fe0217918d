/*
 * Loads a named picture, gives it a mask's transparency when its name calls for one, and shows it
 * in a bitmap. `construct` sends one or two requests to the frames library, and each reply is
 * stored in its slot before `arrived` runs. When the needed slots are filled, `arrived` turns the
 * sequences into bitmaps, passes them through `cut` if both exist, and hands the result to `show`.
 * The slots double as the record of what is still awaited, so null there means "no reply yet".
 */
#include "game/interfaces/dialogs/Slide.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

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

// The length test comes first because `size() - 3` would wrap around for a shorter name.
bool Slide::masked(const std::string& frames) { return frames.size() >= 3 && frames.compare(frames.size() - 3, 3, "jpg") == 0; }

Ref<BitmapData> Slide::firstFrame(const Value& sequence) {
  auto* seq = sequence.as<resources::FrameSequence>();
  resources::Frame* f = seq ? seq->frame(0) : nullptr;
  if (!f || !f->bitmapData || f->width < 1 || f->height < 1) return nullptr;
  const BitmapData& image = *f->bitmapData;
  // A whole-image frame is shared as it is; a frame cut from a sheet is copied into its own box.
  if (f->atlasLeft == 0 && f->atlasTop == 0 && f->trimLeft == 0 && f->trimTop == 0 && f->width == image.width() &&
      f->height == image.height() && f->trimWidth == image.width() && f->trimHeight == image.height())
    return f->bitmapData;
  // The box starts fully transparent, so the margins trimmed off in the sheet stay clear around
  // the copied part.
  auto out = rt::make<BitmapData>(static_cast<int>(f->width), static_cast<int>(f->height), true, 0);
  out->copyPixels(image, {f->atlasLeft, f->atlasTop, f->trimWidth, f->trimHeight}, {f->trimLeft, f->trimTop});
  return out;
}

Ref<BitmapData> Slide::cut(const BitmapData& picture, const BitmapData& mask) {
  const int w = picture.width(), h = picture.height();
  auto out = rt::make<BitmapData>(w, h, true, 0);
  // The pixels are copied so that `picture`, which may be shared with the library, keeps its own
  // alpha.
  if (picture.pixels().size() == size_t(w) * size_t(h)) out->mutablePixels() = picture.pixels();
  const int mw = mask.width(), mh = mask.height();
  const std::vector<uint32_t>& m = mask.pixels();
  std::vector<uint32_t>& px = out->mutablePixels();
  if (mw < 1 || mh < 1 || m.size() < size_t(mw) * size_t(mh) || px.size() < size_t(w) * size_t(h)) return out;
  // The mask stretched over the picture with bilinear filtering, its red channel read straight
  // into the picture's alpha: no intermediate picture of the stretched mask.
  auto red = [&m, mw](int x, int y) { return double((m[size_t(y) * size_t(mw) + size_t(x)] >> 16) & 0xFF); };
  const auto columns = static_cast<size_t>(w);
  std::vector<int> x0(columns), x1(columns);
  std::vector<double> fx(columns);
  for (int x = 0; x < w; ++x) {
    // Pixel centres are mapped, not corners. With a mask 2 wide and a picture 4 wide, x = 1 gives
    // 1.5 * 2 / 4 - 0.5 = 0.25, while x = 0 gives -0.25 and is clamped to 0.
    const double sx = std::clamp((x + 0.5) * mw / w - 0.5, 0.0, double(mw - 1));
    x0[size_t(x)] = int(sx);
    // In the last mask column both neighbours are the same column, which keeps the read inside the
    // row.
    x1[size_t(x)] = std::min(x0[size_t(x)] + 1, mw - 1);
    fx[size_t(x)] = sx - x0[size_t(x)];
  }
  for (int y = 0; y < h; ++y) {
    const double sy = std::clamp((y + 0.5) * mh / h - 0.5, 0.0, double(mh - 1));
    const int y0 = int(sy), y1 = std::min(y0 + 1, mh - 1);
    const double fy = sy - y0;
    uint32_t* row = px.data() + size_t(y) * size_t(w);
    for (int x = 0; x < w; ++x) {
      const size_t i = size_t(x);
      const double top = red(x0[i], y0) + (red(x1[i], y0) - red(x0[i], y0)) * fx[i];
      const double bottom = red(x0[i], y1) + (red(x1[i], y1) - red(x0[i], y1)) * fx[i];
      const auto alpha = uint32_t(std::lround(top + (bottom - top) * fy));
      // The mask replaces the picture's former alpha; the two are not multiplied.
      row[x] = (row[x] & 0x00FFFFFFu) | (alpha << 24);
    }
  }
  out->markChanged();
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
  maskWanted_ = masked(name);
  // Both requests run at once; whichever comes last puts the picture together.
  auto keep = [this](Value Slide::*slot) {
    return rt::whileAlive<Slide>(this, [slot](Slide& s, const Value& sequence) {
      // A null reply is stored as false, so a failed load counts as arrived and does not hold up
      // the other one.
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
  // Both sequences are released once their bitmaps have been taken, and the slots read as awaited
  // again.
  picture_ = mask_ = Value();
  if (picture && mask) picture = cut(*picture, *mask);
  show(std::move(picture));
}

void Slide::show(Ref<BitmapData> picture) {
  if (auto* bitmap = dynamic_cast<platform::Bitmap*>(display())) bitmap->setBitmapData(std::move(picture));
  // Sent even when there is no picture, so the layout hears of a failed load too.
  call(ORV_SYM("contentUpdated"), Value());
}

}  // namespace orv::game::interfaces
