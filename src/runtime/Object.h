#pragma once

#include <cstdint>
#include <string>
#include <utility>

namespace orv::rt {

class ClassInfo;
struct WeakCell;

/// The kind of a heap value; lets `Value` classify an object without a virtual call.
enum class ObjKind : uint8_t {
  String,    ///< immutable UTF-8 bytes (`Str`)
  Array,     ///< growable array (`Array`)
  List,      ///< linked list (`List`)
  Hash,      ///< string-keyed map, insertion ordered (`Dict`)
  Record,    ///< anonymous object, insertion ordered (`Dict`)
  IntHash,   ///< integer-keyed map, insertion ordered (`IntHash`)
  Function,  ///< callable value (`Function`)
  Enum,      ///< enumeration value (`EnumValue`)
  Class,     ///< a class itself, as a value (`ClassRef`)
  Instance,  ///< an instance of a registered class
};

/// Root of every heap object: an intrusive, single-threaded reference count and an optional weak cell.
///
/// Objects are always owned through `Ref`; `make<T>` creates them. A reference taken while the
/// object is being destroyed never resurrects it: the count is parked far from zero during the
/// destructor, so a `Ref` made and released there does not delete the object a second time.
class Object {
 public:
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  [[nodiscard]] ObjKind objKind() const { return kind_; }

  /// The registered class of this object, or null for records (anonymous objects).
  [[nodiscard]] virtual const ClassInfo* classInfo() const;

  /// Text form used by `toString`; instances of registered classes print their class path by default.
  [[nodiscard]] virtual std::string textForm() const;

  /// The object this one is a part of, when it is a part only that object may hold (a collection
  /// belongs to the entity whose list it is); null otherwise. A member written by name refuses a
  /// part of another object: holding it would tie the two into a cycle nothing frees.
  [[nodiscard]] virtual const Object* partOf() const { return nullptr; }

  void retain() const { ++refs_; }
  void release() const {
    if (--refs_ == 0) destroy();
  }
  /// Strong references only: a weak one (`Weak`, a member that keeps its value weakly, a handler
  /// bound to the object) reaches the object without being counted here. See `heldOnlyBy`.
  [[nodiscard]] uint32_t refCount() const { return refs_; }
  /// How many weak references still read this object.
  [[nodiscard]] uint32_t weakCount() const;
  /// Whether `strong` strong references are all that reach this object, with no weak one besides:
  /// then what holds those references alone sees it, and may change it or fill it again for a new
  /// use. `heldOnlyBy(1)` is the usual test of an object kept for reuse by one owner.
  [[nodiscard]] bool heldOnlyBy(uint32_t strong) const { return refs_ == strong && weakCount() == 0; }
  /// True while the destructor runs.
  [[nodiscard]] bool dying() const { return refs_ >= kDying; }

  /// The weak cell of this object, created on first use.
  WeakCell* weakCell() const;
  /// Weak references taken so far read null from now on, as if this object had gone: for an
  /// object handed out again for a new use, which nothing of the old use may reach. A cell nobody
  /// refers to is kept for the next use.
  void forgetWeakReferences() const;

  /// How many objects are alive in the whole program; lets tests show that a scenario frees what it made.
  static int64_t liveCount() { return live_; }

 protected:
  explicit Object(ObjKind kind = ObjKind::Instance) : kind_(kind) { ++live_; }

 private:
  static constexpr uint32_t kDying = 1u << 30;
  void destroy() const;

  static inline int64_t live_ = 0;
  mutable uint32_t refs_ = 0;
  ObjKind kind_;
  mutable WeakCell* weak_ = nullptr;
};

/// Shared between an object and its weak references; outlives the object while weak references remain.
struct WeakCell {
  Object* obj;
  uint32_t weakRefs;
};

inline uint32_t Object::weakCount() const { return weak_ ? weak_->weakRefs : 0; }

/// Strong, intrusive pointer.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) : p_(p) {
    if (p_) p_->retain();
  }
  Ref(const Ref& o) : Ref(o.p_) {}
  Ref(Ref&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(const Ref<U>& o) : Ref(o.get()) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  Ref(Ref<U>&& o) noexcept : p_(o.leak()) {}
  ~Ref() {
    if (p_) p_->release();
  }
  Ref& operator=(const Ref& o) {
    Ref(o).swap(*this);
    return *this;
  }
  Ref& operator=(Ref&& o) noexcept {
    Ref(std::move(o)).swap(*this);
    return *this;
  }
  Ref& operator=(std::nullptr_t) {
    Ref().swap(*this);
    return *this;
  }

  [[nodiscard]] T* get() const { return p_; }
  T* operator->() const { return p_; }
  T& operator*() const { return *p_; }
  explicit operator bool() const { return p_ != nullptr; }
  void swap(Ref& o) noexcept { std::swap(p_, o.p_); }
  /// Gives up ownership without releasing; used when moving between pointer types.
  [[nodiscard]] T* leak() { return std::exchange(p_, nullptr); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.p_ == nullptr; }

 private:
  T* p_ = nullptr;
};

/// Weak pointer: does not keep the object alive; `lock` answers null once it is gone.
template <class T>
class Weak {
 public:
  Weak() = default;
  Weak(std::nullptr_t) {}
  Weak(T* p) { reset(p); }
  Weak(const Ref<T>& r) { reset(r.get()); }
  Weak(const Weak& o) : cell_(o.cell_) {
    if (cell_) ++cell_->weakRefs;
  }
  Weak& operator=(const Weak& o) {
    if (this != &o) {
      clear();
      cell_ = o.cell_;
      if (cell_) ++cell_->weakRefs;
    }
    return *this;
  }
  Weak& operator=(T* p) {
    reset(p);
    return *this;
  }
  Weak& operator=(const Ref<T>& r) {
    reset(r.get());
    return *this;
  }
  ~Weak() { clear(); }

  /// The object, or null when it is gone or being destroyed.
  [[nodiscard]] T* get() const {
    if (!cell_ || !cell_->obj || cell_->obj->dying()) return nullptr;
    return static_cast<T*>(cell_->obj);
  }
  [[nodiscard]] Ref<T> lock() const { return Ref<T>(get()); }
  [[nodiscard]] bool expired() const { return get() == nullptr; }
  void reset(T* p = nullptr) {
    clear();
    if (p) {
      cell_ = p->weakCell();
      ++cell_->weakRefs;
    }
  }

 private:
  void clear() {
    WeakCell* c = std::exchange(cell_, nullptr);
    if (c && --c->weakRefs == 0 && !c->obj) delete c;
  }
  WeakCell* cell_ = nullptr;
};

/// Allocates an object and hands it to a `Ref`. Classes with two-phase construction run their
/// `construct(params)` step after this, when every override is in place.
template <class T, class... A>
Ref<T> make(A&&... args) {
  return Ref<T>(new T(std::forward<A>(args)...));
}

template <class T, class U>
Ref<T> refCast(const Ref<U>& r) {
  return Ref<T>(dynamic_cast<T*>(r.get()));
}

}  // namespace orv::rt
