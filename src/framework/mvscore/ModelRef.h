#pragma once

#include <string>

#include "runtime/Registry.h"

namespace orv::mvscore {

using rt::Ref;
using rt::Value;

/// A stored reference to a model by its key and id, as records hold it outside the running models
/// (in messages and in the store file). Fields, in the order they are written: `id`, `model`.
class ModelRef : public rt::Object {
  ORV_CLASS(ModelRef, rt::Object)

 public:
  ModelRef() = default;
  ModelRef(std::string modelKey, int modelId) : id(modelId), model(std::move(modelKey)) {}

  static Value make(std::string modelKey, int modelId) { return Value(rt::make<ModelRef>(std::move(modelKey), modelId)); }

  int id = 0;
  std::string model;
};

}  // namespace orv::mvscore
