/*
 * Shows part of a picture by setting a scroll rectangle computed from `progress` and the picture's
 * size. `construct` gives the base clip a guard that filters writes to `progress` and a wire that
 * calls `clipToProgress` when either input changes.
 */
#include "game/interfaces/widgets/ProgressBar.h"

#include <string>

#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/Wire.h"
#include "framework/display/Alignment.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using display::Alignment;

ORV_DEFINE_CLASS(ProgressBar, "tests.orvathil.interfaces.ProgressBar") {
  c.field("progress", &ProgressBar::progress_);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<ProgressBar>(rt::arg(a, 0))); });
}

void ProgressBar::construct(const Value& params) {
  Ref<ProgressBar> self(this);
  progress_ = 0;
  const Value size = Dynamo::get(params, ORV_SYM("size"));
  const std::string suffix = Dynamo::capitalizeFirst(size.isNull() ? std::string("small") : toString(size));
  // Both ends belong to the range: 0 and 1 pass, while 1.01 or a string is refused.
  Value inRange = Value(rt::fn([](Value v) {
    // NaN fails both comparisons and is refused with the rest.
    if (v.isNumber() && v.floatValue() >= 0 && v.floatValue() <= 1) return GResult::Valid();
    return GResult::Invalid(Value("Out of 0-1 range"));
  }));
  Weak<ProgressBar> weak(this);
  // This wire runs for its effect only: it ignores its arguments, reads the members through the
  // weak reference and returns null.
  Value clip = Value(Wire::make(rt::array({"dimensions", "progress"}), Value(rt::fn([weak](Value) {
                                  if (ProgressBar* bar = weak.get()) bar->clipToProgress();
                                  return Value();
                                }))));
  Value defaults = rt::record({
      {"pivot", Alignment::Center()},
      {"progress", 0},
      {"frames", "interface/progressBar" + suffix},
      {"guards", rt::record({{"progress", inRange}})},
      {"wires", rt::record({{"_", clip}})},
  });
  static const Value ownKeys = rt::array({"size"});
  Clip::construct(Dynamo::m(defaults, Dynamo::exclude(params, ownKeys)));
  // Clips once more with the values left by the base, so the first rectangle does not depend on
  // the order in which it applied the record.
  clipToProgress();
}

// A 200 x 12 picture at 0.25 shows its left 50 x 12 pixels. Without a display object there is
// nothing to clip.
void ProgressBar::clipToProgress() {
  if (!display_) return;
  const rt::Point size = dimensions_;
  display_->setScrollRect(platform::Rectangle{0, 0, progress_ * size.x, size.y});
}

}  // namespace orv::game::interfaces
