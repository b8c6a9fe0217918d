#pragma once

#include <string>
#include <vector>

#include "framework/closures/IHook.h"
#include "runtime/Object.h"
#include "runtime/Value.h"

namespace orv::mvscore {
class Models;
class Views;
}  // namespace orv::mvscore
namespace orv::services {
class Storage;
}

namespace orv::game {

using rt::Ref;
using rt::Value;

/// The player data of the running game: the profile store file, the model store that mirrors it,
/// the player-list views, the three profile events and the profile limits. The game controller
/// makes one while it builds the context and keeps it for the whole run.
///
/// `start` defines "profileStorage" and "models", binds them, starts the views of the profile
/// models, handles "newProfile", "removeProfile" and "syncProfiles", reads the store (or creates
/// the provisional "DEBUG" profile and the configuration on a first start) and publishes
/// "canAddProfile", "canRemoveProfile", "canCancelProfile" and "startWithNewProfile".
///
/// Saves are merged: the file is written 0.5 s after the last "syncProfiles" of a burst, and at
/// once by `flush` (on "exit", and by the program's shutdown paths). A store that cannot be read as a
/// whole (damaged text, entries of the wrong shape, anything that is no regular file, a symbolic link
/// that leads nowhere, a file beyond `Storage::kMaxFileBytes`) is traced and kept aside as
/// "profiles.dat.bad-<seconds>" (the machine's time) and the game starts as on a first start. A
/// field of the wrong type, or missing, or a name longer than a player can type, costs that field only: it is set to its default with a
/// trace, a copy of the file as it was is kept under the same kind of name, and the mended store is
/// written at once. A store without a usable configuration is repaired in memory. Temporary files
/// of saves that never finished are removed before the store is read.
///
/// A save that fails (a folder that cannot be written, a full disk, something other than a file
/// where the store belongs) leaves the file on disk as it was and the game going: the records stay
/// in memory and the next save writes them. The first failure of a run writes the store's folder to
/// the context's "profilesNotSaved", so the player is told once; later failures, and saves that
/// succeed again, say nothing more.
class ProfileManager : public rt::Object {
  ORV_CLASS(ProfileManager, rt::Object)

 public:
  /// Sets the player data up; `contentPath` stands in for "profileFolder" when that is null.
  /// `viewClasses` maps a model key to the view class (or list of classes) of its models; null
  /// takes "tests.orvathil.interfaces.PlayerProfile" for profiles when that class is registered.
  static Ref<ProfileManager> start(const std::string& contentPath, const Value& viewClasses = Value());

  /// Writes "canAddProfile", "canRemoveProfile" and "canCancelProfile" from the number of profile
  /// models (the provisional one counts) and the context's "testMode".
  void updateLimits();
  /// Writes a pending save now; answers whether there was one. Call it before the program ends.
  bool flush();
  [[nodiscard]] bool savePending() const { return pendingSave_ != nullptr; }
  /// The path of the store file.
  [[nodiscard]] const std::string& fileName() const { return fileName_; }

  Ref<services::Storage> storage;
  Ref<mvscore::Models> models;

 private:
  /// Makes, defines and binds the services and starts the views; `traced` marks the start-up steps.
  void build(bool traced);
  /// Reads and replays the store; answers false when the game starts as on a first start.
  bool readStore();
  /// Makes a read store usable: a configuration whose current profile is one of the stored ones.
  /// Answers false when it holds no profile.
  bool repair();
  /// A free name beside the store for a copy of a damaged one.
  [[nodiscard]] std::string asideName() const;
  void keepAside(const std::string& what);
  /// Keeps a copy of a store whose fields were mended and traces each mend.
  void keepCopy(const std::vector<std::string>& mended);
  void firstStart();
  void newProfile(const Value& name);
  void removeProfile(const Value& profile);
  void scheduleSave();
  void save();
  /// Writes the store; a failure is told once a run (see above). Answers whether the file holds it.
  bool write();
  [[nodiscard]] Value profiles() const;

  std::string fileName_;
  Value viewClasses_;
  Ref<mvscore::Views> views_;
  closures::HookRef pendingSave_;
  bool toldNotSaved_ = false;
};

}  // namespace orv::game
