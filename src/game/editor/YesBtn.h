#pragma once

#include "game/editor/RoundBtn.h"

namespace orv::game::editor {

/// A round button with a green tick ("tests.orvathil.editor.YesBtn"); see `RoundBtn`.
class YesBtn : public RoundBtn {
  ORV_CLASS(YesBtn, RoundBtn)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::editor
