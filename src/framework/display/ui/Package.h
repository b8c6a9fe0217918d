#pragma once

namespace orv::display::ui {

/// Registers every class of the input package ("display.ui.Layer", "display.ui.Button",
/// "display.ui.Draggable"), so that descriptions can create them by path. The program object calls
/// it; safe to call more than once.
void registerPackage();

}  // namespace orv::display::ui
