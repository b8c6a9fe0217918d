#pragma once

#include <atomic>
#include <cstdint>

namespace orv::platform {

/// Counts every change that can alter what a frame shows: a display object's placement, look or
/// children, a drawing, a picture's pixels, a text. The main loop compares the count with the one at
/// the last frame it showed and skips drawing when nothing changed. Changes to objects off the stage
/// count too: a frame drawn for nothing costs less than one missed.
class DisplayChanges {
 public:
  static void note() { count_.fetch_add(1, std::memory_order_relaxed); }
  [[nodiscard]] static uint64_t count() { return count_.load(std::memory_order_relaxed); }
  /// A number no other call returns: a version that tells a picture or drawing from every other one,
  /// even one that lived at the same address before.
  [[nodiscard]] static uint64_t stamp() { return stamps_.fetch_add(1, std::memory_order_relaxed); }
  /// A picture's pixels changed (`BitmapData::markChanged`): counted apart, since pictures are
  /// shared and do not know what shows them.
  static void notePicture() {
    note();
    pictures_.fetch_add(1, std::memory_order_relaxed);
  }
  [[nodiscard]] static uint64_t pictures() { return pictures_.load(std::memory_order_relaxed); }
  /// The number of the walk over a display list that will see changes made now: a display object
  /// changed since a walk numbered n carries a larger number (`DisplayObject::changedIn`).
  [[nodiscard]] static uint64_t walk() { return walks_.load(std::memory_order_relaxed); }
  /// Starts a walk: answers its number, and changes made from now on carry a larger one.
  static uint64_t beginWalk() { return walks_.fetch_add(1, std::memory_order_relaxed); }

 private:
  static inline std::atomic<uint64_t> count_{0};
  static inline std::atomic<uint64_t> stamps_{1};
  static inline std::atomic<uint64_t> walks_{1};
  static inline std::atomic<uint64_t> pictures_{0};
};

}  // namespace orv::platform
