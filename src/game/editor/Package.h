#pragma once

namespace orv::game::editor {

/// Registers the editor's vector-drawn widgets ("tests.orvathil.editor.*"); the game's
/// `registerPackage` calls it. Safe to call more than once.
void registerPackage();

}  // namespace orv::game::editor
