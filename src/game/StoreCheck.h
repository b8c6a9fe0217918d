#pragma once

#include <string>

#include "runtime/Value.h"

namespace orv::game {

/// Checks the value read from the profile store before it is replayed, so that a damaged or
/// edited file is refused whole instead of leaving half of its records in the running game.
///
/// The store must be a list of "mvscore.CRUD" messages. An `Update` carries a model key (String), an
/// id (Int) and a string-keyed record; `Read` and `Delete` a key and an id. The records of "profile"
/// and "config" must hold their fields with the declared types: `name` and `gameplayMode` (one of
/// the gameplay modes) texts, the three progress arrays lists of whole numbers, the volumes numbers,
/// `fullScreen` a Bool, `currentProfile` a "mvscore.ModelRef" to a profile (or null) and `scores` a
/// map of numbers. A profile record holds all eight of its fields (the file stores records whole);
/// keys a record does not declare are left alone. `Create` entries are left to the
/// replay, which refuses them itself.
class StoreCheck {
 public:
  StoreCheck() = delete;

  /// What is wrong with the store's value, or an empty text when it may be replayed.
  [[nodiscard]] static std::string problem(const rt::Value& store);
};

}  // namespace orv::game
