#pragma once

#include "game/editor/RoundBtn.h"

namespace orv::game::editor {

/// A round button with a red cross ("tests.orvathil.editor.CloseBtn"); see `RoundBtn`.
class CloseBtn : public RoundBtn {
  ORV_CLASS(CloseBtn, RoundBtn)

 public:
  void construct(const Value& params) override;
};

}  // namespace orv::game::editor
