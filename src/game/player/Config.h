#pragma once

#include "framework/mvscore/Model.h"

namespace orv::game {

using rt::Value;

/// The single configuration model: the current profile and the high-score table. Stored fields:
/// `currentProfile` (as a model reference) and `scores` (player name -> total).
///
/// `currentProfile` and the context's "currentProfile" follow each other (a freshOnly guard stops
/// the echo); `scores` is mirrored as the context's "scores". Every write of the current profile's
/// `progress` rebuilds the table: the localisation defaults ("loc".scoreTable), overridden by the
/// stored scores, overridden by the current player's total in its current mode. Entries are never
/// removed.
class Config : public mvscore::Model {
  ORV_CLASS(Config, mvscore::Model)

 public:
  void construct(const Value& params) override;

  Value scores;
  Value currentProfile;

 private:
  void rebuildScores(const Value& progress);
};

}  // namespace orv::game
