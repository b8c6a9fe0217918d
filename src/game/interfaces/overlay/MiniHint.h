#pragma once

#include "framework/closures/IHook.h"
#include "framework/display/Glyphs.h"

namespace orv::game::interfaces {

using rt::Value;

/// The one-line floating hint ("tests.orvathil.interfaces.MiniHint"), one for the whole run,
/// registered as "miniHint"; transparent while nothing is shown.
class MiniHint : public display::Glyphs {
  ORV_CLASS(MiniHint, display::Glyphs)

 public:
  void construct(const Value& params) override;

  /// With {text, pos}: fades the text in (0.2 s) at `pos` and answers a hook whose drop fades it
  /// out (0.5 s). Each show first drops the previous hint's hook, so an old holder's later drop
  /// is harmless. Null fades out whatever shows and answers null.
  virtual Value show(const Value& params);

  /// The hook of the hint now shown.
  closures::HookRef hook;
};

}  // namespace orv::game::interfaces
