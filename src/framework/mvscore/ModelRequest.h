#pragma once

#include "runtime/Registry.h"

namespace orv::mvscore {

using rt::Ref;
using rt::Value;

/// A request to create one model: its key, the initial data (a record or null, may hold models and
/// nested requests) and `extraData`, applied in a second step once the model exists.
class ModelRequest : public rt::Object {
  ORV_CLASS(ModelRequest, rt::Object)

 public:
  ModelRequest() = default;
  ModelRequest(Value modelKey, Value initial, Value extra = Value())
      : model(std::move(modelKey)), data(std::move(initial)), extraData(std::move(extra)) {}

  static Value make(Value modelKey, Value initial, Value extra = Value()) {
    return Value(rt::make<ModelRequest>(std::move(modelKey), std::move(initial), std::move(extra)));
  }

  Value model;
  Value data;
  Value extraData;
};

}  // namespace orv::mvscore
