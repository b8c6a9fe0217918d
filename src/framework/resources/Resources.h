#pragma once

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "framework/Events.h"
#include "framework/closures/Pin.h"
#include "framework/closures/Requests.h"
#include "runtime/Dict.h"

namespace orv::platform {
class EventDispatcher;
class Loader;
class URLLoader;
}  // namespace orv::platform

namespace orv::resources {

using closures::HookRef;
using rt::Ref;
using rt::Sym;
using rt::Value;

class ResourceLookup;

/// One holder's unit of a cached value: dropping it gives that unit back, once, however often it
/// is dropped.
class PinHold final : public closures::IHook {
 public:
  explicit PinHold(Ref<closures::LockPin> pin) : pin_(std::move(pin)) {}
  bool dropped() override { return !pin_ || pin_->dropped(); }
  void drop() override {
    if (Ref<closures::LockPin> p = std::move(pin_)) p->drop();
  }

 private:
  Ref<closures::LockPin> pin_;
};

/// A named loader with a cache: a client asks for a resource by name and gets the decoded value
/// through a callback, with a hook that holds the value while the client keeps it.
///
/// A name becomes a file name (`mappings`, then `defaultExtension` when it has no "."), the file
/// name's ending chooses a load operation from `types` (text, JSON, bytes, PNG/JPEG/GIF, WebP,
/// sound), and each file is read and decoded once however many wait for it: as one job of the
/// loading queue named by `asyncName` (a `closures.Async` in the context), or at once when it is
/// null. Values are cached per name in use-counted `closures.LockPin`s: every holder owns one unit,
/// and the last drop releases the value (a bitmap is then disposed, with a "<< DISPOSE >> " trace).
/// A missing file, or one that cannot be read or decoded, is announced as "ioError" on `events`
/// ({fileName} or {fileName, error}); with no listener it is raised as an error, otherwise the
/// waiting callbacks receive null. A missing file is then cached as `EAbsent.Absent`; a damaged
/// one is not, so the next lookup reads it again.
class Resources : public rt::Object {
  ORV_CLASS(Resources, rt::Object)

 public:
  /// A loader configured by one parameter record (may be null): "mappings", "contexts", "types"
  /// (ending → load operation, or the name of one of this loader's own, "loadText" …), "on" and
  /// "once" (event name → listener or list of listeners), "resources" (name → cache entry) and the
  /// fields `urlPrefix`, `defaultExtension` and `asyncName`. Any other key is an error.
  static Ref<Resources> make(const Value& params = Value());
  Resources();
  /// Forgets the callbacks still waiting, which hold what their callers load.
  ~Resources() override;
  virtual void construct(const Value& params);

  /// Asks for a resource. The callback (may be null) receives the value, or null for a missing
  /// file: at once when it is cached, otherwise when its load completes. `type` (may be null)
  /// names the load operation's ending instead of the file name's. Throws "There is no filetype
  /// for: " + name or "There is no handler for: " + name. Dropping the hook cancels the callback
  /// and gives the held value back. A cached answer costs one map read.
  virtual HookRef lookup(const std::string& name, const Value& callback, const Value& type = Value());

  /// The innermost value cached for a name; null when there is none or it was released.
  virtual Value lookForResource(const std::string& name);
  /// The file name of a resource name.
  virtual std::string extendedFilename(const std::string& name);
  /// Stores a loaded value (after `transform`(value, name), unless it is `EAbsent.Absent`) and
  /// answers every request waiting for that name, in the order they were made. Null stores nothing.
  virtual void postResource(const std::string& name, const Value& value, const Value& transform = Value());
  /// Queues a job on the loading queue and answers its hook, or runs it at once (answering null)
  /// when `asyncName` is null. Throws when `asyncName` names no queue in the context.
  virtual HookRef tryAsync(const Value& job);
  /// Reads `urlPrefix` + file name (as text or bytes) in a job and posts it under the name.
  virtual HookRef loadFromFile(const std::string& name, const std::string& fileName, const Value& transform,
                               bool text);
  /// Asks `getter` for the packaged asset `urlPrefix` + file name in a job and posts what it gives.
  virtual HookRef loadAsset(const Value& getter, const std::string& name, const std::string& fileName,
                            const Value& transform);

  /// Loads `urlPrefix` + file name through the engine's URL loader, started in a job, and posts
  /// its data (after `transform`) under the name when it completes. Its three listeners (completion,
  /// I/O error, HTTP status) are one group: whichever ends the load drops all three. An I/O error is
  /// reported as "ioError" and an HTTP status other than 200 and 0 as "httpError" ({fileName, evt});
  /// with no listener either is raised as an error, otherwise the name is cached as absent. The data
  /// format is accepted and not applied. Dropping the hook drops the listeners and the job.
  virtual HookRef useURLLoader(const std::string& name, const std::string& fileName, const Value& transform,
                               const Value& dataFormat);
  /// The same through the engine's display loader: the posted value is its content-loader
  /// information, which holds the decoded picture; the loader is unloaded when the load ends. The
  /// loader context is accepted and not applied.
  virtual HookRef useLoader(const std::string& name, const std::string& fileName, const Value& transform,
                            const Value& loaderContext);

  // The load operations, each called as (file name, resource name).
  virtual HookRef loadText(const std::string& fileName, const std::string& name);
  virtual HookRef loadJSON(const std::string& fileName, const std::string& name);
  virtual HookRef loadBytes(const std::string& fileName, const std::string& name);
  /// Decodes with libwebp straight into the bitmap's pixel order.
  virtual HookRef loadWebp(const std::string& fileName, const std::string& name);
  /// Decodes PNG, JPEG or GIF (and WebP by its header).
  virtual HookRef loadBitmap(const std::string& fileName, const std::string& name);
  virtual HookRef loadSound(const std::string& fileName, const std::string& name);
  virtual HookRef loadBitmapAsset(const std::string& fileName, const std::string& name);
  virtual HookRef loadSoundAsset(const std::string& fileName, const std::string& name);

  /// The most bytes a text or JSON file may have: many times any table or descriptor of the game,
  /// and well below what the readers' working copies would take to exhaust memory.
  static constexpr size_t kMaxTextBytes = size_t{16} << 20;

  /// Context name of the loading queue; null loads at once.
  Value asyncName;
  /// File-name ending → load operation; the last ending (in insertion order) that a file name ends with wins.
  Ref<rt::Dict> types;
  /// Named values for clients; the loader never reads them.
  Ref<rt::Dict> contexts;
  /// Resource name → file name.
  Ref<rt::Dict> mappings;
  /// Appended with a "." to file names that contain no "."; the empty string turns "x" into "x.".
  Value defaultExtension = Value("");
  /// Put in front of every path and packaged-asset id.
  std::string urlPrefix;
  /// Carries "ioError" (and the listeners given in "on" and "once").
  Ref<Events> events;

 protected:
  /// Reads a whole file, as a String (at most `kMaxTextBytes`) or as a `platform::ByteArray`; throws
  /// naming the file.
  virtual Value readFile(const std::string& path, bool text);
  /// The engine loaders `useURLLoader` and `useLoader` make.
  virtual Ref<platform::URLLoader> makeURLLoader();
  virtual Ref<platform::Loader> makeLoader();

 private:
  friend class ResourceLookup;

  /// The live cache pin of a name, or null.
  [[nodiscard]] closures::LockPin* livePin(Sym name) const;
  /// The condition of `_requests` for a name: null while it has no live cache pin, else its value
  /// (`lookForResource`), or the pin itself when that value is null or a Bool, which the queue
  /// would take for "not yet" or a verdict rather than an answer.
  [[nodiscard]] Value answerFor(Sym name) const;
  /// Queues a waiting lookup's request, before its load starts.
  void wait(ResourceLookup& look);
  /// A lookup whose name has a value now: it takes one unit of the pin and answers its callback;
  /// when an earlier answer of the same update released the value already, it waits again.
  void arrive(ResourceLookup& look);
  /// A function value calling this loader's member of that name, holding the loader weakly.
  Value ownOperation(Sym member);
  /// Reads a file (or reports it missing or unreadable) and posts it under every name waiting for it.
  void readAndPost(const std::string& name, const std::string& fileName, const Value& transform, bool text);
  /// Posts a file's content under `name` and every other name waiting for the same file.
  void postForFile(const std::string& name, const std::string& fileName, const Value& content,
                   const Value& transform);
  void reportMissing(const std::string& name, const std::string& fileName);
  /// Listens to the three events of an engine loader on `target` as one group, as `useURLLoader`
  /// describes: `received` reads what completion delivers; the group holds `engine` until it is
  /// dropped, then runs `release` on it.
  HookRef listenToEngineLoad(const std::string& name, const std::string& fileName, const Value& transform,
                             const Ref<rt::Object>& engine, platform::EventDispatcher& target,
                             std::function<Value()> received, std::function<void(rt::Object&)> release,
                             std::function<void()> start);
  void reportDamaged(const std::string& name, const std::string& fileName, const std::string& error);
  /// The names of `name`'s file: `name` first, then those of other waiting lookups of the same file.
  std::vector<std::string> namesOfFile(const std::string& name, const std::string& fileName) const;
  /// Answers the waiting requests whose names now have a value, in the order they were made.
  void update();
  /// A dropped lookup that started its file's load passes it on to another lookup still waiting
  /// for that file, if there is one; answers whether it did.
  bool handOverLoad(ResourceLookup& from);

  std::unordered_map<std::string, HookRef> loaders_;
  /// The lookups and any other requests waiting for a name, condition `answerFor`.
  Ref<closures::Requests> requests_;
  Ref<rt::Dict> resources_;
};

}  // namespace orv::resources
