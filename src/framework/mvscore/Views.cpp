/*
 * Turns each "created" event of the model store into new views, chosen by the model's key. The
 * store must be in the context before `construct` runs, because it is looked up only once.
 */
#include "framework/mvscore/Views.h"

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/mvscore/Models.h"
#include "runtime/ClassInfo.h"
#include "runtime/Reflect.h"

namespace orv::mvscore {

ORV_DEFINE_CLASS(Views, "mvscore.Views") {
  c.property("_classes", [](Views& v) { return Value(v.classes_); });
  c.constructor([](rt::Args a) { return Ref<Object>(Views::create(rt::arg(a, 0))); });
}

Ref<Views> Views::create(const Value& config) {
  auto v = rt::make<Views>();
  v->construct(config);
  return v;
}

namespace {

void makeView(const Value& cls, const Value& instance) {
  rt::ClassRef* ref = cls.classRef();
  // An entry that is no class stops with an error at the first model of its key, not when the
  // configuration is read.
  if (!ref) throw rt::Error("Invalid view class " + rt::toString(cls));
  (void)ref->info().create(std::vector<Value>{rt::record({{"model", instance}})});
}

}  // namespace

void Views::construct(const Value& config) {
  classes_ = rt::Dict::makeHash();
  Value given = Dynamo::get(config, ORV_SYM("classes"));
  if (!given.isNull()) Dynamo::iterate(given, [&](Sym k, const Value& v) { classes_->set(k, v); });

  auto* store = Context::lookup(ORV_SYM("models")).as<Models>();
  // Without a store the table is still filled, but no listener is attached and no views are made.
  if (!store) return;
  // The listener holds the table, not the factory, so the factory may be let go.
  Ref<rt::Dict> table = classes_;
  hook_ = store->events->on(ORV_SYM("created"), rt::fn([table](Value instance) {
    Value entry = table->get(Sym(rt::toString(Dynamo::get(instance, ORV_SYM("model")))));
    // A key without an entry simply gets no view. Since the store emits "created" before it
    // applies the data, the views exist when the model's first values arrive.
    if (entry.isNull()) return;
    if (entry.isListLike()) {
      for (const Value& cls : rt::itemsOf(entry)) makeView(cls, instance);
    } else {
      makeView(entry, instance);
    }
  }));
}

}  // namespace orv::mvscore
