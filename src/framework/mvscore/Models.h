#pragma once

#include <string>

#include "framework/closures/Requests.h"
#include "framework/containers/Hierarchy.h"
#include "framework/mvscore/Service.h"
#include "runtime/Dict.h"

namespace orv::mvscore {

class Model;

/// The model store: every model by key and id, the classes that make them, the id counters and
/// the creation protocol. Registered in the context as "models"; bound to the storage service.
///
/// Changes the game makes to a model leave here as `Update` messages on "data"; messages from a
/// bound service come in through `apply` and are applied to the models without being echoed back.
/// "created" on `events` announces every new model.
class Models : public Service {
  ORV_CLASS(Models, Service)

 public:
  /// Configuration: `classes` (model key to class), `ids` (false: ids come from a bound service),
  /// and the service's keys (`bind`, `defaultModel`, `name`).
  void construct(const Value& config) override;

  /// Drops every model through its own `drop`, then empties the registry and the id counters.
  virtual void drop();
  /// A new list of the models under the key, in registry order, that pass the query: a function
  /// called with each model, or a query record for `Dynamo::matchQuery` (null passes all).
  virtual Value filter(const std::string& model, const Value& query = Value());
  /// The model registered under (key, id), or null.
  virtual Ref<Model> instance(const std::string& model, int id);
  /// Emits `Read`(model, id).
  virtual void read(const std::string& model, int id);
  /// Takes the model out of the registry and emits `Delete`(model, id); the model is not dropped.
  /// Nothing happens when there is none.
  virtual void delete_(const std::string& model, int id);
  /// Emits `Update`(model, id, the export of data).
  virtual void update(const std::string& model, int id, const Value& data);
  /// Creates the model a `ModelRequest` describes (or each of an iterable of requests) and calls
  /// `handler`(instance) once it exists; nested requests in its data are created first.
  virtual void create(const Value& request, const Value& handler = Value());
  /// Creates the model when needed, applies the data as coming from a service (references in it
  /// become the models they name, created empty when missing) and answers the model. Throws
  /// "Can't find model class for <key> and there is no default".
  virtual Ref<Model> updateInstance(const std::string& model, int id, const Value& data);
  /// A copy of a value for messages: maps become string-keyed maps, arrays and other iterables
  /// lists, models references to them.
  virtual Value exportModel(const Value& value);
  /// A message from a bound service. `Create` throws "Can't create model by another service request".
  void apply(const Value& message) override;

  /// Model key to model class.
  Ref<rt::Dict> classes;
  /// The class for a key `classes` lacks (a class value or null); `mvscore.Model` unless configured.
  Value defaultModel;

  /// The next id per model key; null when ids come from a bound service.
  [[nodiscard]] const Ref<rt::Dict>& ids() const { return ids_; }
  [[nodiscard]] int creationTokenId() const { return creationTokenId_; }

 private:
  void runCreation(const Value& request, const Value& mapped, const Value& handler);

  Ref<containers::Hierarchy> data_;
  Ref<rt::Dict> ids_;
  int creationTokenId_ = 0;
  Ref<closures::Requests> creationHandlers_;
};

}  // namespace orv::mvscore
