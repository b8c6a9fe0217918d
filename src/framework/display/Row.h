#pragma once

#include <vector>

#include "framework/display/Element.h"

namespace orv::display {

/// An element that lines up its visible children one after another along x (along y when
/// vertical), `gap` apart, and takes the total as its own size along that axis; with `secondary`
/// also the largest child's size across it. It lays out again whenever a child arrives or leaves,
/// changes `dimensions` or `visible`, a descendant's children change, or `gap` or `secondary` is
/// written. Children may also be plain display objects, placed by their own bounds.
///
/// Defaults: pivot at the top-left corner, trait name "Layout". The constructor reads `vertical`
/// and `secondary` (both false by default) and applies every other key.
class Row : public Element {
  ORV_CLASS(Row, Element)

 public:
  void construct(const Value& params) override;

  /// The element's handling of the notice, then listeners on new children, then a layout pass.
  void onChildren(const Value& notice) override;
  /// One layout pass; a pass started by a pass is skipped. Writes every counted child's `pos`.
  virtual void updateLayout(const Value& ignored = {});

  [[nodiscard]] double gap() const { return gap_; }
  [[nodiscard]] bool vertical() const { return vertical_; }

 protected:
  bool updating_ = false;
  double gap_ = 0;
  bool secondary_ = false;
  bool vertical_ = false;

 private:
  Value relayout_;                  // one layout listener for the row and every child
  std::vector<Value> layoutItems_;  // a pass's children, empty between passes
};

}  // namespace orv::display
