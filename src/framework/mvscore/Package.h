#pragma once

namespace orv::mvscore {

/// Registers every class and enumeration of the model layer ("mvscore.CRUD", "mvscore.Models" …)
/// for creation by path. Safe to call more than once.
void registerPackage();

}  // namespace orv::mvscore
