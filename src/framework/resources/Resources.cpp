/*
 * Loads named resources and caches them by name in use-counted pins. `lookup` answers from a live
 * pin in `resources_`; otherwise it queues a request, picks an operation from `types` and starts
 * it unless that file is already loading. The operation runs its job through `tryAsync`, and
 * `postResource` stores the value before `update` lets the queue answer through `arrive`. Names
 * may share a file and so one load: `loaders_` is keyed by file name, `resources_` by resource
 * name. Queued jobs hold the loader weakly, so they don't keep it alive. `construct` creates the
 * tables and must run before other calls.
 */
#include "framework/resources/Resources.h"

#include <algorithm>

#include "framework/Context.h"
#include "framework/Dynamo.h"
#include "framework/closures/Async.h"
#include "framework/closures/ProxyHook.h"
#include "framework/nme/installer/Assets.h"
#include "framework/resources/EAbsent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Loader.h"
#include "platform/io/ByteArray.h"
#include "platform/io/Files.h"
#include "platform/io/Json.h"
#include "platform/io/URLLoader.h"
#include "platform/media/Sound.h"
#include "platform/display/Webp.h"
#include "runtime/Array.h"
#include "runtime/Error.h"
#include "runtime/Function.h"
#include "runtime/Reflect.h"
#include "runtime/Trace.h"

namespace orv::resources {

using closures::IHook;
using closures::LockPin;
using closures::Pin;

/// The hook of a lookup that had to wait: it holds the callback until the value arrives, then one
/// unit of the value's pin, and the load it started (or was handed) until it is dropped. While it
/// waits, its request in the loader's `_requests` holds it.
class ResourceLookup final : public IHook {
 public:
  ResourceLookup(Resources& loader, Sym resource, std::string file, Value answer)
      : owner_(&loader), name(resource), fileName(std::move(file)), callback(std::move(answer)) {}

  bool dropped() override { return done_; }
  // Marks itself done before anything else, so a drop that comes back through the pin, the request
  // or the load returns at once. `keep` is needed because the request's function holds this
  // lookup, perhaps as its last owner, and dropping the request may let it go while this method
  // still runs.
  void drop() override {
    if (done_) return;
    done_ = true;
    Ref<ResourceLookup> keep(this);
    callback = Value();
    if (Ref<LockPin> held = std::move(pin)) held->drop();
    bool wasWaiting = std::exchange(waiting, false);
    if (Ref<closures::DeferredRequest> r = request.lock()) r->drop();
    request.reset();
    if (HookRef started = load) {
      // Others waiting for the same file keep the load; it is cancelled only when nobody is left.
      Resources* owner = owner_.get();
      // A lookup that was already answered has nobody to hand its load to and simply drops it. One
      // that was still waiting first offers the load to another waiter for the same file.
      if (!(wasWaiting && owner && owner->handOverLoad(*this))) started->drop();
      load = nullptr;
    }
  }

  rt::Weak<Resources> owner_;
  Sym name;
  std::string fileName;
  Value callback;
  Ref<LockPin> pin;
  HookRef load;
  /// Its request while it waits; the request holds the lookup, not the other way round.
  rt::Weak<closures::DeferredRequest> request;
  bool waiting = true;

 private:
  bool done_ = false;
};

namespace {

/// A lookup's request in `_requests`: its item is the name, and running it answers the lookup.
class LookupRequest final : public closures::DeferredRequest {
 public:
  LookupRequest(const Ref<ResourceLookup>& look, Value answer)
      : DeferredRequest(Value(look->name), std::move(answer)), lookup(look.get()) {}
  void drop() override {
    // The plain pointer is cleared first, because the base class may then let go of the function
    // that keeps the lookup alive.
    lookup = nullptr;
    DeferredRequest::drop();
  }
  /// Its lookup, which its function holds; null once the request is dropped.
  ResourceLookup* lookup;
};

/// The lookup of a queued request that is still waiting, or null.
ResourceLookup* waitingLookup(const Ref<closures::DeferredRequest>& r) {
  // The cast passes over requests of other kinds in the queue. Lookups already answered or dropped
  // count as not waiting, even while their request is still queued.
  auto* own = dynamic_cast<LookupRequest*>(r.get());
  ResourceLookup* look = own && !own->dropped() ? own->lookup : nullptr;
  return look && !look->dropped() && look->waiting ? look : nullptr;
}

}  // namespace

namespace {

const Sym& resourcesIoError() {
  static const Sym s("ioError");
  return s;
}

/// The three listeners of one engine load, dropped together; then `letGo` runs once on the
/// engine object, which the group holds until then.
struct EngineLoadGroup final : rt::Object {
  HookRef listeners;
  Ref<rt::Object> engine;
  // Not `release`: that name is the object's own reference count.
  std::function<void(rt::Object&)> letGo;
  bool ended = false;

  void end() {
    if (ended) return;
    // The flag is set and the members are moved out before they are used, so a listener or release
    // routine that calls `end` again finds nothing left to do.
    ended = true;
    if (HookRef l = std::move(listeners)) l->drop();
    Ref<rt::Object> e = std::move(engine);
    if (auto r = std::move(letGo); r && e) r(*e);
  }
};

/// Ends an engine load's group however its listener leaves.
struct EndsGroup {
  EngineLoadGroup& group;
  // As a destructor it also runs when a handler throws, for instance when nobody listens for a
  // failed load.
  ~EndsGroup() { group.end(); }
};

bool resourcesEndsWith(const std::string& s, const std::string& end) {
  // The size test keeps the subtraction from wrapping. For "hero.png" and "png" the comparison
  // starts at 8 - 3 = 5. No dot is required before the ending.
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

/// Calls a load callback with the pin's value, null for an absent file.
void resourcesAnswer(const Value& callback, const Ref<LockPin>& pin) {
  if (!callback.isFunction()) return;
  // The caller must hold a unit of the pin, since the callback may release other holds. The absent
  // marker stays in the cache, but callbacks receive plain null for it.
  Value v = Pin::lookForLoad(Value(pin));
  callback(EAbsent::is(v) ? Value() : v);
}

/// The release routine of a loaded bitmap: traced, then its memory copy, its texture and itself.
Value resourcesBitmapRelease(const std::string& name) {
  return Value(rt::fn([name](Value load) {
    auto* b = load.as<platform::BitmapData>();
    if (!b) return;
    // The size is read for the trace before the bitmap is disposed.
    ORV_TRACE("<< DISPOSE >> " + name + " > [BitmapData " + std::to_string(b->width()) + "x" +
              std::to_string(b->height()) + "]");
    b->dumpBits();
    b->destroyHardwareSurface();
    b->dispose();
  }));
}

/// A transform of (bytes, name) that decodes an image and wraps it with its release routine.
template <class Decode>
Value resourcesImageTransform(std::string path, Decode decode) {
  // Each call decodes the bytes anew and gives the image a pin of its own, so every name that
  // shares the file can be released separately. The path serves only error messages; the name
  // appears in the release trace.
  return Value(rt::fn([path, decode](Value bytes, std::string name) {
    auto* data = bytes.as<platform::ByteArray>();
    if (!data) throw rt::Error(path + ": no image data");
    Ref<platform::BitmapData> image = decode(data->bytes(), path);
    return Value(Pin::make(Value(image), resourcesBitmapRelease(name)));
  }));
}

}  // namespace

ORV_DEFINE_CLASS(Resources, "resources.Resources") {
  using S = const std::string&;
  // The load operations must be registered under their exact names: `construct` checks a
  // configured operation with `hasField`, and `ownOperation` calls it by that name. Renaming a
  // `load...` entry here breaks the default `types` table or a configuration that names it.
  c.field("asyncName", &Resources::asyncName)
      .readOnlyField("types", &Resources::types)
      .readOnlyField("contexts", &Resources::contexts)
      .readOnlyField("mappings", &Resources::mappings)
      .field("defaultExtension", &Resources::defaultExtension)
      .field("urlPrefix", &Resources::urlPrefix)
      .readOnlyField("events", &Resources::events)
      .readOnlyField("_resources", &Resources::resources_)
      // The loads started, as data: a map from file name (in text order) to the hook of its load.
      .property("_loaders", [](Resources& r) {
        std::vector<std::string> files;
        for (const auto& [file, hook] : r.loaders_)
          if (hook) files.push_back(file);
        std::sort(files.begin(), files.end());
        auto byFile = rt::Dict::makeHash();
        for (const std::string& file : files) byFile->set(Sym(file), Value(r.loaders_.at(file)));
        return Value(byFile);
      })
      .readOnlyField("_requests", &Resources::requests_)
      .method("lookForResource", [](Resources& r, std::string name) { return r.lookForResource(name); })
      .method("extendedFilename", [](Resources& r, std::string name) { return r.extendedFilename(name); })
      .method("useURLLoader", [](Resources& r, std::string name, std::string file, Value t, Value format) {
        return Value(r.useURLLoader(name, file, t, format));
      })
      .method("useLoader", [](Resources& r, std::string name, std::string file, Value t, Value context) {
        return Value(r.useLoader(name, file, t, context));
      })
      .method("loadAsset", [](Resources& r, Value getter, std::string name, std::string file, Value t) {
        return Value(r.loadAsset(getter, name, file, t));
      })
      .method("loadFromFile", [](Resources& r, std::string name, std::string file, Value t, bool text) {
        return Value(r.loadFromFile(name, file, t, text));
      })
      .method("postResource", [](Resources& r, std::string name, Value v, Value t) { r.postResource(name, v, t); })
      .method("tryAsync", [](Resources& r, Value job) { return Value(r.tryAsync(job)); })
      .method("loadBitmapAsset", [](Resources& r, S f, S n) { return Value(r.loadBitmapAsset(f, n)); })
      .method("loadSoundAsset", [](Resources& r, S f, S n) { return Value(r.loadSoundAsset(f, n)); })
      .method("loadJSON", [](Resources& r, S f, S n) { return Value(r.loadJSON(f, n)); })
      .method("loadText", [](Resources& r, S f, S n) { return Value(r.loadText(f, n)); })
      .method("loadWebp", [](Resources& r, S f, S n) { return Value(r.loadWebp(f, n)); })
      .method("loadBitmap", [](Resources& r, S f, S n) { return Value(r.loadBitmap(f, n)); })
      .method("loadBytes", [](Resources& r, S f, S n) { return Value(r.loadBytes(f, n)); })
      .method("loadSound", [](Resources& r, S f, S n) { return Value(r.loadSound(f, n)); })
      .method("lookup", [](Resources& r, std::string name, Value cb, Value type) {
        return Value(r.lookup(name, cb, type));
      });
  c.constructor([](rt::Args a) { return Ref<Object>(Resources::make(rt::arg(a, 0))); });
}

Ref<Resources> Resources::make(const Value& params) {
  auto r = rt::make<Resources>();
  // Set up in a second step, once a `Ref` owns the object, because `construct` makes weak
  // references to it.
  r->construct(params);
  return r;
}

Resources::Resources() = default;

Resources::~Resources() {
  // The queue is null when `construct` never ran.
  if (!requests_) return;
  for (const auto& r : requests_->queued()) {
    if (ResourceLookup* w = waitingLookup(r)) {
      // Waiting lookups may outlive the loader through their callers' hooks. Clearing the callback
      // releases what it captured, and clearing `waiting` makes a later drop cancel the load
      // directly instead of looking for an heir.
      w->callback = Value();
      w->waiting = false;
    }
  }
  requests_->drop();
}

Value Resources::ownOperation(Sym member) {
  // The function is stored in `types`, which the loader owns, so a strong reference would form a
  // cycle and the loader would not be freed. Once the loader is gone the operation answers null.
  rt::Weak<Resources> weak(this);
  return Value(rt::fn([weak, member](rt::Args args) -> Value {
    Ref<Resources> self = weak.lock();
    if (!self) return Value();
    return rt::callField(Value(self), member, args);
  }));
}

void Resources::construct(const Value& params) {
  // Defaults and tables come first, since the parameters below are merged into them or replace
  // them.
  defaultExtension = Value("");
  urlPrefix.clear();
  asyncName = Value();
  events = rt::make<Events>();
  mappings = rt::Dict::makeHash();
  contexts = rt::Dict::makeHash();
  types = rt::Dict::makeHash();
  static const std::pair<const char*, const char*> defaultTypes[] = {
      {"png", "loadBitmap"}, {"jpg", "loadBitmap"}, {"gif", "loadBitmap"}, {"txt", "loadText"},
      {"json", "loadJSON"},  {"ini", "loadText"},   {"bytes", "loadBytes"}, {"mp3", "loadSound"},
      {"wav", "loadSound"},  {"ogg", "loadSound"},  {"webp", "loadWebp"}};
  for (const auto& [ending, op] : defaultTypes) types->set(Sym(ending), ownOperation(Sym(op)));
  resources_ = rt::Dict::makeHash();
  rt::Weak<Resources> weak(this);
  // Tells the queue the answer for a request's item. Null stands for a name that has no live pin
  // yet, and items that are not strings also give null.
  requests_ = rt::make<closures::Requests>(Value(rt::fn([weak](Value item, Value) {
    Ref<Resources> self = weak.lock();
    return self && item.isString() ? self->answerFor(item.sym()) : Value();
  })));
  loaders_.clear();
  if (params.isNull()) return;

  static const Sym mappingsKey("mappings"), contextsKey("contexts"), typesKey("types"), onKey("on"),
      onceKey("once"), resourcesKey("resources");
  Dynamo::merge(Value(mappings), Dynamo::get(params, mappingsKey));
  Dynamo::merge(Value(contexts), Dynamo::get(params, contextsKey));
  Dynamo::iterate(Dynamo::get(params, typesKey), [&](Sym ending, const Value& op) {
    // An operation is given by name, such as "loadBytes" for the ending "dat", or as a function
    // called with the file name and the resource name. Only names starting with "load" are
    // accepted, and one that the object does not have is refused here rather than at the first
    // lookup.
    if (op.isString() && op.str().rfind("load", 0) == 0) {
      if (!rt::hasField(Value(this), op.sym())) throw rt::Error("There is no load operation " + op.str());
      types->set(ending, ownOperation(op.sym()));
    } else if (op.isFunction()) {
      types->set(ending, op);
    } else {
      throw rt::Error("Invalid load operation for \"" + ending.str() + "\": " + toString(op));
    }
  });
  const std::pair<Sym, bool> registrations[] = {{onKey, false}, {onceKey, true}};
  for (const auto& [key, once] : registrations) {
    Dynamo::iterate(Dynamo::get(params, key), [&, once = once](Sym event, const Value& listeners) {
      // An event may have one listener or a list of them.
      if (listeners.isFunction()) {
        events->on(event, listeners, once);
      } else {
        rt::forEachItem(listeners, [&](const Value& l) { events->on(event, l, once); });
      }
    });
  }
  Dynamo::merge(Value(resources_), Dynamo::get(params, resourcesKey));
  // The remaining keys set fields of the same name, such as `urlPrefix` or `asyncName`. The keys
  // handled above are skipped, or their raw parameter values would be written over the prepared
  // tables.
  Dynamo::iterate(params, [&](Sym key, const Value& v) {
    if (key == mappingsKey || key == contextsKey || key == typesKey || key == onKey || key == onceKey ||
        key == resourcesKey) {
      return;
    }
    rt::setField(Value(this), key, v);
  });
}

// ---- Names

std::string Resources::extendedFilename(const std::string& name) {
  // The mapping is applied before the extension. With the default extension "png" and "hero"
  // mapped to "units/hero", the result is "units/hero.png". A dot anywhere in the mapped name,
  // even in a folder as in "v1.2/hero", suppresses the extension, and so does a null default
  // extension.
  const Value* mapped = mappings->find(Sym(name));
  std::string file = mapped && !mapped->isNull() ? toString(*mapped) : name;
  if (!defaultExtension.isNull() && file.find('.') == std::string::npos) file += "." + toString(defaultExtension);
  return file;
}

// Answers null for an unknown name, an entry that is not a `LockPin`, or a pin already dropped.
// The pointer carries no hold: code that goes on to run callbacks must first take a `Ref` and a
// unit of the pin.
LockPin* Resources::livePin(Sym name) const {
  const Value* entry = resources_->find(name);
  auto* pin = entry ? entry->as<LockPin>() : nullptr;
  return pin && !pin->dropped() ? pin : nullptr;
}

Value Resources::answerFor(Sym name) const {
  LockPin* pin = livePin(name);
  if (!pin) return Value();
  Value v = Pin::lookForLoad(Value(pin));
  // A stored null or boolean is answered as its pin, so that it can be told apart from the null
  // that means nothing has arrived. A JSON file holding null thus still completes its lookups.
  return v.isNull() || v.isBool() ? Value(pin) : v;
}

// Only peeks: it starts no load and adds no unit to the pin, so the value may be released once its
// other holders let go. Unlike a lookup's callback, the caller sees the absent marker itself.
Value Resources::lookForResource(const std::string& name) {
  const Value* entry = resources_->find(Sym(name));
  if (!entry) return Value();
  auto* pin = entry->as<Pin>();
  if (!pin || pin->dropped()) return Value();
  return Pin::lookForLoad(*entry);
}

// ---- Lookup

HookRef Resources::lookup(const std::string& name, const Value& callback, const Value& type) {
  // The callback or the load may drop the last outside reference to the loader while this method
  // is still using it.
  Ref<Resources> keep(this);
  Sym key(name);
  if (Ref<LockPin> pin = livePin(key)) {
    // The unit is taken before the callback runs and passes to the returned hold. This path
    // ignores `type`: a cached name is answered with what was stored, whichever operation loaded
    // it.
    pin->add();
    resourcesAnswer(callback, pin);
    return rt::make<PinHold>(pin);
  }
  std::string fileName = extendedFilename(name);
  std::string ending;
  if (!type.isNull()) {
    // An explicit type overrides the file's ending: "bytes" for "hero.png" picks the `loadBytes`
    // operation, unless `types` was configured otherwise.
    ending = toString(type);
  } else {
    bool found = false;
    // The loop does not stop at a match, so when several endings fit, the last one in the table's
    // order decides.
    for (const auto& entry : types->entries()) {
      if (resourcesEndsWith(fileName, entry.key.str())) {
        ending = entry.key.str();
        found = true;
      }
    }
    if (!found) throw rt::Error("There is no filetype for: " + name);
  }
  Value operation = types->get(Sym(ending));
  if (!operation.isFunction()) throw rt::Error("There is no handler for: " + name);

  // Registered before the load starts, so a load that completes at once still answers it.
  auto look = rt::make<ResourceLookup>(*this, key, fileName, callback);
  wait(*look);
  auto running = loaders_.find(fileName);
  // Only a missing or ended load is started. A lookup that joins a running load keeps `load` null
  // and depends on the lookup that owns it, which passes the load on when dropped.
  if (running == loaders_.end() || !running->second || running->second->dropped()) {
    Value started = operation(Value(fileName), Value(name));
    if (IHook* h = IHook::of(started)) {
      // The table is searched again rather than through `running`, because the operation may have
      // changed it: a damaged file erases its entry. An operation that ran its job at once through
      // `tryAsync` gives no hook, and nothing is recorded.
      loaders_[fileName] = HookRef(h);
      look->load = HookRef(h);
    }
  }
  return look;
}

void Resources::wait(ResourceLookup& look) {
  // Ownership runs one way: the queue holds the request, the request's function holds the lookup,
  // and the lookup knows its request only weakly. The loader is held weakly too, since it owns the
  // queue.
  rt::Weak<Resources> weak(this);
  Ref<ResourceLookup> held(&look);
  auto r = rt::make<LookupRequest>(held, Value(rt::fn([weak, held](Value) {
                                     if (Ref<Resources> self = weak.lock()) self->arrive(*held);
                                   })));
  // Linked before the request is queued, so that if the queue answers at once, `arrive` clears a
  // link that is already set and no stale one is written afterwards.
  look.request.reset(r.get());
  requests_->request(Ref<closures::DeferredRequest>(r));
}

void Resources::arrive(ResourceLookup& look) {
  if (look.dropped() || !look.waiting) return;
  Ref<LockPin> pin = livePin(look.name);
  // The pin may have been dropped between the queue's check and this call, for instance by an
  // earlier callback of the same update. The lookup then waits again with a new request.
  if (!pin) {
    wait(look);
    return;
  }
  // Each holder owns one unit of the pin, so no holder's drop releases what another still uses.
  pin->add();
  look.waiting = false;
  look.request.reset();
  look.pin = pin;
  // All state is settled before the callback runs, so the callback may drop this very hook: it is
  // no longer waiting, and its unit of the pin is released properly. Moving the callback out also
  // frees its captures after the call.
  Value cb = std::exchange(look.callback, Value());
  resourcesAnswer(cb, pin);
}

// Gives the load to the first other waiter for the same file that has none, and answers whether
// one was found. If A started "hero.png" and B joined it, dropping A moves the load to B, and
// dropping B then cancels it.
bool Resources::handOverLoad(ResourceLookup& from) {
  for (const auto& r : requests_->queued()) {
    ResourceLookup* w = waitingLookup(r);
    if (!w || w == &from || w->fileName != from.fileName || w->load) continue;
    w->load = from.load;
    return true;
  }
  return false;
}

void Resources::update() {
  Ref<Resources> keep(this);
  requests_->update();
}

void Resources::postResource(const std::string& name, const Value& value, const Value& transform) {
  Ref<Resources> keep(this);
  // A null value stores nothing and only runs the queue.
  if (!value.isNull()) {
    // The absent marker bypasses the transform, which expects real content.
    Value cached = EAbsent::is(value) || !transform.isFunction() ? value : transform(value, Value(name));
    // A value that transforms to null (a JSON file holding null) is still an answer.
    if (cached.isNull()) cached = Value(Pin::make(Value(), Value(false)));
    // Stored before `update`, because the waiting lookups are answered from this table. An earlier
    // entry of the same name is replaced.
    resources_->set(Sym(name), Value(LockPin::make(cached)));
  }
  update();
}

// ---- Loading

HookRef Resources::tryAsync(const Value& job) {
  // Without a queue name the job runs inside this call and there is no hook to cancel it, so a
  // lookup may be answered before it returns. Otherwise the queue is found in the context for each
  // job, so it must be registered there by the time of the first load.
  if (asyncName.isNull()) {
    job();
    return nullptr;
  }
  Value queue = Context::lookup(Sym(toString(asyncName)));
  auto* async = queue.as<closures::Async>();
  if (!async) throw rt::Error("There is no loading queue named " + toString(asyncName) + " in the context");
  return async->addJob(job);
}

Value Resources::readFile(const std::string& path, bool text) {
  if (text) return Value(platform::Files::readText(path, kMaxTextBytes));
  return Value(platform::ByteArray::make(platform::Files::readBytes(path)));
}

std::vector<std::string> Resources::namesOfFile(const std::string& name, const std::string& fileName) const {
  // One load serves all names that lead to its file, so its result must reach each of them. If "a"
  // and "b" both map to "x.png" and "a" started the load while "b" waits, the result is "a", "b".
  // The loading name comes first even if its own lookup is gone, and repeated names are listed
  // once.
  std::vector<std::string> names{name};
  for (const auto& r : requests_->queued()) {
    const ResourceLookup* w = waitingLookup(r);
    if (!w || w->fileName != fileName) continue;
    if (std::find(names.begin(), names.end(), w->name.str()) == names.end()) names.push_back(w->name.str());
  }
  return names;
}

void Resources::reportMissing(const std::string& name, const std::string& fileName) {
  // An emit result of 0 turns the report into a thrown error. Otherwise the absent marker is
  // cached for every waiting name, so later lookups get null without trying the file again while
  // that entry lives.
  if (events->emit(resourcesIoError(), rt::record({{"fileName", fileName}})) == 0) {
    throw rt::Error("Can't load requested resource: " + fileName + "- I/O Error");
  }
  for (const std::string& n : namesOfFile(name, fileName)) postResource(n, EAbsent::Absent());
}

void Resources::reportDamaged(const std::string& name, const std::string& fileName, const std::string& error) {
  Value report = rt::record({{"fileName", fileName}, {"error", error}});
  // Throws before any state changes when the report was not taken up.
  if (events->emit(resourcesIoError(), report) == 0) throw rt::Error(error);
  // The waiters get null now; nothing is kept, so the next lookup reads the file again.
  std::vector<std::string> names = namesOfFile(name, fileName);
  std::vector<Value> pins;
  for (const std::string& n : names) {
    // The marker is stored only so that `update` can answer the waiters through the usual path.
    // The stored pins are remembered to recognise these entries afterwards.
    resources_->set(Sym(n), Value(LockPin::make(EAbsent::Absent())));
    pins.push_back(resources_->get(Sym(n)));
  }
  // Forgotten before the callbacks run, so a lookup of the same file under a new name starts a
  // fresh load instead of joining this one.
  loaders_.erase(fileName);
  update();
  for (size_t i = 0; i < names.size(); ++i) {
    const Value* now = resources_->find(Sym(names[i]));
    // A callback may have posted a new value under this name during the update. Only the marker
    // stored above is removed.
    if (now && now->same(pins[i])) resources_->remove(Sym(names[i]));
  }
}

void Resources::postForFile(const std::string& name, const std::string& fileName, const Value& content,
                            const Value& transform) {
  // The names are collected before any callback can change the queue.
  std::vector<std::string> names = namesOfFile(name, fileName);
  // Each name gets its own decoded value, so releasing one name never disposes the other's.
  std::vector<Value> values;
  for (const std::string& n : names) {
    try {
      Value decoded = transform.isFunction() ? transform(content, Value(n)) : content;
      // A file that decodes to null (JSON holding null) is still an answer: its waiters hear null.
      if (decoded.isNull()) decoded = Value(Pin::make(Value(), Value(false)));
      values.push_back(decoded);
    } catch (const rt::Error& e) {
      // Decoding for all names finishes before the first post. If the second of two names fails,
      // the value decoded for the first is dropped and the whole file is reported as damaged, so
      // no name receives a result from it.
      for (const Value& v : values) IHook::dropValue(v);
      reportDamaged(name, fileName, e.text());
      return;
    }
  }
  for (size_t i = 0; i < names.size(); ++i) postResource(names[i], values[i]);
}

void Resources::readAndPost(const std::string& name, const std::string& fileName, const Value& transform, bool text) {
  // Reports and posts run callbacks that may release the loader.
  Ref<Resources> keep(this);
  // The prefix is read when the job runs, not when it was queued, so a change in between applies
  // to the file that is read.
  std::string path = urlPrefix + fileName;
  if (!platform::Files::exists(path)) {
    reportMissing(name, fileName);
    return;
  }
  Value content;
  try {
    // Only the read is guarded here. Decoding errors are handled in `postForFile`, and errors
    // thrown by callbacks while posting pass through to the caller.
    content = readFile(path, text);
  } catch (const rt::Error& e) {
    reportDamaged(name, fileName, e.text());
    return;
  }
  postForFile(name, fileName, content, transform);
}

HookRef Resources::loadFromFile(const std::string& name, const std::string& fileName, const Value& transform,
                                bool text) {
  rt::Weak<Resources> weak(this);
  // If the loader is gone by the time the queue reaches the job, nothing is read.
  return tryAsync(Value(rt::fn([weak, name, fileName, transform, text] {
    if (Ref<Resources> self = weak.lock()) self->readAndPost(name, fileName, transform, text);
  })));
}

HookRef Resources::loadAsset(const Value& getter, const std::string& name, const std::string& fileName,
                             const Value& transform) {
  rt::Weak<Resources> weak(this);
  return tryAsync(Value(rt::fn([weak, getter, name, fileName, transform] {
    Ref<Resources> self = weak.lock();
    if (!self) return;
    // The getter receives the prefixed file name as the asset's id. A null asset posts nothing.
    Value asset = getter(Value(self->urlPrefix + fileName));
    if (!asset.isNull()) self->postResource(name, asset, transform);
  })));
}

HookRef Resources::loadText(const std::string& fileName, const std::string& name) {
  return loadFromFile(name, fileName, Value(), true);
}

HookRef Resources::loadJSON(const std::string& fileName, const std::string& name) {
  // The path is handed to the parser to identify the source; the file itself is found again by
  // `readAndPost`.
  std::string path = urlPrefix + fileName;
  Value parse = Value(rt::fn([path](Value text) { return platform::Json::parse(text.str(), path); }));
  return loadFromFile(name, fileName, parse, true);
}

HookRef Resources::loadBytes(const std::string& fileName, const std::string& name) {
  return loadFromFile(name, fileName, Value(), false);
}

HookRef Resources::loadWebp(const std::string& fileName, const std::string& name) {
  return loadFromFile(name, fileName, resourcesImageTransform(urlPrefix + fileName, &platform::Webp::decodeARGB),
                      false);
}

HookRef Resources::loadBitmap(const std::string& fileName, const std::string& name) {
  return loadFromFile(name, fileName, resourcesImageTransform(urlPrefix + fileName, &platform::BitmapData::decode),
                      false);
}

HookRef Resources::loadSound(const std::string& fileName, const std::string& name) {
  rt::Weak<Resources> weak(this);
  // `Sound` reads the file itself, so this job cannot go through `readAndPost` and repeats its
  // steps: a missing file and a damaged one are reported in the same two ways.
  return tryAsync(Value(rt::fn([weak, name, fileName] {
    Ref<Resources> self = weak.lock();
    if (!self) return;
    std::string path = self->urlPrefix + fileName;
    if (!platform::Files::exists(path)) {
      self->reportMissing(name, fileName);
      return;
    }
    Value sound;
    try {
      sound = Value(platform::Sound::fromFile(path));
    } catch (const rt::Error& e) {
      self->reportDamaged(name, fileName, e.text());
      return;
    }
    // Every name of the file gets the sound; sounds are shared, nothing is disposed per name.
    for (const std::string& n : self->namesOfFile(name, fileName)) self->postResource(n, sound);
  })));
}

HookRef Resources::loadBitmapAsset(const std::string& fileName, const std::string& name) {
  Value getter = Value(rt::fn([](std::string id) { return Value(nme::installer::Assets::getBitmapData(id, false)); }));
  // No transform is passed, so the bitmap is cached without the release routine that `loadBitmap`
  // attaches.
  return loadAsset(getter, name, fileName, Value());
}

HookRef Resources::loadSoundAsset(const std::string& fileName, const std::string& name) {
  Value getter = Value(rt::fn([](std::string id) { return Value(nme::installer::Assets::getSound(id)); }));
  return loadAsset(getter, name, fileName, Value());
}

// ---- Engine loaders

Ref<platform::URLLoader> Resources::makeURLLoader() { return platform::URLLoader::make(); }

Ref<platform::Loader> Resources::makeLoader() { return platform::Loader::make(); }

// Runs a load that reports through events. `engine` is the object kept alive until the load ends
// and `target` the dispatcher of its events; they may differ. `received` fetches the result on
// completion, `release` cleans up the engine, and `start` begins the load. The listeners are
// attached before `start` can run, so a load that completes at once is still heard.
HookRef Resources::listenToEngineLoad(const std::string& name, const std::string& fileName, const Value& transform,
                                      const Ref<rt::Object>& engine, platform::EventDispatcher& target,
                                      std::function<Value()> received, std::function<void(rt::Object&)> release,
                                      std::function<void()> start) {
  auto group = rt::make<EngineLoadGroup>();
  group->engine = engine;
  group->letGo = std::move(release);
  // The listeners hold the group and the loader weakly: the hook this answers keeps them.
  rt::Weak<EngineLoadGroup> weakGroup(group.get());
  rt::Weak<Resources> weak(this);
  Ref<platform::EventDispatcher> dispatcher(&target);
  auto listener = [weakGroup, weak](std::function<void(Resources&, EngineLoadGroup&, const Value&)> handle) {
    return Value(rt::fn([weakGroup, weak, handle](Value evt) {
      // Both are locked for the length of the handler, which may otherwise lose its last owner
      // midway. Events that come after the group has ended are ignored.
      Ref<EngineLoadGroup> g = weakGroup.lock();
      Ref<Resources> self = weak.lock();
      if (g && self && !g->ended) handle(*self, *g, evt);
    }));
  };
  auto failed = [fileName, name](Resources& self, const Value& evt, const char* event, const std::string& error) {
    // As with a missing file, an unheard report throws and a heard one caches the absent marker,
    // here for the loading name alone.
    if (self.events->emit(Sym(event), rt::record({{"fileName", fileName}, {"evt", evt}})) == 0) throw rt::Error(error);
    self.postResource(name, EAbsent::Absent());
  };
  Value complete = listener([name, transform, received](Resources& self, EngineLoadGroup& g, const Value&) {
    // Declared first so that the engine is released last: `received` and the transform still find
    // it loaded, and a transform that throws still ends the group.
    EndsGroup ends{g};
    self.postResource(name, received(), transform);
  });
  Value ioError = listener([fileName, failed](Resources& self, EngineLoadGroup& g, const Value& evt) {
    EndsGroup ends{g};
    failed(self, evt, "ioError", "Can't load requested resource: " + fileName + "- I/O Error");
  });
  Value httpStatus = listener([fileName, failed](Resources& self, EngineLoadGroup& g, const Value& evt) {
    const int status = static_cast<int>(Dynamo::get(evt, Sym("status")).floatValue());
    // Statuses 200 and 0 leave the load running for its "complete" event. Another, such as 404,
    // fails it now, and the group's end silences the events that would follow.
    if (status == 200 || status == 0) return;
    EndsGroup ends{g};
    failed(self, evt, "httpError",
           "HTTP server returned error status while loading " + fileName + ". Status:" + std::to_string(status));
  });
  group->listeners = closures::ProxyHook::multi(rt::array({
      Value(closures::ProxyHook::native(dispatcher, "complete", complete)),
      Value(closures::ProxyHook::native(dispatcher, "ioError", ioError)),
      Value(closures::ProxyHook::native(dispatcher, "httpStatus", httpStatus)),
  }));
  HookRef job = tryAsync(Value(rt::fn([weakGroup, start] {
    // A load dropped while still in the queue is not started.
    if (Ref<EngineLoadGroup> g = weakGroup.lock(); g && !g->ended) start();
  })));
  // This hook is the group's strong owner, and through it the listeners and the engine live.
  // Reporting the group's end as `dropped` lets `lookup` see that the load is over and start a new
  // one for the same file.
  return closures::ProxyHook::make(Value(rt::fn([group, job] {
                                     group->end();
                                     if (job) job->drop();
                                   })),
                                   Value(rt::fn([group] { return group->ended; })));
}

HookRef Resources::useURLLoader(const std::string& name, const std::string& fileName, const Value& transform,
                                const Value&) {
  Ref<platform::URLLoader> loader = makeURLLoader();
  // The functions below end up inside listeners attached to this loader, so a strong reference
  // would make it hold itself. The group owns it while the load runs.
  rt::Weak<platform::URLLoader> weakLoader(loader.get());
  const std::string path = urlPrefix + fileName;
  return listenToEngineLoad(
      name, fileName, transform, loader, *loader,
      [weakLoader] {
        Ref<platform::URLLoader> l = weakLoader.lock();
        return l ? l->data : Value();
      },
      [](rt::Object&) {},
      [weakLoader, path] {
        if (Ref<platform::URLLoader> l = weakLoader.lock()) l->load(path);
      });
}

HookRef Resources::useLoader(const std::string& name, const std::string& fileName, const Value& transform,
                             const Value&) {
  Ref<platform::Loader> loader = makeLoader();
  rt::Weak<platform::Loader> weakLoader(loader.get());
  // Events come from the loader's info object, while the loader is what must be kept alive and
  // unloaded at the end.
  Ref<platform::LoaderInfo> info = loader->contentLoaderInfo();
  rt::Weak<platform::LoaderInfo> weakInfo(info.get());
  const std::string path = urlPrefix + fileName;
  return listenToEngineLoad(
      name, fileName, transform, loader, *info, [weakInfo] { return Value(weakInfo.lock()); },
      [](rt::Object& l) { static_cast<platform::Loader&>(l).unload(); },
      [weakLoader, path] {
        if (Ref<platform::Loader> l = weakLoader.lock()) l->load(path);
      });
}

}  // namespace orv::resources
