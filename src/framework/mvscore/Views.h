#pragma once

#include "framework/Entity.h"
#include "runtime/Dict.h"

namespace orv::mvscore {

/// Makes views for new models. Configuration `classes` maps a model key to a view class or to a
/// list of view classes; for every model the context's "models" store creates, one view per class
/// is made with {model: the model}. The factory keeps no reference to the views it makes; its
/// listener on the store lives with the store.
class Views : public rt::Object {
  ORV_CLASS(Views, rt::Object)

 public:
  static Ref<Views> create(const Value& config);
  virtual void construct(const Value& config);

  /// The hook of the listener on the store's "created" (null when no store was found).
  [[nodiscard]] const HookRef& hook() const { return hook_; }

 private:
  Ref<rt::Dict> classes_;
  HookRef hook_;
};

}  // namespace orv::mvscore
