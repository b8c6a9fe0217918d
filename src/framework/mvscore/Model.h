#pragma once

#include <string>

#include "framework/Entity.h"

namespace orv::mvscore {

/// The base of every model: an entity registered in the model store under (model key, id).
///
/// Every write goes through `commit` with the whole record: the keys are committed, the declared
/// fields among them are announced as "updated", and, unless the record came from a service (its
/// "service" key is true), sent to the store's `update`, which passes them to the bound services.
/// `model` and `id` are guarded: data never changes them. A subclass lists its declared fields in
/// the construction record's `fields` and is strict; a plain `mvscore.Model` keeps any key.
class Models;

class Model : public Entity {
  ORV_CLASS(Model, Entity)

 public:
  /// Construction record: `model` (key), `id` (0 when absent), `fields` (the declared field names),
  /// and the entity's own keys.
  void construct(const Value& params) override;

  /// Deletes the model from the store ("models" in its context), then drops it as an entity.
  void drop() override;
  /// Runs the guards of every key, then commits the accepted keys as one record.
  Value apply(const Value& data) override;
  /// Commits {key: value} (an empty record for a null key).
  void commitSingleKey(Sym key, const Value& value) override;
  /// Commits its own way: never quiet.
  [[nodiscard]] bool passesQuietly(Sym, const Value&) const override { return false; }
  /// The write path of every change (see the class comment).
  void commit(const Value& record) override;

  /// Asks the store to `read` this model (the bound services may answer with an `Update`).
  virtual void sync();
  /// A new map of the declared fields and their values (every stored key for a plain model).
  virtual Value fields();
  /// The record {model, id}.
  virtual Value modelRef();

  int id = 0;
  std::string model;

  /// The declared field names, a list; null when none were declared.
  [[nodiscard]] const Value& declaredFields() const { return fields_; }

 protected:
  /// The model store of this model's context, or null.
  Ref<Models> store();

  Value fields_;
};

}  // namespace orv::mvscore
