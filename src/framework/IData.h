#pragma once

#include "runtime/Sym.h"
#include "runtime/Value.h"

namespace orv {

using rt::Sym;
using rt::Value;

/// Anything with keyed data: entities and observable collections.
class IData {
 public:
  /// The value at a key (for an entity, a dotted path too); null when there is none.
  virtual Value lookup(Sym key) = 0;
  /// Writes every key of a holder.
  virtual Value apply(const Value& data) = 0;

 protected:
  ~IData() = default;
};

/// What the dynamic helpers need of an entity beyond `IData`: a single-key write through its
/// write pipeline, answering the guard verdict.
class IEntity : public IData {
 public:
  virtual Value call(Sym key, const Value& value) = 0;
  /// Throws when writing `owner` to `ownerKey` would be refused. A collection asks each item it
  /// takes in before it changes anything, so a refused item leaves every list and owner as it was.
  virtual void refuseOwner(Sym ownerKey, const Value& owner) const {
    (void)ownerKey;
    (void)owner;
  }

 protected:
  ~IEntity() = default;
};

}  // namespace orv
