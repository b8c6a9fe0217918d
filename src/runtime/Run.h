#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orv::rt {

template <class T>
class RunLocal;

/// The process-wide state of one run of the program, in one place.
///
/// Every `RunLocal` value lives in the run that is current when it is first used there, and only
/// there. A program owns its run and installs it for its lifetime, so its reset is `clear`: every
/// value goes, the last made first, and each is made afresh by its next use. Nothing can be missed:
/// a class that keeps a run's state across calls keeps it in a `RunLocal`, not in a static (what
/// stays static, and why, is listed in docs/ARCHITECTURE.md). While no run is
/// installed (tools, tests without a program) the values live in a run of the process that is never
/// cleared.
class Run {
 public:
  Run() = default;
  /// Clears; a run still installed is uninstalled.
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  /// Destroys every value, the last made first. A value used while another is being destroyed is
  /// made again and destroyed in turn.
  void clear();
  /// How many values the run holds.
  [[nodiscard]] size_t size() const { return order_.size(); }

  /// The installed run, or the process's own.
  [[nodiscard]] static Run& current();
  /// Makes `run` the current run; null goes back to the process's own. The caller keeps `run` alive
  /// while it is installed.
  static void install(Run* run);

 private:
  template <class T>
  friend class RunLocal;

  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value{};
  };

  /// The value of the `RunLocal` numbered `index`, made on first use.
  template <class T>
  T* find(size_t index) {
    if (index >= slots_.size()) slots_.resize(index + 1);
    if (!slots_[index]) {
      auto holder = std::make_unique<Holder<T>>();
      T* value = &holder->value;
      slots_[index] = std::move(holder);
      order_.push_back(index);
      return value;
    }
    return &static_cast<Holder<T>*>(slots_[index].get())->value;
  }

  std::vector<std::unique_ptr<Slot>> slots_;
  std::vector<size_t> order_;

  // Changes whenever the current run changes or loses values, so a `RunLocal` knows when to look again.
  static inline uint64_t generation_ = 1;
  static inline size_t locals_ = 0;
  static inline Run* installed_ = nullptr;
};

/// A value of type T per run (see `Run`), reached like a pointer. Declared static, it costs one
/// comparison per use while the run stays the same. T is default-constructed on first use in a run;
/// its destructor is the reset.
template <class T>
class RunLocal {
 public:
  constexpr RunLocal() = default;

  T& operator*() {
    if (generation_ != Run::generation_) refresh();
    return *value_;
  }
  T* operator->() { return &**this; }

 private:
  void refresh() {
    if (index_ == 0) index_ = ++Run::locals_;
    value_ = Run::current().template find<T>(index_);
    generation_ = Run::generation_;
  }

  T* value_ = nullptr;
  uint64_t generation_ = 0;
  size_t index_ = 0;
};

}  // namespace orv::rt
