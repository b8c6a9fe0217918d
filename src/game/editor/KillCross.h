#pragma once

#include "framework/display/Shape.h"

namespace orv::game::editor {

using rt::Value;

/// A red cross ("tests.orvathil.editor.KillCross"): a shape centred in its parent that draws around its
/// origin with its own painter; no picture.
class KillCross : public display::Shape {
  ORV_CLASS(KillCross, display::Shape)

 public:
  void construct(const Value& params) override;

  /// Draws the mark into `graphics` (a `platform::Graphics`; anything else draws nothing).
  static void paint(const Value& graphics, const Value& draw);
};

}  // namespace orv::game::editor
