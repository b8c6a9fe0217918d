#pragma once

#include <string>
#include <vector>

#include "runtime/Value.h"

namespace orv::game {

/// Checks the value read from the profile store before it is replayed.
///
/// The store must be a list of "mvscore.CRUD" messages. An `Update` carries a model key (String), an
/// id (Int) and a string-keyed record; `Read` and `Delete` a key and an id. A store that breaks this
/// cannot be read as a whole and is refused (`problem`). `Create` entries are left to the replay,
/// which refuses them itself.
///
/// Within the records of "profile" and "config", one wrong field costs no more than itself (`repair`):
/// `name` a text of at most `Profile::kMaxNameChars` characters, `gameplayMode` one of the gameplay modes, the three progress arrays lists of whole
/// numbers from 0 to 4 (a level's best result), the volumes numbers from 0 to 1, `fullScreen` a Bool, `currentProfile` a "mvscore.ModelRef" to a
/// profile (or null) and `scores` a map of numbers. A profile record holds all eight of its fields
/// (the file stores records whole); keys a record does not declare are left alone.
class StoreCheck {
 public:
  StoreCheck() = delete;

  /// What makes the store unreadable as a whole, or an empty text when it may be replayed.
  [[nodiscard]] static std::string problem(const rt::Value& store);
  /// Sets every wrong or missing field of the store's records (which `problem` passed) to its
  /// default, in place, and answers one text per field mended, naming the entry, the record, what
  /// was wrong and what it holds now ("entry 2: profile 1: fullScreen is null where a Bool belongs;
  /// set to false"). A wrong entry of a progress array becomes 0, a wrong volume 1; the rest stays.
  static std::vector<std::string> repair(const rt::Value& store);
};

}  // namespace orv::game
