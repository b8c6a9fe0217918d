#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "runtime/Value.h"

namespace orv::game::screenFlow {

/// The description of `mainStage`: which full-screen background is up, and whether menu music plays.
rt::Value mainStageDescription();

/// The description of `interfaceController`, the machine that moves between every screen and the
/// running level. The dialog texts and the last level's index are read from the context now.
rt::Value interfaceControllerDescription();

/// Whether a line of text fits the width of the text it is meant for.
using LineFits = std::function<bool(std::string_view line)>;

/// The most characters of a folder's path on one line where no text measures it: about 400 pixels
/// of the notice's font.
inline constexpr size_t kPathLineChars = 32;
/// The most lines a folder's path takes in the notice, which keeps it between its header and its button.
inline constexpr size_t kPathLines = 2;

/// The text of the notice that the player's progress cannot be saved: the localisation table's
/// "cannotSave" with the store's `folder` in place of "{folder}" (after it, on a line of its own,
/// when the text has no place for it). The path comes on at most `kPathLines` lines that each
/// `fits`, broken before a "/" where it can; a longer one keeps its beginning and its end around
/// "...". Without `fits`, a line fits in `kPathLineChars` characters.
std::string notSavedText(const std::string& folder, const LineFits& fits);
std::string notSavedText(const std::string& folder);
/// Whether a line fits the width of `textElement` (a `display.Text`, the notice's "text"), measured
/// in its font; in characters when it is none or draws no glyphs.
LineFits lineFits(const rt::Value& textElement);

/// Builds both machines, defines them as "mainStage" and "interfaceController" and enters the first
/// screen: player creation (seeding the high-score table) when "startWithNewProfile" is true, the
/// main menu otherwise. From then on (and at once when it happened already) a save that failed,
/// "profilesNotSaved", is told in the notice "saveNotice", which waits for no level to be played.
void start();

}  // namespace orv::game::screenFlow
