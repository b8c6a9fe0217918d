#pragma once

#include <string>

namespace orv::game {

/// The per-user folder the player data and the heartbeat live in.
class AppData {
 public:
  /// The folder for this user: the application data root (`platform::System::appDataRoot`: $APPDATA,
  /// else the Linux data home, never the content folder) followed by "/Tessavor" and "/Orvathil".
  [[nodiscard]] static std::string folder();

  /// Creates the folder where it is missing and defines the context value "profileFolder" as its path;
  /// answers the path. Anything other than a folder in the way, or a folder that cannot be created,
  /// throws "Could not create directory:" followed by that path.
  static std::string setup();
};

}  // namespace orv::game
