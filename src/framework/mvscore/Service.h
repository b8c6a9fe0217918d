#pragma once

#include <string>

#include "framework/Entity.h"

namespace orv::mvscore {

using rt::Ref;
using rt::Value;

/// The base of every service: an event hub (`events`, a non-strict entity every message is written
/// into with `call`) and the bindings that carry messages between services.
///
/// "data" carries a CRUD message to the services bound to this one, "error" an error record.
/// Bindings hold the services weakly: whoever made them (the context) keeps them alive.
class Service : public rt::Object {
  ORV_CLASS(Service, rt::Object)

 public:
  /// Allocates a `T` and constructs it from a configuration record.
  template <class T>
  static Ref<T> create(const Value& config = Value()) {
    auto s = rt::make<T>();
    s->construct(config);
    return s;
  }

  /// Makes `events`, binds to the configuration's `bind` when it is non-null, then writes every
  /// other key of the configuration into the fields of that name.
  virtual void construct(const Value& config);

  /// The other service's "data" goes to this one's `rApply`, this one's "rData" to the other's `apply`.
  virtual void rBind(const Ref<Service>& other);
  /// A two-way link: each side's "data" goes to the other side's `apply`, and the other side's
  /// "error" is raised again on this one.
  virtual void bind(const Ref<Service>& other);
  /// A message read back from the service's own store; the base does nothing.
  virtual void rApply(const Value& message);
  /// A message from a bound service; the base does nothing.
  virtual void apply(const Value& message);

  /// Writes a message as `key` ("data", "rData", "error") into `events`.
  void emit(Sym key, const Value& message);

  Ref<Entity> events;
  std::string name;
};

}  // namespace orv::mvscore
