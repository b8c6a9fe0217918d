#pragma once

#include "framework/display/Element.h"

namespace orv::game::mapItems {

/// The bonus collectible: a sheep that stays hidden until the level shows it ("show" true), and
/// that one short job collects. Collected while the level's bonus task is open and its bonus time
/// runs, it yields one gold and one golden wool; afterwards three gold. Its picture is a `Decor`
/// named "button" (appear and disappear sequences) that gets every parameter but `pos`; the
/// element itself does not take `pivot`, `dice` and `mirror`. Uses the plain job controller, so it
/// is "ready" again after each job.
///
/// Registered as "tests.orvathil.mapItems.GoldenSheep".
class GoldenSheep : public display::Element {
  ORV_CLASS(GoldenSheep, display::Element)

 public:
  void construct(const Value& params) override;
  static Ref<GoldenSheep> create(const Value& params);

 private:
  void show(const Value& flag);
  void gather();
};

}  // namespace orv::game::mapItems
