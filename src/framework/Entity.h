#pragma once

#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "Events.h"
#include "GResult.h"
#include "IData.h"
#include "IEvents.h"
#include "framework/closures/Externals.h"
#include "framework/closures/IHook.h"
#include "framework/containers/Collection.h"
#include "runtime/Dict.h"
#include "runtime/Function.h"
#include "runtime/Registry.h"

namespace orv {

using closures::HookRef;
using rt::Ref;
using rt::Sym;
using rt::Value;
using rt::Weak;

/// A guard that can also answer for `test`: the verdict a write of the value would get, with
/// nothing recorded or changed.
class TestableGuard : public rt::Function {
 public:
  virtual Value test(const Value& value) = 0;
};

/// The marker object every entity keeps in `m`.
class EntityMark : public rt::Object {
  ORV_CLASS(EntityMark, rt::Object)

 public:
  std::string a = "a";
};

/// The keyed data object at the root of the framework.
///
/// State is a set of keys: members of the class (fields, properties, methods) and, for non-strict
/// entities, a private data map. Every write goes through one pipeline: routed to the entity that
/// holds the key (dotted paths), checked by the key's guard and by the traits, committed, announced
/// as an event named after the key (also when the value did not change), then passed to every trait.
///
/// Construction is two-phase: `Entity::create<T>(params)` allocates, then `construct(params)` runs
/// with every override in place. Back references (`hub`, a pending path's current entity) are weak;
/// an entity whose last reference goes drops the hooks it owns, so it leaves nothing registered.
class Entity : public rt::Object, public IEntity, public IEvents {
  ORV_CLASS(Entity, rt::Object)

 public:
  /// Called with the holder of the last segment and that segment; answers a hook or null.
  using ReachFn = std::function<HookRef(Entity& holder, Sym key)>;
  /// A split path, read in place: the split of a key is cached on it, so walking one copies nothing.
  using Segments = std::span<const Sym>;

  Entity() = default;
  ~Entity() override;

  /// Allocates a `T` and constructs it from a parameter record.
  template <class T = Entity>
  static Ref<T> create(const Value& params = Value()) {
    auto e = rt::make<T>();
    e->construct(params);
    return e;
  }

  /// The constructor's algorithm; a subclass merges its defaults and calls its base's `construct`.
  virtual void construct(const Value& params);

  // ---- The write pipeline

  /// Writes every key of a holder, each through the whole pipeline. Answers null.
  Value apply(const Value& data) override;
  /// Writes one key and answers the verdict (for a key held by another entity, that entity's answer).
  Value call(Sym key, const Value& value) override;
  void refuseOwner(Sym ownerKey, const Value& owner) const override;
  Value update(Sym key, const Value& fn);
  /// Runs the guard and the traits' checks without committing anything.
  Value test(Sym key, const Value& value);
  virtual Value applySingleKey(Sym key, const Value& value);
  virtual Value testSingleKey(Sym key, const Value& value);
  /// Stores one value, emits its event and passes it to the traits; no guard runs. A member that
  /// would need storing and has no setter throws "Read-only member <key>" and emits nothing.
  virtual void commitSingleKey(Sym key, const Value& value);
  /// True when a write of `key` with `value` would only store it: no hub routes it, no guard checks
  /// it, nobody listens to it and no trait would refuse, change, keep or announce it, so a caller
  /// that writes it every frame may call the setter itself.
  [[nodiscard]] bool writesQuietly(Sym key, const Value& value) const;
  /// Whether this entity, as a trait, lets a write of `key` with `value` pass untouched and keeps
  /// and announces nothing of it. A trait class that answers writes its own way says no.
  [[nodiscard]] virtual bool passesQuietly(Sym key, const Value& value) const;
  /// Commits every key of a map without guards, in `_applyOrder` first.
  virtual void commit(const Value& changes);
  virtual void emit(Sym name, const Value& data);

  // ---- Paths and lookup

  Value lookup(Sym key) override;
  virtual Value lookupSingleKey(Sym key);
  /// Resolves a path (a String, or an array of Strings) to the entity holding its last segment.
  virtual HookRef reach(const Value& path, const ReachFn& fn, bool immediate = false);
  /// `reach` of a path already split into segments.
  virtual HookRef reachSegments(Segments segments, const ReachFn& fn, bool immediate);
  HookRef on(Sym key, const Value& handler, bool once = false) override;
  virtual HookRef lookFor(Sym key, const Value& fn);
  virtual void wire(Sym key, const Value& spec);
  /// The outermost owner along the hub chain.
  [[nodiscard]] Entity* nexus();

  // ---- Traits, owned hooks and dropping

  HookRef remember(HookRef hook);
  virtual void drop();
  void debugTrace(const Value& args);

  /// A guard that refuses every value with `reason`.
  static Value invalidate(const Value& reason);
  /// A guard that refuses a value equal to the last one it accepted, with reason "freshOnly".
  static Value freshOnly();

  /// True from the moment `drop` begins, so a drop asked for again while "dropped" is being
  /// announced does nothing.
  [[nodiscard]] bool isDropped() const { return dropped_ || dropping_; }
  [[nodiscard]] Entity* hub() const { return hub_.get(); }
  /// Makes `hub` (an entity or null) the owner this entity forwards its writes and reads to; one
  /// whose own hubs lead back to this entity is refused.
  void setHub(const Value& hub);
  /// Throws as `setHub` would refuse `hub`, changing nothing.
  void refuseHub(const Value& hub) const;
  [[nodiscard]] const Ref<containers::Collection>& traits() const { return traits_; }
  [[nodiscard]] bool strict() const { return strict_; }
  [[nodiscard]] bool debug() const { return debug_; }
  [[nodiscard]] const Value& traitName() const { return traitName_; }
  [[nodiscard]] const Ref<Events>& events() const { return events_; }

  /// Live entities per class path, counted between `construct` and destruction (for leak tests).
  static int64_t liveCount(const std::string& classPath);

  /// The names of this entity's members, as an array: those of its class (fields and methods, the
  /// base class's first), or the list last written to "_instanceFields".
  [[nodiscard]] Value instanceFields() const;
  /// Makes exactly `names` (an iterable of texts) this entity's members; null gives it its class's
  /// again. A key the list leaves out is data to commit and lookup. A name its class does not
  /// register has no getter or setter to reach, so a list with one is refused whole ("Undeclared
  /// member ..." naming each).
  void setInstanceFields(const Value& names);

 protected:
  /// Reads a key of this entity itself: a member (a method is called), data, then the traits.
  Value readOwn(Sym key);
  /// The guard and trait checks at the holder.
  Value check(Sym key, const Value& value, bool testing);
  Value routeWrite(Sym key, const Value& value, bool testing);
  /// Drops the owned hooks, then the event registry.
  void releaseRegistrations();
  /// Lets go of the data map; empties it when nothing but the map itself still holds it.
  void releaseData();
  /// `reachSegments` for an entity with children of its own: a path that goes on past its first
  /// segment continues at the child `childNamed` finds for that segment; without one, the entity's
  /// own keys route it.
  HookRef reachThroughChild(Segments segments, const ReachFn& fn, bool immediate,
                            const std::function<Ref<Entity>(Sym)>& childNamed);
  /// Calls `f`(trait) for each trait in order while it answers true. The walk holds the list it
  /// walks, so code it runs may drop this entity (which forgets the traits); the walk then stops.
  void forEachTrait(const std::function<bool(Entity&)>& f);

  Ref<closures::Externals> externals_;
  Ref<EntityMark> m_;
  Value context_;
  bool debug_ = false;
  bool dropped_ = false;
  bool dropping_ = false;
  Weak<Entity> hub_;
  Value traitName_;
  Ref<containers::Collection> traits_;
  Value applyOrder_;
  bool strict_ = true;
  Ref<rt::Dict> deferred_;
  Ref<Events> events_;
  Ref<rt::Dict> data_;
  Ref<rt::Dict> guards_;

 private:
  /// Whether a key its class lists is left out of the members written to "_instanceFields".
  [[nodiscard]] bool leftOut(Sym key) const;
  /// No guard or listener of its own and no trait takes note of a write of `key` with `value`.
  [[nodiscard]] bool unheardByOwnOrTraits(Sym key, const Value& value) const;
  /// Throws "Read-only member <key>", the error a write by name gets.
  [[noreturn]] static void refuseReadOnly(Sym key);

  const rt::ClassInfo* counted_ = nullptr;
  // The members written to "_instanceFields"; null while the entity has its class's.
  std::unique_ptr<std::vector<Sym>> instanceFields_;
};

}  // namespace orv
