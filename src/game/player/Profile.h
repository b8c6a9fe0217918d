#pragma once

#include "framework/mvscore/Model.h"

namespace orv::game {

using rt::Value;

/// One player: name, volumes, full-screen choice, gameplay mode and one progress array per mode
/// (an entry per level: 0 not won, else the best result 1..4). Stored fields, in export order:
/// `name`, `noTimeLimitModeProgress`, `normalModeProgress`, `expertModeProgress`, `soundVolume`,
/// `musicVolume`, `fullScreen`, `gameplayMode`. `progress` (the array of the current mode) and
/// `nextLevel` (its leading won levels) are derived on every write and never stored.
///
/// Keys that are events only: "applyLevelResults" (a level's result, recorded against the context's
/// "levelStart" when it improves the stored one, which then asks for a save; a level outside the
/// table is traced and ignored) and `userFullScreen`
/// (the display's state, which the current profile records as its `fullScreen`). The profile that
/// the context's "currentProfile" names copies its stored fields into the context.
class Profile : public mvscore::Model {
  ORV_CLASS(Profile, mvscore::Model)

 public:
  void construct(const Value& params) override;

  /// The most characters (code points) a player's name has: as many as the new-player dialog's field
  /// takes. A stored name beyond it is none the game made.
  static constexpr int kMaxNameChars = 16;

  /// The data of a new player: volumes 1, the context's "currentFullScreenState" (false while it is
  /// unknown, as a Bool in any case), "normalMode",
  /// and for each of the context's "modes" an Array of "totalLevels" zeros.
  static Value newProfile(const Value& name);
  /// The data of the provisional "DEBUG" profile of a first start: expert mode, full screen, every
  /// level of every mode won with result 1.
  static Value debugProfile();
  /// The number of leading entries greater than 0.
  [[nodiscard]] static int leadingWon(const Value& progress);

  /// While one lives, the writes of "currentFullScreenState" are the program's own (`own`) or the
  /// user's; no player records the program's own as a choice.
  class DisplayStateSource {
   public:
    explicit DisplayStateSource(bool own);
    ~DisplayStateSource();
    DisplayStateSource(const DisplayStateSource&) = delete;
    DisplayStateSource& operator=(const DisplayStateSource&) = delete;

   private:
    bool was_;
  };
  /// Whether the "currentFullScreenState" being written now is the program's own.
  [[nodiscard]] static bool displayStateIsProgramsOwn();

  Value nextLevel;
  Value gameplayMode;
  Value fullScreen;
  Value musicVolume;
  Value soundVolume;
  Value expertModeProgress;
  Value normalModeProgress;
  Value noTimeLimitModeProgress;
  Value progress;
  Value name;

 private:
  void applyLevelResult(const Value& result);
  void becameCurrent(const Value& profile);
  void displayStateChanged(const Value& state);
};

}  // namespace orv::game
