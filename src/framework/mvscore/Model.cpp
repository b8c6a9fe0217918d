/*
 * Carries model changes from guards to storage, listeners and the model store. `apply` gathers the
 * accepted keys into one record and `commit` writes it, emits "updated" and then tells the store,
 * unless the record came from a service. Single-key writes are wrapped in a record and take the
 * same route. The store is looked up in the context on each use, and without one the steps that
 * need it are skipped.
 */
#include "framework/mvscore/Model.h"

#include "framework/Dynamo.h"
#include "framework/GResult.h"
#include "framework/mvscore/Models.h"
#include "runtime/Reflect.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(Model, "mvscore.Model") {
  c.field("id", &Model::id)
      .field("model", &Model::model)
      .property("_fields", [](Model& m) { return m.fields_; })
      .method("sync", &Model::sync)
      .method("fields", &Model::fields)
      .method("modelRef", &Model::modelRef);
  c.constructor([](rt::Args a) { return Ref<Object>(Entity::create<Model>(rt::arg(a, 0))); });
}

namespace {

/// The verdict of a path key that was written whole at the entity holding it.
bool forwarded(const Value& verdict) {
  // Such a key has already been written elsewhere, so `apply` leaves it out of the record it
  // commits.
  Value reason = GResult::reason(verdict);
  return reason.isString() && reason.str() == "_entity_call_forwarded_";
}

}  // namespace

void Model::construct(const Value& params) {
  // True for `Model` itself only; any subclass gets strict as its default.
  const bool plain = classInfo() == &Model::staticClass();
  Value defaults = rt::record({{"guards", rt::record({{"model", Entity::invalidate(Value())}, {"id", Entity::invalidate(Value())}})},
                               {"strict", Value(!plain)}});
  Value merged = Dynamo::m(defaults, params);
  model = rt::toString(Dynamo::get(merged, ORV_SYM("model")));
  id = Dynamo::get(merged, ORV_SYM("id")).intValue();
  Value declared = Dynamo::get(merged, ORV_SYM("fields"));
  if (!declared.isNull()) {
    auto names = rt::List::make();
    for (const Value& f : rt::itemsOf(declared)) names->add(f);
    fields_ = Value(names);
  }
  // These three keys were taken over into members above, so the entity does not receive them as
  // data.
  Entity::construct(Dynamo::exclude(merged, rt::array({"model", "id", "fields"})));
}

Ref<Models> Model::store() {
  Value models = Dynamo::get(context_, ORV_SYM("models"));
  return Ref<Models>(models.as<Models>());
}

void Model::drop() {
  if (isDropped()) return;
  // Holds a reference so that the object outlives the store's deletion, which may let go of it,
  // and `Entity::drop` can still run.
  Ref<Model> keep(this);
  if (Ref<Models> s = store()) s->delete_(model, id);
  Entity::drop();
}

Value Model::apply(const Value& data) {
  if (data.isNull()) return {};
  Ref<Model> keep(this);
  if (Entity* h = hub()) return h->apply(data);
  // The guards judge each key; what they accept is committed as one record, so that one write
  // makes one message and a service's marker travels with the keys it came with.
  auto accepted = rt::Dict::makeHash();
  Dynamo::iterate(data, [&](Sym key, const Value& value) {
    if (key.isNull()) return;
    Value verdict = applySingleKey(key, value);
    switch (GResult::caseOf(verdict)) {
      case GResult::Case::Valid:
        accepted->set(key, value);
        break;
      case GResult::Case::Constrained:
        // A constrained key is committed with the guard's value, not with the one passed in.
        if (!forwarded(verdict)) accepted->set(key, GResult::value(verdict));
        break;
      case GResult::Case::Invalid:
        break;
    }
  });
  commit(Value(accepted));
  return {};
}

void Model::commitSingleKey(Sym key, const Value& value) {
  auto record = rt::Dict::makeHash();
  // A null key leaves the record empty, and `commit` then returns before emitting anything.
  if (!key.isNull()) record->set(key, value);
  commit(Value(record));
}

void Model::commit(const Value& record) {
  if (record.isNull()) return;
  Ref<Model> keep(this);
  // For {service: true, a: 1}, only `a` is committed and announced, and the store is not told, so
  // the change does not go back out to the services.
  const bool fromService = toBool(Dynamo::get(record, ORV_SYM("service")));
  // The marker is not committed: a plain model would keep it as data and send it on.
  Value own = fromService ? Dynamo::exclude(record, rt::array({"service"})) : record;
  // The call names `Entity` explicitly: this class's own override calls `commit` and would recurse
  // without end.
  for (Sym k : Dynamo::keyList(own)) Entity::commitSingleKey(k, Dynamo::get(own, k));
  // Committing a key can lead to a drop, after which nothing is announced or sent.
  if (isDropped()) return;

  // All keys were committed above, but only declared ones are announced: with fields [a] and {a:
  // 1, b: 2}, listeners and store get {a: 1}. Without a declaration they get the whole record.
  Value changed = fields_.isNull() ? own : Dynamo::extract(own, fields_);
  if (Dynamo::keyList(changed).empty()) return;
  emit(ORV_SYM("updated"), changed);
  if (!fromService)
    if (Ref<Models> s = store()) s->update(model, id, changed);
}

void Model::sync() {
  if (Ref<Models> s = store()) s->read(model, id);
}

Value Model::fields() {
  auto out = rt::Dict::makeHash();
  // A strict model without declared fields answers an empty map, whatever it has stored.
  if (strict()) {
    if (!fields_.isNull())
      for (const Value& f : rt::itemsOf(fields_)) {
        Sym k = f.isString() ? f.sym() : Sym(rt::toString(f));
        out->set(k, lookupSingleKey(k));
      }
  } else if (data_) {
    for (const auto& e : data_->entries()) out->set(e.key, e.value);
  }
  return Value(out);
}

Value Model::modelRef() { return rt::record({{"model", Value(model)}, {"id", Value(id)}}); }

}  // namespace orv::mvscore
