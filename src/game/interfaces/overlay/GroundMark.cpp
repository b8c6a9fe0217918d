#include "game/interfaces/overlay/GroundMark.h"

#include <string>

#include "framework/Dynamo.h"
#include "platform/time/Timer.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"

namespace orv::game::interfaces {

using rt::record;

ORV_DEFINE_CLASS(GroundMark, "tests.orvathil.interfaces.GroundMark") {
  c.field("_visibleHook", &GroundMark::visibleHook)
      .field("size", &GroundMark::size)
      .field("color", &GroundMark::color)
      .method("show", &GroundMark::show);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<GroundMark>(rt::arg(a, 0))); });
}

namespace {

std::string capitalized(const Value& v) { return v.isNull() ? std::string() : Dynamo::capitalizeFirst(toString(v)); }

/// The pending appearance of a mark as a hook, on the mark's own timer: made once, like the timer,
/// since the mark follows the pointer from item to item all the time.
class RevealHook final : public closures::IHook {
 public:
  explicit RevealHook(Ref<platform::Timer> timer) : timer_(std::move(timer)) {}
  bool dropped() override { return !timer_->running(); }
  void drop() override { timer_->reset(); }

 private:
  Ref<platform::Timer> timer_;
};

}  // namespace

void GroundMark::construct(const Value& params) {
  auto frames = rt::Dict::makeRecord();
  for (const char* c : {"Red", "Green", "Blue"})
    for (const char* s : {"Big", "Small", "Medium"}) {
      const std::string name = std::string("gm") + c + s;
      frames->set(rt::Sym(name), Value("interface/" + name));
    }
  Clip::construct(Dynamo::m(record({{"visible", false}, {"slowdown", 3}, {"frames", Value(frames)}}), params));
}

void GroundMark::show(const Value& params) {
  Ref<GroundMark> self(this);
  if (closures::HookRef pending = std::move(visibleHook)) pending->drop();
  if (params.isNull()) {
    call(ORV_SYM("visible"), Value(false));
    return;
  }
  apply(params);
  reveal();
}

void GroundMark::showAt(const Value& newSize, const Value& newColor, const Value& pos) {
  Ref<GroundMark> self(this);
  if (closures::HookRef pending = std::move(visibleHook)) pending->drop();
  call(ORV_SYM("size"), newSize);
  call(ORV_SYM("color"), newColor);
  call(ORV_SYM("pos"), pos);
  reveal();
}

void GroundMark::reveal() {
  // A frame name is a key of the frames table, so its interned text makes it without a copy.
  call(ORV_SYM("frame"), Value(rt::Sym("gm" + capitalized(color) + capitalized(size))));
  if (!revealTimer_) {
    revealTimer_ = platform::Timer::make(kRevealDelayMs, 1);
    rt::Weak<GroundMark> weak(this);
    revealTimer_->on(platform::Timer::timerCompleteEvent(), [weak](platform::Event&) {
      if (GroundMark* m = weak.get()) {
        Ref<GroundMark> keep(m);
        m->visibleHook = nullptr;
        m->call(ORV_SYM("visible"), Value(true));
      }
    });
    revealHook_ = rt::make<RevealHook>(revealTimer_);
  }
  revealTimer_->reset();  // a timer that completed counts its ticks from there on
  revealTimer_->start();
  visibleHook = revealHook_;
}

}  // namespace orv::game::interfaces
