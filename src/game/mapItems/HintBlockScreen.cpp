/*
 * Paints a darkening picture with one hole and switches the interface's modality along with it.
 * `show` stores its record in `shown_` and paints; `hide` clears the record. The mask comes
 * through a callback at a time of its own, so `paint` works with or without it, and `maskArrived`
 * paints again only while a record is stored. One bitmap is reused for the overlay's whole life.
 */
#include "game/mapItems/HintBlockScreen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/display/Alignment.h"
#include "framework/display/Horizontal.h"
#include "framework/display/Vertical.h"
#include "framework/display/ui/Button.h"
#include "framework/resources/FrameSequence.h"
#include "framework/resources/Frames.h"
#include "platform/display/Bitmap.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

namespace orv::game::mapItems {

using rt::Point;

using platform::BitmapData;

ORV_DEFINE_CLASS(HintBlockScreen, "tests.orvathil.mapItems.HintBlockScreen") {
  c.staticMethod("create", [](Value params) { return Value(HintBlockScreen::create(params)); });
  c.constructor([](rt::Args a) { return Ref<Object>(HintBlockScreen::create(rt::arg(a, 0))); });
}

Ref<HintBlockScreen> HintBlockScreen::create(const Value& params) { return Entity::create<HintBlockScreen>(params); }

// Names go through the table and numbers are rounded up, so 12.2 gives 13. Any other type, null
// included, throws; `paint` therefore replaces a missing size with "medium" before calling.
int HintBlockScreen::radiusOf(const Value& size) {
  if (size.isString()) {
    const std::string& name = size.str();
    if (name == "small") return 50;
    if (name == "medium") return 90;
    if (name == "big") return 140;
    return 40;
  }
  if (size.isNumber()) return static_cast<int>(std::ceil(rt::numericValue(size)));
  throw rt::Error(Value("Invalid hole size " + toString(size) + ": a size name or a number"));
}

void HintBlockScreen::construct(const Value& params) {
  Ref<HintBlockScreen> self(this);
  // Starts fully transparent. The display object shares this bitmap, so `paint` changes the pixels
  // in place and needn't replace the display.
  overlay_ = rt::make<BitmapData>(WIDTH, HEIGHT, true, 0);
  const Value description = rt::record({
      {"visible", false},
      {"display", Value(rt::make<platform::Bitmap>(overlay_))},
      {"pivot", Value()},
      {"alignment", display::Alignment::B(display::Horizontal::Left(), display::Vertical::Top())},
      {"dimensions", Value(Point{WIDTH, HEIGHT})},
      {"traits", rt::array({Value(Entity::create<display::ui::Button>())})},
      {"on", rt::record({
                 {"show", bound([](HintBlockScreen& e, const Value& p) { e.show(p); })},
                 {"hide", bound([](HintBlockScreen& e, const Value&) { e.hide(); })},
             })},
  });
  Element::construct(Dynamo::m(description, params));

  const Value library = Context::lookup(ORV_SYM("frames"));
  // Without a frame library the overlay still darkens and takes clicks, but it never gets a hole.
  if (library.isNull()) return;
  Value callback = bound([](HintBlockScreen& e, const Value& s) { e.maskArrived(s); });
  Value hook;
  if (auto* frames = library.as<resources::Frames>()) {
    hook = Value(frames->lookup("interface/tutorMask", callback));
  } else {
    hook = Dynamo::call(library, ORV_SYM("lookup"), rt::array({"interface/tutorMask", callback}));
  }
  // The lookup's hook is remembered only if the answer really is one; a substitute library may
  // return something else.
  if (auto* h = closures::IHook::of(hook)) remember(HookRef(h));
}

void HintBlockScreen::maskArrived(const Value& sequence) {
  auto* frames = sequence.as<resources::FrameSequence>();
  resources::Frame* first = frames ? frames->frame(0) : nullptr;
  // An empty sequence or a frame without pixels leaves `mask_` as it was.
  if (!first || !first->bitmapData) return;
  // The frame's box as its own picture: trimmed pixels in place, the rest empty.
  const int w = std::max(1, static_cast<int>(std::lround(first->width)));
  // At least one pixel each way, since `paint` divides by the mask's width and height.
  const int h = std::max(1, static_cast<int>(std::lround(first->height)));
  auto mask = rt::make<BitmapData>(w, h, true, 0);
  mask->copyPixels(*first->bitmapData, {first->atlasLeft, first->atlasTop, first->trimWidth, first->trimHeight},
                   {first->trimLeft, first->trimTop});
  mask_ = mask;
  if (!shown_.isNull()) paint();
}

void HintBlockScreen::show(const Value& p) {
  Ref<HintBlockScreen> self(this);
  // Null means hidden in `shown_`, so a show without a record stores an empty one.
  shown_ = p.isNull() ? rt::record({}) : p;
  // Painting comes before visibility, so the previous hint's hole is never displayed.
  paint();
  call(ORV_SYM("visible"), Value(true));
  call(ORV_SYM("context.interfaceLayer.modal"), Value(true));
}

void HintBlockScreen::hide() {
  Ref<HintBlockScreen> self(this);
  // With the record gone, a mask that arrives now is kept but not painted.
  shown_ = Value();
  call(ORV_SYM("visible"), Value(false));
  call(ORV_SYM("context.interfaceLayer.modal"), Value(false));
}

void HintBlockScreen::paint() {
  const Value given = Dynamo::get(shown_, ORV_SYM("density"));
  const double density = given.isNull() ? 0.5 : rt::numericValue(given);
  const Value size = Dynamo::get(shown_, ORV_SYM("size"));
  const int r = radiusOf(size.isNull() ? Value("medium") : size);
  const Point centre = Dynamo::get(shown_, ORV_SYM("pos")).pointValue();

  // Rounded to the nearest step and kept within a byte: density 0.5 gives 128, and anything above
  // 1 gives 255.
  const auto alpha = static_cast<uint32_t>(std::clamp(std::floor(density * 255 + 0.5), 0.0, 255.0));
  // The shift puts the value in the top byte and leaves the colour black. Filling the whole
  // picture also erases the last hole.
  overlay_->fillRect(overlay_->rect(), alpha << 24);
  if (!mask_ || r <= 0) return;
  auto hole = rt::make<BitmapData>(2 * r, 2 * r, true, 0);
  // Stretches the mask to the hole's square whatever its own size: radius 90 and a mask 100 wide
  // give a factor of 1.8.
  const platform::Matrix scale = platform::Matrix::scaling(2.0 * r / mask_->width(), 2.0 * r / mask_->height());
  platform::ColorTransform redTimesDensity;
  // Keeps the hole's rim level with its surroundings: full red at density 0.5 becomes about half
  // alpha, like the fill, while zero red becomes fully clear.
  redTimesDensity.redMultiplier = density;
  hole->draw(*mask_, &scale, &redTimesDensity, nullptr, true);
  // Replaces only the alpha inside the square, so the colour stays black. For centre (512, 384)
  // and radius 90 the square starts at (422, 294).
  overlay_->copyChannel(*hole, hole->rect(), {centre.x - r, centre.y - r}, BitmapData::RED, BitmapData::ALPHA);
}

}  // namespace orv::game::mapItems
