#pragma once

#include <string>
#include <vector>

#include "framework/display/Element.h"

namespace orv::game::interfaces {

using rt::Value;

/// The high-score dialog: up to `ROWS` entries of "context.scores" (player name to score), best
/// first, rows "list.item0" ... "list.item7" with the name ("person"), the score ("stars") and a
/// star. Every `show` reads the record again; rows past the last entry are hidden. OK (and any
/// write of `hide`) hides it and fires "hide".
class ScoreTable : public display::Element {
  ORV_CLASS(ScoreTable, display::Element)

 public:
  static constexpr int ROWS = 8;

  struct Entry {
    std::string name;
    int score = 0;
  };

  void construct(const Value& params) override;

  /// The entries of a score record, highest score first; equal scores in the order of their names.
  [[nodiscard]] static std::vector<Entry> ranking(const Value& scores);

 private:
  void show();
};

}  // namespace orv::game::interfaces
