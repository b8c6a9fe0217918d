#pragma once

#include <string>
#include <vector>

#include "framework/resources/Sounds.h"

namespace orv::test {

/// A real sound player on the offscreen mixer that also notes what it is asked to book and play,
/// so that a test sees both what the game asked for and what the player made of it.
class NotingSounds : public resources::Sounds {
 public:
  Value playSound(const Value& x) override;
  Value bookSound(const Value& x) override;

  /// Whether someone besides the player still holds a booking of `name`: the player lets go of
  /// its own hold first (`compact`), then tries the sound without noting it.
  [[nodiscard]] bool held(const std::string& name);

  /// The names asked to play, in order, and what was handed for each (a name or a record).
  std::vector<std::string> names;
  std::vector<Value> handed;
  /// The names asked to be booked, one a name of a list, in order.
  std::vector<std::string> booked;
  /// The last name asked to play ("" for none).
  [[nodiscard]] std::string last() const { return names.empty() ? std::string() : names.back(); }

  /// Where each play is also written, as "<name>.playSound=<what was handed>" (as a recorder
  /// writes its keys), so that a test sees it among other writes; none when null.
  std::string lineName;
  std::vector<std::string>* lines = nullptr;
};

/// A player without sounds (bookings stay empty, plays start nothing) that notes what it is
/// asked; with `lines`, each play also goes there as "<name>.playSound=<what>".
Ref<NotingSounds> silentPlayer(std::string name = "", std::vector<std::string>* lines = nullptr);

/// Writes a tone of `seconds` per name into `folder` ("<folder>/<name>.ogg"; a name with "/" makes
/// its folder) and answers a loader of sounds there that reads each file at once.
Ref<resources::Resources> toneFolder(const std::string& folder, const std::vector<std::string>& names,
                                     double seconds = 0.25);
/// A player on `toneFolder(folder, names, seconds)` at full volume.
Ref<NotingSounds> tonePlayer(const std::string& folder, const std::vector<std::string>& names, double seconds = 0.25);

}  // namespace orv::test
