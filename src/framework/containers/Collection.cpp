/*
 * Turns an update into additions and removals and carries them out on the list, the name index and
 * the items' owner references. `apply` splits the update into parts, has the newcomers asked
 * whether they refuse the owner, resolves names to items, then runs `takeItem` and `removeItem` on
 * the results and returns what happened as one `AppendRemove` notice. Asking has to come before
 * resolving, because resolving already registers names. A set of object pointers shadows the list
 * to make membership tests quick, and the methods that add or remove an item keep it in step.
 */
#include "framework/containers/Collection.h"

#include <optional>

#include "framework/Dynamo.h"
#include "framework/containers/CUpdate.h"
#include "runtime/Array.h"
#include "runtime/Reflect.h"

namespace orv::containers {

ORV_DEFINE_CLASS(Collection, "containers.Collection") {
  // Writing null gives an empty dictionary, because the other methods use `aliases_` without
  // testing it.
  c.property("_aliases", [](Collection& s) { return Value(s.aliases_); },
             [](Collection& s, Ref<rt::Dict> d) { s.aliases_ = d ? d : rt::Dict::makeHash(); })
      .property("_list", [](Collection& s) { return s.list_; }, [](Collection& s, Value v) { s.list_ = v; })
      .field("itemOwnerKey", &Collection::itemOwnerKey)
      .field("itemIdKey", &Collection::itemIdKey)
      .field("category", &Collection::category)
      .property("owner", &Collection::owner, &Collection::setOwner)
      .field("rememberDropped", &Collection::rememberDropped)
      .method("drop", [](Collection& s, bool dropItems) { s.drop(dropItems); })
      .method("removeItem", [](Collection& s, Value item, bool viaOwner) { s.removeItem(item, viaOwner); })
      .method("appendItem", &Collection::appendItem)
      .method("iterator", &Collection::iterator)
      .method("lookup", [](Collection& s, Sym key) { return s.lookup(key); })
      .method("apply", [](Collection& s, Value update) { return s.apply(update); });
  c.constructor([](rt::Args a) { return Ref<Object>(Collection::make(rt::arg(a, 0))); });
}

void memberCall(const Value& target, Sym key, const Value& value) {
  if (auto* e = target.as<IEntity>()) {
    // The call may make others let go of the entity, so it is held until the call returns.
    rt::Ref<rt::Object> keep(target.object());
    e->call(key, value);
    return;
  }
  if (!target.isObject() || !Dynamo::hasField(target, key)) return;
  Value f = Dynamo::get(target, key);
  if (!f.isFunction()) return;
  if (auto* a = value.array()) {
    f(rt::Args(a->items()));
  } else {
    f(value);
  }
}

Ref<Collection> Collection::make(const Value& params) {
  auto c = rt::make<Collection>();
  Value remember = Dynamo::get(params, Sym("rememberDropped"));
  c->rememberDropped = remember.isNull() ? true : toBool(remember);
  Dynamo::merge(Value(c), params);
  return c;
}

Value Collection::owner() const {
  if (Object* o = ownerObject_.get()) return Value(o);
  return ownerValue_;
}

// Both slots are cleared first, so at most one is filled. Once a weakly held owner is gone,
// `owner` falls through to the empty value and answers null.
void Collection::setOwner(const Value& owner) {
  ownerObject_.reset();
  ownerValue_ = Value();
  if (owner.isInstance()) {
    ownerObject_.reset(owner.object());
  } else {
    ownerValue_ = owner;
  }
}

size_t Collection::size() const {
  if (auto* l = list_.list()) return l->size();
  if (auto* a = list_.array()) return a->size();
  return 0;
}

void Collection::forEachDynamic(const std::function<void(const Value&)>& f) const { rt::forEachItem(list_, f); }

void Collection::registerAlias(const Value& item) {
  if (itemIdKey.isNull()) return;
  // Ids and a key that is no string are turned into text: an item with id 7 is registered under
  // "7" and found by that name.
  Value id = Dynamo::get(item, itemIdKey.sym().isNull() ? Sym(toString(itemIdKey)) : itemIdKey.sym());
  if (!id.isNull()) aliases_->set(Sym(toString(id)), item);
}

// A string stands for the item registered under it, while anything else is taken as the item
// itself and registered on the way. A later string in the same sequence can therefore name an item
// that came earlier in it.
Ref<rt::List> Collection::resolve(const Value& items) {
  auto out = rt::List::make();
  rt::forEachItem(items, [&](const Value& v) {
    if (v.isString()) {
      out->add(aliases_->get(v.sym()));
    } else {
      registerAlias(v);
      out->add(v);
    }
  });
  return out;
}

// The value under a name decides: a data object takes the name over, null gives the name up, and
// any other value is passed into the item already there without touching the list. With a naming A
// and b naming B, the record a: null, b: C yields A and B as removed and C as appended.
void Collection::recordUpdate(const Value& data, Ref<rt::List>& appended, Ref<rt::List>& removed) {
  appended = rt::List::make();
  removed = rt::List::make();
  Dynamo::iterate(data, [&](Sym key, const Value& value) {
    Value existing = aliases_->get(key);
    if (value.as<IData>()) {
      // The same item under the same name is no change; going on would report it as both removed
      // and appended.
      if (existing.same(value)) return;
      removed->add(existing);
      aliases_->set(key, value);
      appended->add(value);
    } else if (!value.isNull()) {
      if (auto* d = existing.as<IData>()) {
        rt::Ref<rt::Object> keep(existing.object());
        d->apply(value);
      } else {
        Dynamo::eMerge(existing, value);
      }
    } else {
      aliases_->remove(key);
      removed->add(existing);
    }
  });
}

/// What an update says, part by part: records to apply by name, items to append, items to remove,
/// a new order. A part that is there is resolved even when it is null.
struct UpdateParts {
  std::optional<Value> records, appended, removed, order;
};

namespace {
UpdateParts partsOf(const Value& update) {
  UpdateParts parts;
  if (update.isTree() || update.isClass()) {
    parts.records = update;
  } else if (CUpdate::is(update)) {
    auto* e = update.enumValue();
    switch (static_cast<CUpdate::Case>(e->index())) {
      case CUpdate::Case::Append: parts.appended = e->arg(0); break;
      case CUpdate::Case::Remove: parts.removed = e->arg(0); break;
      case CUpdate::Case::AppendRemove:
        // A null argument means the part is absent. `apply` writes its own notice this way, so
        // that notice can be applied to another collection as it is.
        if (!e->arg(0).isNull()) parts.appended = e->arg(0);
        if (!e->arg(1).isNull()) parts.removed = e->arg(1);
        break;
      case CUpdate::Case::Apply: parts.records = e->arg(0); break;
      case CUpdate::Case::ApplyRearrange:
        parts.records = e->arg(0);
        parts.order = e->arg(1);
        break;
    }
  } else if (!update.isNull() && rt::isIterable(update)) {
    // Any other sequence is the complete new content in its new order, not an addition.
    parts.order = update;
  }
  return parts;
}
}  // namespace

void Collection::refuseNewcomers(const UpdateParts& parts) {
  if (itemOwnerKey.isNull()) return;
  // Reads only: names are looked up, not registered.
  auto ask = [&](const Value& v) {
    // Items already listed are not asked again, and items to be removed are not asked at all.
    const Value item = v.isString() ? aliases_->get(v.sym()) : v;
    if (!holds(item)) refuseOwnerOf(item);
  };
  if (parts.records && !parts.records->isNull())
    Dynamo::iterate(*parts.records, [&](Sym, const Value& v) {
      // Plain values only alter an item that is already registered, so they bring in no newcomer.
      if (v.as<IData>()) ask(v);
    });
  for (const auto* items : {&parts.appended, &parts.order})
    if (*items && !(*items)->isNull()) rt::forEachItem(**items, ask);
}

Value Collection::apply(const Value& update) {
  Ref<Collection> keep(this);
  const UpdateParts parts = partsOf(update);
  // Every item the update brings in is asked before anything changes: a refused one leaves the
  // list, the names and every owner as they were.
  refuseNewcomers(parts);
  Ref<rt::List> appended, removed, rearranged;
  if (parts.records) recordUpdate(*parts.records, appended, removed);
  if (parts.appended) appended = resolve(*parts.appended);
  if (parts.removed) removed = resolve(*parts.removed);
  if (parts.order) {
    rearranged = resolve(*parts.order);
    // The difference is taken while `list_` is still the old list. From a, b, c to the order c, a,
    // d it gives d as appended and b as removed.
    Value diff = Dynamo::difference(list_, Value(rearranged));
    appended = rt::List::make();
    removed = rt::List::make();
    rt::forEachItem(Dynamo::get(diff, Sym("absent")), [&](const Value& v) { appended->add(v); });
    rt::forEachItem(Dynamo::get(diff, Sym("unique")), [&](const Value& v) { removed->add(v); });
  }
  // The new list goes in before the items are taken: `takeItem` then finds them listed and does
  // not push them a second time, but still tells them their owner. Likewise `removeItem` finds
  // nothing to erase for the departed ones and just clears their owner.
  if (rearranged) list_ = Value(rearranged);
  // Additions run before removals, so an item named in both parts ends up outside the list.
  if (appended)
    for (size_t i = 0; i < appended->size(); ++i) takeItem(Value(appended->items()[i]));
  if (removed)
    for (size_t i = 0; i < removed->size(); ++i) removeItem(Value(removed->items()[i]));
  Value notice = CUpdate::AppendRemove(appended ? Value(appended) : Value(), removed ? Value(removed) : Value());
  Value own = owner();
  // Only an owner that is no entity is called with the notice here; for an entity the notice is
  // just the return value.
  if (!own.as<IEntity>() && !category.isNull()) memberCall(own, category.sym(), notice);
  return notice;
}

Value Collection::lookup(Sym key) {
  if (key.isNull()) {
    auto copy = rt::List::make();
    forEachItem([&](const Value& v) { copy->add(v); });
    return Value(copy);
  }
  return aliases_->get(key);
}

Value Collection::iterator() { return Value(rt::iteratorOf(list_)); }

namespace {
bool holdsIdentical(const Value& list, const Value& item) {
  bool found = false;
  if (auto* l = list.list()) {
    for (const auto& v : l->items())
      if (v.same(item)) return true;
    return false;
  }
  rt::forEachItem(list, [&](const Value& v) { found = found || v.same(item); });
  return found;
}
}  // namespace

bool Collection::holds(const Value& item) {
  const rt::Object* o = item.object();
  auto* l = list_.list();
  // The pointer set covers objects in a linked list. Values without an object, and lists of
  // another kind, are compared one by one.
  if (!o || !l) return holdsIdentical(list_, item);
  // A different list or a different count means the set is stale, and it is rebuilt from the list
  // in one walk.
  if (!heldFrom_.same(list_) || held_.size() != l->size()) {
    held_.clear();
    heldFrom_ = list_;
    for (const auto& v : l->items())
      if (v.object()) held_.insert(v.object());
  }
  return held_.contains(o);
}

Value Collection::ownerOf(const Value& item) const {
  // An entity's own member: its lookup would answer with a trait's owner while it has none, and the
  // item would be taken out of its own trait list.
  if (item.as<IEntity>())
    if (const rt::ClassInfo* info = rt::classOf(item); info && info->member(itemOwnerKey.sym()))
      return rt::getField(item, itemOwnerKey.sym());
  return Dynamo::get(item, itemOwnerKey.sym());
}

void Collection::refuseOwnerOf(const Value& item) {
  if (itemOwnerKey.isNull()) return;
  if (const auto* e = item.as<IEntity>()) e->refuseOwner(itemOwnerKey.sym(), owner());
}

void Collection::appendItem(const Value& item) {
  // The question comes first because a refusal throws, and the item must not be listed by then.
  refuseOwnerOf(item);
  takeItem(item);
}

void Collection::takeItem(const Value& item) {
  Ref<Collection> keep(this);
  if (!item.isNull() && !holds(item)) {
    Dynamo::push(list_, item);
    // Without this the counts would differ at the next `holds`, and each append would rebuild the
    // whole set. If the push put another list in place, the set is left for `holds` to rebuild.
    if (item.object() && heldFrom_.same(list_)) held_.insert(item.object());
  }
  if (!category.isNull() && !itemOwnerKey.isNull()) {
    // The previous owner has to be read before the item is told its new one; afterwards the answer
    // would be this owner, and the item would stay in its old collection as well.
    Value previous = ownerOf(item);
    if (!previous.isNull()) {
      Value theirs = Dynamo::get(previous, category.sym());
      auto* other = theirs.as<Collection>();
      // An item re-appended to the collection that already holds it stays where it is.
      if (other && other != this) other->removeItem(item, true);
    }
  }
  // This also runs for an item that was listed already, which is how a rearranged list gets its
  // owners set.
  if (!itemOwnerKey.isNull()) memberCall(item, itemOwnerKey.sym(), owner());
}

void Collection::removeItem(const Value& item, bool viaOwner) {
  Ref<Collection> keep(this);
  Value own = owner();
  if (viaOwner) {
    // An entity owner is sent the removal under its category, and nothing is changed here
    // directly. With any other owner the removal goes on below, as if `viaOwner` were false.
    if (auto* e = own.as<IEntity>()) {
      rt::Ref<rt::Object> keepOwner(own.object());
      e->call(category.sym(), CUpdate::Remove(rt::array({item})));
      return;
    }
  }
  // With `rememberDropped` the name outlives the removal, so a later update can bring the item
  // back by its name alone.
  if (!rememberDropped && !itemIdKey.isNull()) {
    Value id = Dynamo::get(item, itemIdKey.sym());
    if (!id.isNull()) aliases_->remove(Sym(toString(id)));
  }
  if (auto* l = list_.list()) {
    auto& items = l->items();
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (it->same(item)) {
        items.erase(it);
        if (heldFrom_.same(list_)) held_.erase(item.object());
        // Erasing invalidates the iterator, so the walk must end here; one occurrence is removed
        // per call.
        break;
      }
    }
  } else if (auto* a = list_.array()) {
    auto& items = a->items();
    for (auto it = items.begin(); it != items.end(); ++it) {
      if (it->same(item)) {
        items.erase(it);
        break;
      }
    }
  }
  if (own.isNull() || itemOwnerKey.isNull()) return;
  Value current = ownerOf(item);
  // The reference is cleared only while it still points to this owner. An item that has meanwhile
  // gone to another owner keeps that one.
  if (!current.same(own)) return;
  memberCall(item, itemOwnerKey.sym(), Value());
}

void Collection::drop(bool dropItems) {
  Ref<Collection> keep(this);
  if (dropItems) {
    // The items are copied first, since dropping one may take it out of the list being walked.
    std::vector<Value> items;
    forEachItem([&](const Value& v) { items.push_back(v); });
    for (const auto& v : items)
      if (v.as<IEntity>()) rt::callField(v, Sym("drop"));
  }
  // The list becomes null rather than empty: `size` answers 0 and `forEachItem` visits nothing.
  list_ = Value();
  aliases_ = rt::Dict::makeHash();
  setOwner(Value());
}

}  // namespace orv::containers
