/*
 * Turns a trait's keys into a bitmap filter and a colour transform on the display object that
 * `lookup` finds. `construct` puts listeners into the description before the base class reads it.
 * From then on a change of a filter key leads to `rebuild`, and a change of `brightness` to
 * `brightnessUpdate`. Both work from the current fields and look the display object up afresh, so
 * they keep no state between calls.
 */
#include "framework/display/Filters.h"

#include "framework/Dynamo.h"
#include "framework/display/FilterMode.h"
#include "platform/display/BlurFilter.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/DropShadowFilter.h"
#include "platform/display/GlowFilter.h"
#include "runtime/Dict.h"
#include "runtime/Error.h"
#include "runtime/Function.h"

namespace orv::display {

ORV_DEFINE_CLASS(Filters, "display.Filters") {
  c.field("filterMode", &Filters::filterMode)
      .field("shadowDistance", &Filters::shadowDistance)
      .field("shadowAngle", &Filters::shadowAngle)
      .field("filterStrength", &Filters::filterStrength)
      .field("filterColor", &Filters::filterColor)
      .field("filterAlpha", &Filters::filterAlpha)
      .field("knockout", &Filters::knockout)
      .field("filterQuality", &Filters::filterQuality)
      .field("blur", &Filters::blur)
      .field("brightness", &Filters::brightness);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Filters>(rt::arg(a, 0))); });
}

void Filters::construct(const Value& params) {
  // The listeners hold the trait weakly: they don't keep it alive, and a call after its death does
  // nothing.
  Weak<Filters> weak(this);
  Value rebuildFn = rt::fn([weak](Value) {
    if (Filters* f = weak.get()) f->rebuild();
  });
  Value brightnessFn = rt::fn([weak](Value) {
    if (Filters* f = weak.get()) f->brightnessUpdate();
  });
  auto on = rt::Dict::makeRecord();
  for (const char* key : {"blur", "filterQuality", "knockout", "filterAlpha", "filterColor", "filterStrength",
                          "shadowAngle", "shadowDistance", "filterMode"})
    on->set(Sym(key), rebuildFn);
  on->set(ORV_SYM("brightness"), brightnessFn);
  // The listeners are merged under `params`, so they act as defaults to the caller's description.
  Entity::construct(Dynamo::m(rt::record({{"on", Value(on)}}), params));
}

void Filters::rebuild() {
  std::vector<Ref<platform::BitmapFilter>> list;
  if (!filterMode.isNull()) {
    // Throws before the display object is touched, so its present filters stay as they were.
    if (!FilterMode::is(filterMode)) throw rt::Error("Invalid filter mode: " + toString(filterMode));
    // Keeps the low 24 bits: a `filterColor` of -1 becomes 0xFFFFFF.
    auto color = static_cast<uint32_t>(filterColor) & 0xFFFFFF;
    switch (static_cast<FilterMode::Case>(filterMode.enumValue()->index())) {
      case FilterMode::Case::Glow:
      case FilterMode::Case::InnerGlow:
        // A glow of no strength leaves the drawing as it is: no filter, so no offscreen pass.
        if (filterStrength <= 0 && !knockout) break;
        list.push_back(rt::make<platform::GlowFilter>(color, filterAlpha, blur.x, blur.y, filterStrength, filterQuality,
                                                      filterMode.enumValue()->index() == int(FilterMode::Case::InnerGlow),
                                                      knockout));
        break;
      case FilterMode::Case::Blur:
        list.push_back(rt::make<platform::BlurFilter>(blur.x, blur.y, filterQuality));
        break;
      case FilterMode::Case::Shadow:
      case FilterMode::Case::InnerShadow:
        list.push_back(rt::make<platform::DropShadowFilter>(
            shadowDistance, shadowAngle, color, filterAlpha, blur.x, blur.y, filterStrength, filterQuality,
            filterMode.enumValue()->index() == int(FilterMode::Case::InnerShadow), knockout));
        break;
    }
  }
  auto* display = lookup(ORV_SYM("display")).as<platform::DisplayObject>();
  if (!display) return;
  // The list is empty for a null mode or a glow without strength, and setting it then removes the
  // earlier filter.
  display->setFilters(std::move(list));
}

void Filters::brightnessUpdate() {
  auto* display = lookup(ORV_SYM("display")).as<platform::DisplayObject>();
  if (!display) return;
  double offset = 255 * brightness;
  // The multipliers stay 1 and the alpha offset 0, so only red, green and blue shift: a
  // `brightness` of 0.5 adds 127.5 to each, and -1 takes 255 away.
  display->setColorTransform(platform::ColorTransform{1, 1, 1, 1, offset, offset, offset, 0});
}

}  // namespace orv::display
