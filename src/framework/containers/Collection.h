#pragma once

#include <unordered_set>

#include "framework/IData.h"
#include "runtime/Dict.h"
#include "runtime/List.h"
#include "runtime/Registry.h"

namespace orv::containers {

struct UpdateParts;

using rt::Ref;
using rt::Sym;
using rt::Value;

/// An owner's ordered set of subordinate objects, kept under one of the owner's keys (its
/// `category`). Changes arrive as `CUpdate` notices through `apply`, which keeps three things
/// consistent: the list, each item's back-reference to the owner (under `itemOwnerKey`) and an
/// index from item id (under `itemIdKey`) to item. An item joining is first taken out of the
/// collection of the same category of its previous owner.
///
/// The owner is held weakly when it is an object of a class (it holds this collection), strongly
/// when it is a record.
class Collection : public rt::Object, public IData {
  ORV_CLASS(Collection, rt::Object)

 public:
  /// Reads owner, category, itemOwnerKey, itemIdKey and rememberDropped from the parameters.
  static Ref<Collection> make(const Value& params);

  Value apply(const Value& update) override;
  /// The item registered under an id; with a null key, a new linked list of all items.
  Value lookup(Sym key) override;
  /// An iterator over the live list.
  Value iterator();
  void appendItem(const Value& item);
  void removeItem(const Value& item, bool viaOwner = false);
  /// Forgets list, aliases and owner; with `dropItems`, drops every item that is an entity first.
  void drop(bool dropItems = false);

  [[nodiscard]] Value owner() const;
  void setOwner(const Value& owner);
  /// The owner, when it is an object of a class.
  [[nodiscard]] const rt::Object* partOf() const override { return ownerObject_.get(); }
  /// The list of items (a linked list unless replaced by name).
  [[nodiscard]] const Value& list() const { return list_; }
  [[nodiscard]] size_t size() const;
  /// Calls `f` with each item in order; items added during the walk are visited. The walk holds
  /// the list it started on, so `f` may drop or replace the collection's list meanwhile.
  template <class F>
  void forEachItem(F&& f) const {
    Value list = list_;
    if (auto* l = list.list()) {
      for (size_t i = 0; i < l->size(); ++i) f(Value(l->items()[i]));
    } else if (!list.isNull()) {
      forEachDynamic(f);
    }
  }

  Value itemOwnerKey;
  Value itemIdKey;
  Value category;
  bool rememberDropped = true;

 private:
  Ref<rt::List> resolve(const Value& items);
  void registerAlias(const Value& item);
  void recordUpdate(const Value& data, Ref<rt::List>& appended, Ref<rt::List>& removed);
  void forEachDynamic(const std::function<void(const Value&)>& f) const;
  /// Whether the list already holds this very item.
  bool holds(const Value& item);
  /// The item's owner as the item holds it.
  Value ownerOf(const Value& item) const;
  /// Throws when the item would refuse this collection's owner.
  void refuseOwnerOf(const Value& item);
  /// Throws when an item the update would bring in refuses this collection's owner.
  void refuseNewcomers(const UpdateParts& parts);
  /// Lists the item, asked already, and tells it its owner.
  void takeItem(const Value& item);

  Ref<rt::Dict> aliases_ = rt::Dict::makeHash();
  Value list_ = Value(rt::List::make());
  // The objects of the list, so that appending one more does not walk them all. Rebuilt when the
  // list is not the one they were taken from, or its size says it changed behind our back.
  std::unordered_set<const rt::Object*> held_;
  Value heldFrom_;
  rt::Weak<rt::Object> ownerObject_;
  Value ownerValue_;
};

/// Writes `value` under `key` of an arbitrary object: `call` on an entity, otherwise the object's
/// function member of that name is called with it (an array is the argument list); nothing else.
void memberCall(const Value& target, Sym key, const Value& value);

}  // namespace orv::containers
