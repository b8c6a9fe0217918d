#pragma once

#include <vector>

#include "framework/closures/IHook.h"
#include "framework/display/Element.h"
#include "runtime/Point.h"

namespace orv::game::interfaces {

using rt::Value;

/// The panel over the map item under the pointer (one map layer, so in map coordinates). In one
/// row ("main.content") it shows what working the item costs (two "minus" icons), an arrow and
/// what it yields (two "plus" icons), with one line of help under it; it swaps the row for a red
/// warning when no worker can reach a clicked item, marks the short demands when the player cannot
/// pay, and while the item is worked shows only the status line ("statusBar") with a progress bar.
///
/// Driven only through `show`, with a `HoverParams` value or null (hide: transparent at once).
/// Hidden means `alpha` 0; only placement raises it, so a shortage never shows a hidden panel.
/// The panel places itself (sliding 15 pixels up into place, 80 above a ready item, 110 above a
/// busy one, at least half its width + 40 from the sides of the map layer "gameLayer" and 35 from
/// its top) when the item changes, and for every busy item.
///
/// Ownership: the item shown last is held weakly; the listener on a busy item's `progress` is
/// registered on the item and captures the panel weakly, and is replaced by the next busy item.
class Hover : public display::Element {
  ORV_CLASS(Hover, display::Element)

 public:
  /// Vertical offsets from the item's position to the panel's anchor.
  static constexpr double kReadyOffset = -80;
  static constexpr double kBusyOffset = -110;
  /// The least distance from the map layer's sides beyond half the panel's width, and from its top.
  static constexpr double kSideMargin = 40;
  static constexpr double kTopMargin = 35;
  /// The narrowest panel placement counts with.
  static constexpr double kMinPlacedWidth = 50;

  void construct(const Value& params) override;

  /// Shows a `HoverParams` value; null hides the panel.
  virtual void show(const Value& params);

  /// The demanded resources now on the two minus icons, in display order.
  [[nodiscard]] const std::vector<Value>& demandKeys() const { return demandKeys_; }
  /// The item shown last (null after hiding, or once the item is gone).
  [[nodiscard]] Value item() const { return Value(item_.get()); }
  [[nodiscard]] const closures::HookRef& progressHook() const { return progressHook_; }

 private:
  void showReady(const Value& item, const Value& hint, const Value& demands, const Value& emits, const Value& status);
  void showShortage(const Value& shortages);
  void showBusy(const Value& item);
  void showBlocked(const Value& item, const Value& hint, const Value& demands, const Value& emits, bool noPath);
  void fill(const Value& hint, const Value& demands, const Value& emits);
  /// The record for icon `slot` (0, 1 plus; 2, 3 minus) with `key` and, when not null, `value`.
  Value iconRecord(size_t slot, const Value& key, const Value& value);
  void place(const Value& item, double dy);
  [[nodiscard]] bool isShown(const Value& item) const;

  std::vector<Value> demandKeys_;
  rt::Weak<Object> item_;
  closures::HookRef progressHook_;
  rt::Point placedAt_;  // where the last `place` puts the panel
  Value arrive_;    // the tweens of `place`, made once: they aim at `placedAt_` as they start
  Value brighten_;
  // What `fill` hands each icon (the two plus, then the two minus ones), filled again while the
  // icon kept none of them.
  Value iconRecords_[4][2];
};

}  // namespace orv::game::interfaces
