#pragma once

#include <cstddef>
#include <string>

#include "runtime/Value.h"

namespace orv::game::screenFlow {

/// The description of `mainStage`: which full-screen background is up, and whether menu music plays.
rt::Value mainStageDescription();

/// The description of `interfaceController`, the machine that moves between every screen and the
/// running level. The dialog texts and the last level's index are read from the context now.
rt::Value interfaceControllerDescription();

/// The most characters of a folder's path on one line of the notice: about 400 pixels of its font.
inline constexpr size_t kPathLineChars = 32;

/// The text of the notice that the player's progress cannot be saved: the localisation table's
/// "cannotSave" with the store's `folder` in place of "{folder}" (after it, on a line of its own,
/// when the text has no place for it). A path longer than `kPathLineChars` characters is broken
/// into lines before a "/".
std::string notSavedText(const std::string& folder);

/// Builds both machines, defines them as "mainStage" and "interfaceController" and enters the first
/// screen: player creation (seeding the high-score table) when "startWithNewProfile" is true, the
/// main menu otherwise. From then on (and at once when it happened already) a save that failed,
/// "profilesNotSaved", is told in the notice "saveNotice", which waits for no level to be played.
void start();

}  // namespace orv::game::screenFlow
