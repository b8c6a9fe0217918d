/*
 * Keeps models in a two-level table by key and id, and exchanges their changes with bound services
 * as CRUD messages. `create` settles nested requests first; `runCreation` then either takes the
 * next local id and builds the model through `updateInstance`, or sends the request out when there
 * are no local counters. `updateInstance` is the one place that makes models, and `apply` uses it
 * too, so an incoming update creates the model it names. Outgoing data passes through
 * `exportModel`, which swaps models for references, and `updateInstance` swaps references back
 * into models.
 */
#include "framework/mvscore/Models.h"

#include <limits>

#include "framework/Dynamo.h"
#include "framework/closures/Lock.h"
#include "framework/containers/CUpdate.h"
#include "framework/mvscore/CRUD.h"
#include "framework/mvscore/Model.h"
#include "framework/mvscore/ModelRef.h"
#include "framework/mvscore/ModelRequest.h"
#include "runtime/ClassInfo.h"
#include "runtime/List.h"
#include "runtime/Reflect.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(Models, "mvscore.Models") {
  c.field("classes", &Models::classes, rt::keepsObject)
      .field("defaultModel", &Models::defaultModel)
      .property("_data", [](Models& m) { return Value(m.data_); })
      .property("_ids", [](Models& m) { return Value(m.ids_); })
      .property("_creationTokenId", [](Models& m) { return m.creationTokenId_; })
      .property("_creationHandlers", [](Models& m) { return Value(m.creationHandlers_); })
      .method("drop", [](Models& m) { m.drop(); })
      .method("filter", &Models::filter)
      .method("instance", &Models::instance)
      .method("read", &Models::read)
      .method("delete", &Models::delete_)
      .method("update", &Models::update)
      .method("create", &Models::create)
      .method("updateInstance", &Models::updateInstance)
      .method("exportModel", &Models::exportModel);
  c.constructor([](rt::Args a) { return Ref<Object>(Service::create<Models>(rt::arg(a, 0))); });
}

namespace {

Sym keySym(const std::string& model) { return Sym(model); }

// The path of a model in `data_`: the key picks the outer entry, the id the one in the inner int
// hash, so ("tree", 4) gives ["tree", 4].
Value pathOf(const std::string& model, int id) { return rt::array({Value(model), Value(id)}); }

const Value& creationTokenKey() {
  static const Value k(ORV_SYM("creationToken"));
  return k;
}

}  // namespace

// The defaults are set before the base runs, because `Service::construct` writes the remaining
// configuration keys over them, such as `defaultModel`. `ids` and `classes` are used up here and
// taken out of what the base merges.
void Models::construct(const Value& config) {
  creationTokenId_ = 0;
  data_ = rt::make<containers::Hierarchy>(
      rt::array({containers::ContainerMode::Hash(), containers::ContainerMode::IntHash()}));
  // A queued creation waits for the notice that carries its token.
  creationHandlers_ = rt::make<closures::Requests>(rt::fn([](Value token, Value notice) -> Value {
    if (notice.isNull()) return {};
    if (rt::toString(Dynamo::get(notice, ORV_SYM("creationToken"))) != rt::toString(token)) return {};
    return Dynamo::get(notice, ORV_SYM("instance"));
  }));
  defaultModel = Model::staticClass().value();
  Value ids = Dynamo::get(config, ORV_SYM("ids"));
  // Counters exist when `ids` is missing or true. With false `ids_` stays null, and `runCreation`
  // takes that as the sign to leave the creation to a bound service.
  ids_ = ids.isNull() || toBool(ids) ? rt::Dict::makeHash() : nullptr;
  classes = rt::Dict::makeHash();
  Value given = Dynamo::get(config, ORV_SYM("classes"));
  if (!given.isNull()) Dynamo::iterate(given, [&](Sym k, const Value& v) { classes->set(k, v); });
  Service::construct(config.isNull() ? config : Dynamo::exclude(config, rt::array({"ids", "classes"})));
}

// Collects the models before dropping the first one, since a model's `drop` may run code that
// changes the registry during the walk. The list also keeps them alive until the end. The token
// counter is not reset, so tokens go on being distinct.
void Models::drop() {
  Ref<Models> keep(this);
  std::vector<Value> all;
  Value byKey = data_->lookup(Value());
  if (rt::Dict* d = byKey.dict())
    for (const auto& e : d->entries())
      if (rt::IntHash* h = e.value.intHash())
        for (const auto& i : h->entries()) all.push_back(i.value);
  for (const Value& v : all)
    if (auto* m = v.as<Model>()) m->drop();
  data_->drop();
  if (ids_) ids_->clear();
}

Value Models::filter(const std::string& model, const Value& query) {
  auto out = rt::List::make();
  Value byId = data_->lookup(rt::array({Value(model)}));
  rt::IntHash* h = byId.intHash();
  if (!h) return Value(out);
  // A snapshot, because a query function may add or remove models while it runs.
  std::vector<Value> items;
  for (const auto& e : h->entries()) items.push_back(e.value);
  for (const Value& inst : items) {
    bool pass = query.isFunction() ? toBool(query(inst)) : Dynamo::matchQuery(inst, query);
    if (pass) out->add(inst);
  }
  return Value(out);
}

Ref<Model> Models::instance(const std::string& model, int id) {
  Value byId = data_->lookup(rt::array({Value(model)}));
  rt::IntHash* h = byId.intHash();
  if (!h) return nullptr;
  return Ref<Model>(h->get(id).as<Model>());
}

void Models::read(const std::string& model, int id) { emit(ORV_SYM("data"), CRUD::Read(Value(model), Value(id))); }

void Models::delete_(const std::string& model, int id) {
  Ref<Models> keep(this);
  // The model leaves the registry before the message goes out, so a listener on "data" no longer
  // finds it.
  if (!instance(model, id)) return;
  data_->drop(pathOf(model, id));
  emit(ORV_SYM("data"), CRUD::Delete(Value(model), Value(id)));
}

void Models::update(const std::string& model, int id, const Value& data) {
  emit(ORV_SYM("data"), CRUD::Update(Value(model), Value(id), exportModel(data)));
}

Value Models::exportModel(const Value& value) {
  return Dynamo::mapTree(value, rt::fn([](Value v) -> Value {
    // The test is for a non-null `modelRef`, not for the class `Model`; an entity without one
    // passes through unchanged.
    if (auto* e = v.as<Entity>()) {
      Ref<Entity> keep(e);
      Value r = e->lookup(ORV_SYM("modelRef"));
      if (!r.isNull())
        return ModelRef::make(rt::toString(Dynamo::get(r, ORV_SYM("model"))), Dynamo::get(r, ORV_SYM("id")).intValue());
    }
    return v;
  }));
}

void Models::create(const Value& request, const Value& handler) {
  Ref<Models> keep(this);
  auto* req = request.as<ModelRequest>();
  if (!req) {
    if (request.isNull()) return;
    for (const Value& item : rt::itemsOf(request)) create(item, Value());
    return;
  }
  auto lock = rt::make<closures::Lock>();
  // Models in the data travel as references; nested requests are created first, each holding the
  // lock until its reference knows the new model's id.
  Value leaf = rt::fn([this, lock](Value v) -> Value {
    if (auto* m = v.as<Model>()) return ModelRef::make(m->model, m->id);
    if (auto* nested = v.as<ModelRequest>()) {
      // The id 0 only fills the place. The callback writes the real id into this same object,
      // which `mapped` holds too, so the reference must stay shared and not be copied before the
      // lock opens.
      Value ref = ModelRef::make(rt::toString(nested->model), 0);
      lock->add();
      create(v, rt::fn([ref, lock](Value created) {
        ref.as<ModelRef>()->id = Dynamo::get(created, ORV_SYM("id")).intValue();
        lock->drop();
      }));
      return ref;
    }
    return v;
  });
  // Null data becomes an empty record, because `runCreation` writes the creation token into it.
  Value mapped = req->data.isNull() ? Value(rt::Dict::makeHash()) : Dynamo::mapTree(req->data, leaf);
  // The waiting request holds the store weakly, so an unfinished creation does not keep it alive;
  // if the store is gone, nothing is created.
  rt::Weak<Models> weak(this);
  lock->request(rt::fn([weak, request, mapped, handler](Value) {
    if (Ref<Models> self = weak.lock()) self->runCreation(request, mapped, handler);
  }));
}

void Models::runCreation(const Value& request, const Value& mapped, const Value& handler) {
  Ref<Models> keep(this);
  auto* req = request.as<ModelRequest>();
  const std::string key = rt::toString(req->model);
  // The counter is shared by all keys and grows with each creation: key "tree" at counter 3 gives
  // "tree_3" and leaves 4.
  const std::string token = key + "_" + std::to_string(creationTokenId_++);
  Dynamo::set(mapped, ORV_SYM("creationToken"), Value(token));

  if (!handler.isNull()) {
    rt::Weak<Models> weak(this);
    HookRef onError = events->on(
        ORV_SYM("error"),
        rt::fn([weak, token](Value error) {
          Ref<Models> self = weak.lock();
          if (self && rt::toString(Dynamo::get(error, ORV_SYM("creationToken"))) == token) self->creationHandlers_->drop();
        }),
        true);
    // Must be registered before the creation below, since `updateInstance` sends the notice with
    // the token while it runs. The error listener is removed before the handler is called, so it
    // does not outlive a creation that succeeded.
    creationHandlers_->request(Value(token), rt::fn([onError, handler](Value created) {
      if (onError) onError->drop();
      handler(created);
    }));
  }

  // Without local counters no model is made here. The request leaves as a `Create` message, and
  // the model comes in later through `apply` as an `Update` with its id.
  if (!ids_) {
    emit(ORV_SYM("data"), CRUD::Create(Value(key), exportModel(request)));
    return;
  }
  // A key seen for the first time starts at id 0 and leaves 1 in the counter. The counter moves
  // before the model is built, because a "created" listener may create another model of the same
  // key and would otherwise get the same id.
  Value next = ids_->get(keySym(key));
  const int id = next.isNull() ? 0 : next.intValue();
  ids_->set(keySym(key), Value(id + 1));
  // The first call makes the model and applies the data. By the second the model is registered, so
  // `extraData` may hold a reference to it.
  updateInstance(key, id, mapped);
  updateInstance(key, id, req->extraData);
  emit(ORV_SYM("data"),
       CRUD::Update(Value(key), Value(id), exportModel(Dynamo::exclude(mapped, rt::array({creationTokenKey()})))));
}

// Calls itself for each reference in the data. Those calls pass null data, which holds no further
// references, so the recursion ends there; a model created empty this way gets its content from a
// later update.
Ref<Model> Models::updateInstance(const std::string& model, int id, const Value& data) {
  Ref<Models> keep(this);
  // The counter goes above every id it meets; the largest Int leaves it nowhere to go.
  if (id == std::numeric_limits<int32_t>::max()) throw rt::Error("Model id out of range: " + model + " " + std::to_string(id));
  Value mapped;
  if (!data.isNull()) {
    // References become the models they name, created empty when they do not exist yet.
    mapped = Dynamo::mapTree(Dynamo::exclude(data, rt::array({creationTokenKey()})), rt::fn([this](Value v) -> Value {
      if (auto* r = v.as<ModelRef>()) return Value(updateInstance(r->model, r->id, Value()));
      return v;
    }));
    Dynamo::set(mapped, ORV_SYM("service"), Value(true));
  }

  // Looked up only after the mapping, since a reference in the data may name this very model and
  // have created it just now.
  Ref<Model> inst = instance(model, id);
  if (inst) {
    inst->apply(mapped);
  } else {
    Value cls = classes->get(keySym(model));
    if (cls.isNull()) cls = defaultModel;
    rt::ClassRef* ref = cls.classRef();
    if (!ref) throw rt::Error("Can't find model class for " + model + " and there is no default");
    Ref<Object> made = ref->info().create(std::vector<Value>{rt::record({{"model", Value(model)}, {"id", Value(id)}})});
    inst = rt::refCast<Model>(made);
    if (!inst) throw rt::Error("The model class " + ref->info().path() + " of " + model + " is no mvscore.Model");
    // Registered before "created" is sent, so listeners can find the model by key and id. The data
    // follows after that, so whatever a listener attaches is already in place when the first
    // values arrive.
    data_->apply(pathOf(model, id), Value(inst));
    emit(ORV_SYM("created"), Value(inst));
    inst->apply(mapped);
    // Read from `data`, because the token was left out of `mapped`. The notice goes out last, so
    // the waiting handler gets a model that has its data.
    Value token = Dynamo::get(data, ORV_SYM("creationToken"));
    if (!token.isNull())
      creationHandlers_->update(rt::record({{"instance", Value(inst)}, {"creationToken", token}}));
  }

  if (ids_) {
    // Ids handed out later never collide with ids that arrived from a service.
    Value next = ids_->get(keySym(model));
    // With the counter at 3, an arriving id 7 moves it to 8, while an arriving id 2 leaves it at
    // 3.
    if (next.isNull() || (next.isNumber() && next.intValue() <= id)) ids_->set(keySym(model), Value(id + 1));
  }
  return inst;
}

// Values that are no CRUD message are ignored. An update goes straight to `updateInstance`, which
// emits no "data", so it is not sent back to its sender.
void Models::apply(const Value& message) {
  if (!CRUD::is(message)) return;
  Ref<Models> keep(this);
  const std::string key = rt::toString(CRUD::arg(message, 0));
  const int id = CRUD::arg(message, 1).intValue();
  switch (CRUD::caseOf(message)) {
    case CRUD::Case::Create:
      throw rt::Error("Can't create model by another service request");
    case CRUD::Case::Read:
      // The answer to a read is an `Update` with the exported fields; for an unknown model there
      // is no answer.
      if (Ref<Model> inst = instance(key, id))
        emit(ORV_SYM("data"), CRUD::Update(Value(key), Value(id), exportModel(inst->lookup(ORV_SYM("fields")))));
      return;
    case CRUD::Case::Update:
      updateInstance(key, id, CRUD::arg(message, 2));
      return;
    case CRUD::Case::Delete:
      // Unlike `delete_`, this drops the model and emits no `Delete`. `inst` keeps the model alive
      // between leaving the registry and its own `drop`.
      if (Ref<Model> inst = instance(key, id)) {
        data_->drop(pathOf(key, id));
        inst->drop();
      }
      return;
  }
}

}  // namespace orv::mvscore
