#pragma once

#include "platform/display/Stage.h"

namespace orv::test {

/// A window system that never carries a switch into full screen out: the window stays a window and
/// says so during the call, as a real one without a window manager does. Everything else goes to
/// the real host, which the stage gets back when this one goes (destroy it before the stage).
class RefusingHost : public platform::StageHost {
 public:
  RefusingHost(platform::Stage& stage, platform::StageHost& real) : stage_(stage), real_(real) {}
  ~RefusingHost() override {
    if (stage_.host() == this) stage_.setHost(&real_);
  }
  RefusingHost(const RefusingHost&) = delete;
  RefusingHost& operator=(const RefusingHost&) = delete;
  platform::Point applyDisplayState(platform::StageDisplayState) override {
    stage_.noteDisplayState(platform::StageDisplayState::Normal);
    return {static_cast<double>(stage_.stageWidth()), static_cast<double>(stage_.stageHeight())};
  }
  void setTextInput(bool active) override { real_.setTextInput(active); }
  void requestClose() override { real_.requestClose(); }

 private:
  platform::Stage& stage_;
  platform::StageHost& real_;
};

}  // namespace orv::test
