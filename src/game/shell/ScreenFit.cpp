#include "game/shell/ScreenFit.h"

#include "framework/Context.h"
#include "framework/display/ui/Layer.h"
#include "platform/time/Clock.h"

namespace orv::game {

using platform::StageDisplayState;

ScreenFit::ScreenFit(platform::Stage& stage, rt::Ref<platform::DisplayObject> root)
    : stage_(stage), root_(std::move(root)) {
  listener_ = stage_.on(platform::events::resize, [this](platform::Event&) { onResize(); });
  publishState(stage_);
  place();
}

void ScreenFit::publishState(const platform::Stage& stage, bool own) {
  const bool full = stage.displayState() == StageDisplayState::FullScreenInteractive;
  const rt::Value last = Context::lookup(ORV_SYM("currentFullScreenState"));
  if (own && last.isBool() && last.boolValue() == full) return;
  const Profile::DisplayStateSource source(own);
  Context::call(ORV_SYM("currentFullScreenState"), rt::Value(full));
}

ScreenFit::~ScreenFit() { stage_.off(listener_); }

void ScreenFit::setFullScreen(bool on) {
  StageDisplayState target = on ? StageDisplayState::FullScreenInteractive : StageDisplayState::Normal;
  switching_ = true;
  resizedWhileSwitching_ = false;
  pending_ = target;
  pendingUntil_ = platform::clock().now() + kPendingFor;
  // The resize may come from inside this call; a flag alone would miss one that comes later.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{switching_};
  bool changes = stage_.displayState() != target;
  stage_.setDisplayState(target);
  // The back end has told the stage by now if the window stayed as it was.
  const bool refused = stage_.displayState() != target;
  if (resizedWhileSwitching_ || !changes || refused) pending_.reset();
  // A switch the window system refused (no window manager carries it out) leaves the window as it
  // was, which is then no state of the program's making: the player playing sees it, and records it
  // as the choice (once the player may toggle, so a refusal at a start keeps a stored choice for a
  // later start where a window manager carries it out).
  publishState(stage_, !refused);
}

void ScreenFit::setOwnResize(bool own) {
  held_ = own;
  if (!own) pending_.reset();
}

void ScreenFit::onResize() {
  StageDisplayState state = stage_.displayState();
  bool own = switching_ || held_;
  if (!own && pending_) {
    own = *pending_ == state && platform::clock().now() <= pendingUntil_;
    pending_.reset();
  }
  if (switching_) resizedWhileSwitching_ = true;
  publishState(stage_, own);
  place();
  display::ui::Layer::onResize();
}

void ScreenFit::place() {
  // A window with no area (minimised) keeps the last placement: the layers divide by the scale.
  if (stage_.stageWidth() > 0 && stage_.stageHeight() > 0)
    letterbox_ = platform::Letterbox::fit(stage_.stageWidth(), stage_.stageHeight());
  root_->setScaleX(letterbox_.scale);
  root_->setScaleY(letterbox_.scale);
  root_->setX(letterbox_.x);
  root_->setY(letterbox_.y);
}

}  // namespace orv::game
