/*
 * Hands out objects and takes them back for reuse, in two ways. `Pool` keeps its free objects in a
 * queue: `allocate` and `hooked` both draw through `take`, and a "free" event, a dropped hook or a
 * direct call brings the object back through `free`. `FastPool` keeps its items in an array and
 * links the free ones by index, so neither taking nor returning one needs a search.
 */
#include "framework/containers/Pool.h"

#include "framework/Dynamo.h"
#include "framework/IEvents.h"
#include "framework/containers/Collection.h"
#include "runtime/Array.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"

namespace orv::containers {

ORV_DEFINE_CLASS(Pool, "containers.Pool") {
  c.property("_objects", [](Pool& p) { return p.objects_; }, [](Pool& p, Value v) { p.objects_ = v; })
      .property("_generator", &Pool::generator, &Pool::setGenerator)
      .method("free", &Pool::free)
      .method("hooked", [](Pool& p, Value params) { return Value(p.hooked(params)); })
      .method("count", &Pool::count)
      .method("allocate", &Pool::allocate);
  c.constructor([](rt::Args a) { return Ref<Object>(Pool::make(rt::arg(a, 0))); });
}

Pool::Pool(const Value& generator) { setGenerator(generator); }

void Pool::setGenerator(const Value& generator) {
  // A class is wrapped in a function here, so `take` has one form to call and `generator` answers
  // the function, not the class.
  if (auto* cls = generator.classRef()) {
    const rt::ClassInfo* info = &cls->info();
    generator_ = rt::fn([info] { return Value(info->create({})); });
  } else {
    generator_ = generator;
  }
}

Value Pool::take(const Value& params) {
  Value object;
  // `_objects` can be replaced by name, so the store may be a list or an array. With nothing free
  // and no generator function, `object` is still null at the merge.
  if (auto* l = objects_.list(); l && !l->empty()) {
    object = l->pop();
  } else if (auto* a = objects_.array(); a && !a->empty()) {
    object = a->shift();
  } else if (generator_.isFunction()) {
    object = generator_();
  }
  Dynamo::eMerge(object, params);
  return object;
}

Value Pool::allocate(const Value& params) {
  Value object = take(params);
  auto* e = object.as<orv::IEvents>();
  if (!e) return object;
  // One listener per object for as long as both live, added when the object is first handed out:
  // a "free" while the object is already back changes nothing, as `free` keeps an object once.
  Object* o = object.object();
  for (const auto& w : listening_)
    if (w.get() == o) return object;
  std::erase_if(listening_, [](const rt::Weak<Object>& w) { return !w.get(); });
  listening_.emplace_back(o);
  // Both references are weak: the object holds this listener and the pool holds the object once it
  // is free, so strong ones would form a cycle.
  rt::Weak<Pool> weak(this);
  rt::Weak<Object> weakObject(o);
  e->on("free", Value(rt::fn([weak, weakObject](Value) {
          if (Pool* p = weak.get())
            if (Object* freed = weakObject.get()) p->free(Value(freed));
        })));
  return object;
}

namespace {
// The state shared by a hook's drop, its dropped test and its "free" listener; a null `object`
// means the allocation is over.
struct Allocation : rt::Object {
  Value object;
  closures::HookRef listener;
};
}  // namespace

Ref<closures::ProxyHook> Pool::hooked(const Value& params) {
  auto a = rt::make<Allocation>();
  a->object = take(params);
  rt::Weak<Pool> weak(this);
  if (auto* e = a->object.as<orv::IEvents>()) {
    // The allocation holds the object, so a strong reference from the object's listener back to it
    // would keep both alive.
    rt::Weak<Allocation> weakA(a.get());
    a->listener = e->on("free", Value(rt::fn([weak, weakA](Value) {
                          Allocation* al = weakA.get();
                          if (!al || al->object.isNull()) return;
                          // The allocation is ended before the pool gets the object, so a later
                          // drop finds null and cannot return an object already handed to someone
                          // else.
                          Value o = std::move(al->object);
                          al->object = Value();
                          al->listener = nullptr;
                          if (Pool* p = weak.get()) p->free(o);
                        })),
                        true);
  }
  Value drop = rt::fn([a, weak] {
    if (a->object.isNull()) return;
    // The listener goes first; otherwise the "free" written below would run it as well.
    if (a->listener) a->listener->drop();
    a->listener = nullptr;
    Value o = a->object;
    memberCall(o, "free", Value());
    if (Pool* p = weak.get()) p->free(o);
    a->object = Value();
  });
  Value isDropped = rt::fn([a] { return a->object.isNull(); });
  return closures::ProxyHook::make(drop, isDropped);
}

void Pool::free(const Value& object) {
  if (object.isNull()) return;
  bool held = false;
  // Compares by identity and walks all the free objects, so the cost of a return grows with their
  // number.
  rt::forEachItem(objects_, [&](const Value& v) { held = held || v.same(object); });
  if (held) return;
  Dynamo::push(objects_, object);
}

// Counts the objects waiting for reuse, not those in use: two allocations from an empty pool and
// one return give 1.
int Pool::count() const {
  if (auto* l = objects_.list()) return static_cast<int>(l->size());
  return static_cast<int>(rt::itemsOf(objects_).size());
}

ORV_DEFINE_CLASS(FastPool, "containers.FastPool") {
  c.field("_itemClass", &FastPool::itemClass)
      .field("_objects", &FastPool::objects, rt::keepsObject)
      .field("_first", &FastPool::first)
      .method("free", &FastPool::free)
      .method("allocate", &FastPool::allocate);
  c.constructor([](rt::Args a) { return Ref<Object>(rt::make<FastPool>(rt::arg(a, 0))); });
}

// Takes the item freed last. If items 0 and then 2 are freed, `first` is 2 and item 2's `poolNext`
// is 0, so the next calls give 2, then 0, then a new item once `first` is -1.
Value FastPool::allocate() {
  if (first >= 0) {
    Value item = objects->get(static_cast<size_t>(first));
    first = rt::getField(item, "poolNext").intValue();
    return item;
  }
  auto* cls = itemClass.classRef();
  if (!cls) throw rt::Error("FastPool has no item class");
  // The index is read before the push, so it equals the item's slot; `free` relies on `poolId`
  // being that slot.
  int index = static_cast<int>(objects->size());
  Value item = Value(cls->info().create(std::vector<Value>{Value(this), Value(index)}));
  objects->push(item);
  return item;
}

void FastPool::free(const Value& item) {
  rt::setField(item, "poolNext", first);
  first = rt::getField(item, "poolId").intValue();
}

ORV_DEFINE_CLASS(FastPoolItem, "containers.FastPoolItem") {
  c.field("poolNext", &FastPoolItem::poolNext)
      .field("poolId", &FastPoolItem::poolId)
      .property("pool", &FastPoolItem::pool, [](FastPoolItem& i, Value p) { i.pool_ = p.object(); })
      .method("free", &FastPoolItem::free);
  c.constructor(
      [](rt::Args a) { return Ref<Object>(rt::make<FastPoolItem>(rt::arg(a, 0), rt::arg(a, 1).intValue())); });
}

void FastPoolItem::free() { rt::callField(pool(), "free", std::vector<Value>{Value(this)}); }

}  // namespace orv::containers
