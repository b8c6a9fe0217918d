#pragma once

#include "framework/Entity.h"

namespace orv::mvscore {

/// Follows one model: its "updated" follows the model's "updated", and when the model is dropped
/// the view drops its nexus (the display object that carries the view as a trait).
class View : public Entity {
  ORV_CLASS(View, Entity)

 public:
  /// Construction record: normally {model: the model}.
  void construct(const Value& params) override;

  Value model;
};

}  // namespace orv::mvscore
