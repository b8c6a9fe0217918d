#pragma once

namespace orv::display {

/// Registers every class and enumeration of the display package, so that descriptions can create
/// them by path ("display.Row", "display.Alignment" …). The input classes register with
/// `ui::registerPackage`. The program object calls both; safe to call more than once.
void registerPackage();

}  // namespace orv::display
